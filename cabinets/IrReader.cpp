#include "cabinets/IrReader.h"

#include "cabinets/AudioChunks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace meridian
{
namespace
{
    constexpr double lowestRate = 8000.0;
    constexpr double highestRate = 768000.0;
    constexpr double longestSeconds = 5.0;
    // JUCE's readers decode through a 5,760-byte buffer and stall on a larger frame.
    constexpr std::uint32_t mostChannels = 1024;
    constexpr float largestSample = 1.0e6f; // 120 dB over full scale

    bool isId (const std::uint8_t* p, const char* id) noexcept { return std::memcmp (p, id, 4) == 0; }

    /** What the container check found: how many leading bytes the reader may see, and the
        frames the data chunk really holds. */
    struct Extent
    {
        std::size_t visibleBytes = 0;
        std::int64_t frames = 0;
        std::uint32_t channels = 0;
        std::uint32_t bits = 0;
        bool aiff = false;
    };

    /** What a walk over the chunks has seen so far; the WAV and AIFF checks share its rules. */
    struct ChunkScan
    {
        Extent extent;
        bool haveFormat = false;
        bool haveData = false;
        std::uint32_t frameBytes = 0;

        /** Takes the one data chunk, after the format and within the file. */
        void takeData (const AudioChunk& chunk, std::size_t size)
        {
            if (haveData)
                throw IrFileError ("two data chunks");
            if (! haveFormat)
                throw IrFileError ("audio data before the format");
            if (chunk.bodyEnd > size)
                throw IrFileError ("the audio data runs past the end of the file");
            haveData = true;
        }

        /** A chunk that claims more than is there: the reader sees nothing from it on. */
        bool hidesTheRest (const AudioChunk& chunk, std::size_t size) noexcept
        {
            if (chunk.bodyEnd <= size)
                return false;
            extent.visibleBytes = static_cast<std::size_t> (chunk.offset);
            return true;
        }

        Extent finish (const AudioChunkWalker& chunks)
        {
            // A chunk header cut by the end of the container: the reader would still take it in.
            if (chunks.position() < chunks.end())
                extent.visibleBytes = std::min (extent.visibleBytes, static_cast<std::size_t> (chunks.position()));
            if (! haveFormat)
                throw IrFileError ("no format chunk");
            if (! haveData)
                throw IrFileError ("no audio data");
            return extent;
        }
    };

    void checkSampleShape (std::uint32_t channels, std::uint32_t bits, bool floating)
    {
        if (channels == 0)
            throw IrFileError ("no channels");
        if (channels > mostChannels)
            throw IrFileError ("too many channels");
        if (floating ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
            throw IrFileError ("unsupported sample size");
    }

    void checkRate (double rate)
    {
        if (! (rate >= lowestRate && rate <= highestRate))
            throw IrFileError ("sample rate outside 8000 to 768000 Hz");
    }

    Extent checkWav (const std::uint8_t* bytes, std::size_t size)
    {
        AudioChunkWalker chunks (bytes, size, ChunkContainer::riffWave);
        ChunkScan scan;
        scan.extent.visibleBytes = size;
        AudioChunk chunk;
        while (chunks.next (chunk))
        {
            const std::uint32_t length = chunk.length;
            if (chunk.is ("data"))
            {
                scan.takeData (chunk, size);
                scan.extent.frames = static_cast<std::int64_t> (length / scan.frameBytes);
            }
            else if (scan.hidesTheRest (chunk, size))
            {
                break;
            }
            else if (chunk.is ("fmt "))
            {
                if (scan.haveFormat)
                    throw IrFileError ("two format chunks");
                if (length < 16)
                    throw IrFileError ("format chunk too short");
                const auto* body = chunk.body();
                std::uint16_t tag = readLittle16 (body);
                const std::uint32_t channels = readLittle16 (body + 2);
                const std::uint32_t rate = readLittle32 (body + 4);
                const std::uint32_t blockAlign = readLittle16 (body + 12);
                const std::uint32_t bits = readLittle16 (body + 14);
                if (tag == 0xfffe)
                {
                    static constexpr std::uint8_t guidTail[12] { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                                 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
                    if (length < 40)
                        throw IrFileError ("extensible format chunk too short");
                    const auto subFormat = readLittle32 (body + 24);
                    if (std::memcmp (body + 28, guidTail, sizeof (guidTail)) != 0 || (subFormat != 1 && subFormat != 3))
                        throw IrFileError ("unsupported encoding");
                    tag = static_cast<std::uint16_t> (subFormat);
                }
                if (tag != 1 && tag != 3)
                    throw IrFileError ("unsupported encoding");
                checkSampleShape (channels, bits, tag == 3);
                checkRate (rate);
                if (blockAlign != channels * bits / 8)
                    throw IrFileError ("block size does not match the sample format");
                scan.frameBytes = blockAlign;
                scan.extent.channels = channels;
                scan.extent.bits = bits;
                scan.haveFormat = true;
            }
        }
        return scan.finish (chunks);
    }

    /** An 80-bit IEEE extended value as a double (non-finite for the special exponent). */
    double extendedToDouble (const std::uint8_t* p) noexcept
    {
        const int exponent = ((p[0] & 0x7f) << 8) | p[1];
        std::uint64_t mantissa = 0;
        for (int i = 0; i < 8; ++i)
            mantissa = (mantissa << 8) | p[2 + i];
        if (exponent == 0x7fff)
            return std::numeric_limits<double>::infinity();
        if (exponent == 0 && mantissa == 0)
            return 0.0;
        const double value = std::ldexp (static_cast<double> (mantissa), exponent - 16383 - 63);
        return (p[0] & 0x80) != 0 ? -value : value;
    }

    Extent checkAiff (const std::uint8_t* bytes, std::size_t size, bool compressed)
    {
        AudioChunkWalker chunks (bytes, size, compressed ? ChunkContainer::formAifc : ChunkContainer::formAiff);
        ChunkScan scan;
        scan.extent.aiff = true;
        scan.extent.visibleBytes = size;
        std::uint32_t declaredFrames = 0;
        AudioChunk chunk;
        while (chunks.next (chunk))
        {
            const std::uint32_t length = chunk.length;
            if (chunk.is ("SSND"))
            {
                scan.takeData (chunk, size);
                if (length < 8)
                    throw IrFileError ("sound chunk too short");
                const std::uint32_t offset = readBig32 (chunk.body());
                if (offset > length - 8)
                    throw IrFileError ("sound data offset past the chunk");
                scan.extent.frames = std::min<std::int64_t> (declaredFrames, (length - 8 - offset) / scan.frameBytes);
            }
            else if (scan.hidesTheRest (chunk, size))
            {
                break;
            }
            else if (chunk.is ("COMM"))
            {
                if (scan.haveFormat)
                    throw IrFileError ("two format chunks");
                if (length < 18 || (compressed && length < 22))
                    throw IrFileError ("format chunk too short");
                const auto* body = chunk.body();
                const std::uint32_t channels = readBig16 (body);
                declaredFrames = readBig32 (body + 2);
                const auto bits = static_cast<std::int16_t> (readBig16 (body + 6));
                bool floating = false;
                if (compressed)
                {
                    const auto* kind = body + 18;
                    if (isId (kind, "fl32") || isId (kind, "FL32"))
                        floating = true;
                    else if (! isId (kind, "NONE") && ! isId (kind, "twos") && ! isId (kind, "sowt"))
                        throw IrFileError ("unsupported encoding");
                }
                if (bits <= 0)
                    throw IrFileError ("unsupported sample size");
                checkSampleShape (channels, static_cast<std::uint32_t> (bits), floating);
                checkRate (extendedToDouble (body + 8));
                scan.frameBytes = channels * static_cast<std::uint32_t> (bits) / 8;
                scan.extent.channels = channels;
                scan.extent.bits = static_cast<std::uint32_t> (bits);
                scan.haveFormat = true;
            }
        }
        return scan.finish (chunks);
    }

    Extent checkContainer (const std::uint8_t* bytes, std::size_t size)
    {
        switch (chunkContainerOf (bytes, size))
        {
            case ChunkContainer::riffWave: return checkWav (bytes, size);
            case ChunkContainer::formAiff: return checkAiff (bytes, size, false);
            case ChunkContainer::formAifc: return checkAiff (bytes, size, true);
            case ChunkContainer::none: break;
        }
        throw IrFileError ("not a WAV or AIFF file");
    }
} // namespace

std::unique_ptr<juce::AudioFormatReader> openIrReaderOrThrow (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        throw IrFileError ("empty file");
    const auto extent = checkContainer (static_cast<const std::uint8_t*> (data), size);
    if (extent.frames <= 0)
        throw IrFileError ("no audio frames");

    auto stream = std::make_unique<juce::MemoryInputStream> (data, extent.visibleBytes, false);
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (extent.aiff)
    {
        juce::AiffAudioFormat format;
        reader.reset (format.createReaderFor (stream.release(), true));
    }
    else
    {
        juce::WavAudioFormat format;
        reader.reset (format.createReaderFor (stream.release(), true));
    }
    if (reader == nullptr)
        throw IrFileError ("the audio reader refused the file");

    // The reader must agree with the check; it never gets to read more frames than are there.
    if (reader->numChannels != extent.channels || reader->bitsPerSample != extent.bits)
        throw IrFileError ("inconsistent format");
    reader->lengthInSamples = std::min<juce::int64> (reader->lengthInSamples, extent.frames);
    checkRate (reader->sampleRate);
    if (reader->lengthInSamples <= 0)
        throw IrFileError ("no audio frames");
    if (static_cast<double> (reader->lengthInSamples) > longestSeconds * reader->sampleRate)
        throw IrFileError ("longer than 5 seconds");
    return reader;
}

std::unique_ptr<juce::AudioFormatReader> openIrReader (const void* data, std::size_t size)
{
    try
    {
        return openIrReaderOrThrow (data, size);
    }
    catch (const IrFileError&)
    {
        return nullptr;
    }
}

bool readFileWithin (const juce::File& file, std::size_t limit, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (! file.existsAsFile() || file.getSize() > static_cast<juce::int64> (limit))
        return false;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;
    const auto read = in.readIntoMemoryBlock (bytes, static_cast<ssize_t> (limit + 1));
    if (read > limit || in.getStatus().failed())
    {
        bytes.reset();
        return false;
    }
    return true;
}

std::vector<float> readIrFirstChannel (juce::AudioFormatReader& reader)
{
    const auto frames = static_cast<int> (reader.lengthInSamples);
    std::vector<float> samples (static_cast<std::size_t> (std::max (frames, 0)), 0.0f);
    if (frames <= 0)
        return samples;
    float* channels[1] { samples.data() };
    if (! reader.read (channels, 1, 0, frames))
        throw IrFileError ("the audio could not be read");
    for (const float sample : samples)
    {
        if (! std::isfinite (sample))
            throw IrFileError ("a sample that is not finite");
        // Float files can hold any value; one this far past full scale would overflow the
        // filters and the convolution.
        if (std::abs (sample) > largestSample)
            throw IrFileError ("a sample far beyond full scale");
    }
    return samples;
}
} // namespace meridian
