/*
 * Walks the chunk headers of a WAV or AIFF stream before a JUCE reader is built on it, then holds
 * that reader to what the walk found. Control runs from the file overload to the stream overload
 * and through checkContainer to checkWav or checkAiff. Both fill a ChunkScan, whose Extent comes
 * back with the leading bytes to expose, the whole frames present and the sample shape. The stream
 * is then rewound, wrapped so that it ends at the visible bytes, and given to JUCE. Refusals are
 * thrown as AudioFileError, with the fault `damaged` unless another is named.
 */
#include "cabinets/CheckedAudioReader.h"

#include "cabinets/AudioChunks.h"
#include "resources/BoundedFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace meridian
{
namespace
{
using Fault = AudioFileError::Fault;

// The ids inside a chunk body have no terminator, so exactly four bytes are compared.
bool isId (const std::uint8_t* p, const char* id) noexcept { return std::memcmp (p, id, 4) == 0; }

void readBody (AudioChunkWalker& chunks, const AudioChunk& chunk, std::uint8_t* out, int count)
{
    // A failed read must stop here: the callers parse `out` at fixed offsets and would take
    // leftover zeros for header fields.
    if (! chunks.readBody (chunk, out, count))
        throw AudioFileError ("the file could not be read");
}

/** What the check found: how many leading bytes the reader may see, and the frames the data
    chunk really holds. */
struct Extent
{
    // Starts as the full size; a cut lowers it to the offset where the reader has to stop.
    std::uint64_t visibleBytes = 0;
    juce::int64 frames = 0;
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
    // Nonzero once haveFormat is set, since checkSampleShape refuses zero channels and sizes below
    // 8 bits. The frame counts divide by it.
    std::uint32_t frameBytes = 0;

    // Must run before frames are counted: insisting on an earlier format chunk is what guarantees
    // a nonzero divisor. An AIFF file whose SSND comes before its COMM is therefore refused.
    void takeData (const AudioChunk& chunk, std::uint64_t size)
    {
        if (haveData)
            throw AudioFileError ("two data chunks");
        if (! haveFormat)
            throw AudioFileError ("audio data before the format");
        // Audio data that overruns the file is refused, not cut like other chunks. That is why
        // both walks test for the data chunk before they call hidesTheRest.
        if (chunk.bodyEnd > size)
            throw AudioFileError ("the audio data runs past the end of the file");
        haveData = true;
    }

    /** A chunk that claims more than is there: the reader sees nothing from it on. */
    bool hidesTheRest (const AudioChunk& chunk, std::uint64_t size) noexcept
    {
        if (chunk.bodyEnd <= size)
            return false;
        extent.visibleBytes = chunk.offset;
        return true;
    }

    // Runs once the walk has ended, by running out of chunks or by a cut. An overrunning chunk
    // ahead of the format or the data ends the walk early, so it shows up here as the missing
    // chunk.
    Extent finish (const AudioChunkWalker& chunks)
    {
        // A chunk header cut by the end of the container: the reader would still take it in.
        if (chunks.position() < chunks.end())
            extent.visibleBytes = std::min (extent.visibleBytes, chunks.position());
        // Tested before the data, so a file with neither chunk reports unsupportedShape and not
        // noAudio.
        if (! haveFormat)
            throw AudioFileError ("no format chunk", Fault::unsupportedShape);
        if (! haveData)
            throw AudioFileError ("no audio data", Fault::noAudio);
        return extent;
    }
};

void checkSampleShape (std::uint32_t channels, std::uint32_t bits, bool floating, const CheckedAudioReader::Limits& limits)
{
    if (channels == 0)
        throw AudioFileError ("no channels", Fault::unsupportedShape);
    if (channels > limits.maxChannels)
        throw AudioFileError ("too many channels", Fault::tooManyChannels, channels);
    // The accepted sizes are whole bytes, so channels * bits / 8 never leaves a remainder.
    if (floating ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        throw AudioFileError ("unsupported sample size", Fault::unsupportedShape);
}

// Both tests negate a positive condition, so a NaN, which fails every comparison, counts as
// missing or is refused. A rate of 0 or infinity passes the first test under the recording limits
// and is thrown out by the second under the impulse response limits.
void checkRate (double rate, const CheckedAudioReader::Limits& limits)
{
    if (limits.rateMayBeMissing && ! (rate > 0.0 && std::isfinite (rate)))
        return;
    if (! (rate >= limits.lowestRate && rate <= limits.highestRate))
        throw AudioFileError ("sample rate outside " + juce::String (limits.lowestRate, 0).toStdString() + " to "
                                  + juce::String (limits.highestRate, 0).toStdString() + " Hz",
                              Fault::unsupportedShape);
}

Extent checkWav (AudioChunkWalker& chunks, std::uint64_t size, const CheckedAudioReader::Limits& limits)
{
    ChunkScan scan;
    scan.extent.visibleBytes = size;
    AudioChunk chunk;
    while (chunks.next (chunk))
    {
        const std::uint32_t length = chunk.length;
        if (chunk.is ("data"))
        {
            scan.takeData (chunk, size);
            // A partial frame at the end is dropped: 1000 bytes of 6-byte frames give 166 frames.
            scan.extent.frames = static_cast<juce::int64> (length / scan.frameBytes);
        }
        else if (scan.hidesTheRest (chunk, size))
        {
            break;
        }
        else if (chunk.is ("fmt "))
        {
            if (scan.haveFormat)
                throw AudioFileError ("two format chunks");
            if (length < 16)
                throw AudioFileError ("format chunk too short", Fault::unsupportedShape);
            std::uint8_t body[40] {};
            // Takes the 40 bytes of the extensible layout when the chunk has them, else the basic
            // 16. A length in between, such as 18, adds nothing that is used here.
            readBody (chunks, chunk, body, length >= 40 ? 40 : 16);
            std::uint16_t tag = readLittle16 (body);
            const std::uint32_t channels = readLittle16 (body + 2);
            const std::uint32_t rate = readLittle32 (body + 4);
            const std::uint32_t blockAlign = readLittle16 (body + 12);
            const std::uint32_t bits = readLittle16 (body + 14);
            // This tag defers the encoding to the sub-format at byte 24. Its value replaces the
            // tag once the twelve bytes after it match, so the checks below treat both layouts
            // alike: 1 is integer, 3 is float.
            if (tag == 0xfffe)
            {
                static constexpr std::uint8_t guidTail[12] { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
                if (length < 40)
                    throw AudioFileError ("extensible format chunk too short", Fault::unsupportedShape);
                const auto subFormat = readLittle32 (body + 24);
                if (std::memcmp (body + 28, guidTail, sizeof (guidTail)) != 0 || (subFormat != 1 && subFormat != 3))
                    throw AudioFileError ("unsupported encoding", Fault::unsupportedShape);
                tag = static_cast<std::uint16_t> (subFormat);
            }
            if (tag != 1 && tag != 3)
                throw AudioFileError ("unsupported encoding", Fault::unsupportedShape);
            checkSampleShape (channels, bits, tag == 3, limits);
            checkRate (rate, limits);
            // Only packed frames pass: 2 channels of 24 bits need 2 * 24 / 8 = 6 bytes, so the
            // same samples padded to 8 bytes a frame are refused.
            if (blockAlign != channels * bits / 8)
                throw AudioFileError ("block size does not match the sample format", Fault::unsupportedShape);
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
    // Infinities and NaNs of either sign all become plain infinity, which checkRate takes as
    // missing or out of range.
    if (exponent == 0x7fff)
        return std::numeric_limits<double>::infinity();
    if (exponent == 0 && mantissa == 0)
        return 0.0;
    // The mantissa keeps its integer bit at bit 63, hence the extra 63. For 44100 Hz the exponent
    // is 16398 and the mantissa 44100 * 2^48, so the scale is 2^(16398 - 16383 - 63) = 2^-48 and
    // the result 44100.
    const double value = std::ldexp (static_cast<double> (mantissa), exponent - 16383 - 63);
    return (p[0] & 0x80) != 0 ? -value : value;
}

Extent checkAiff (AudioChunkWalker& chunks, std::uint64_t size, bool compressed, const CheckedAudioReader::Limits& limits)
{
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
                throw AudioFileError ("sound chunk too short");
            std::uint8_t body[4] {};
            readBody (chunks, chunk, body, 4);
            const std::uint32_t offset = readBig32 (body);
            // Eight bytes of offset and block size precede the samples. The length test above
            // keeps the unsigned length - 8 from wrapping round.
            if (offset > length - 8)
                throw AudioFileError ("sound data offset past the chunk");
            // The smaller of the declared and the held count wins. With length 1008, offset 0 and
            // 4-byte frames, 250 frames fit, so a declared 300 becomes 250.
            scan.extent.frames = std::min<juce::int64> (declaredFrames, (length - 8 - offset) / scan.frameBytes);
        }
        else if (scan.hidesTheRest (chunk, size))
        {
            break;
        }
        else if (chunk.is ("COMM"))
        {
            if (scan.haveFormat)
                throw AudioFileError ("two format chunks");
            if (length < 18 || (compressed && length < 22))
                throw AudioFileError ("format chunk too short", Fault::unsupportedShape);
            // Channels take 2 bytes, frames 4, bits 2 and the rate 10, which makes 18; AIFC adds a
            // four-byte compression id.
            std::uint8_t body[22] {};
            readBody (chunks, chunk, body, compressed ? 22 : 18);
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
                    throw AudioFileError ("unsupported encoding", Fault::unsupportedShape);
            }
            // The field is signed, so 0xffff reads as -1 and is refused before the cast to
            // unsigned.
            if (bits <= 0)
                throw AudioFileError ("unsupported sample size", Fault::unsupportedShape);
            checkSampleShape (channels, static_cast<std::uint32_t> (bits), floating, limits);
            checkRate (extendedToDouble (body + 8), limits);
            // COMM states no frame size, so it is worked out from the values just checked.
            scan.frameBytes = channels * static_cast<std::uint32_t> (bits) / 8;
            scan.extent.channels = channels;
            scan.extent.bits = static_cast<std::uint32_t> (bits);
            scan.haveFormat = true;
        }
    }
    return scan.finish (chunks);
}

Extent checkContainer (juce::InputStream& stream, const CheckedAudioReader::Limits& limits)
{
    std::uint8_t header[12] {};
    // JUCE reports an unknown length as -1, so such a stream is refused here like one that is too
    // short.
    if (stream.getTotalLength() < 12 || ! stream.setPosition (0) || stream.read (header, 12) != 12)
        throw AudioFileError ("empty file", Fault::notWavOrAiff);
    const auto container = chunkContainerOf (header, 12);
    if (container == ChunkContainer::none)
        throw AudioFileError ("not a WAV or AIFF file", Fault::notWavOrAiff);
    AudioChunkWalker chunks (stream, container);
    if (container == ChunkContainer::riffWave)
        return checkWav (chunks, chunks.size(), limits);
    return checkAiff (chunks, chunks.size(), container == ChunkContainer::formAifc, limits);
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> CheckedAudioReader::openOrThrow (std::unique_ptr<juce::InputStream> stream, const Limits& limits)
{
    if (stream == nullptr)
        throw AudioFileError ("the file could not be opened");
    const auto extent = checkContainer (*stream, limits);
    if (extent.frames <= 0)
        throw AudioFileError ("no audio frames", Fault::noAudio);
    // The walk has moved the stream, and the subregion has to start at the first byte.
    if (! stream->setPosition (0))
        throw AudioFileError ("the file could not be read");

    // Ownership passes down a chain: the subregion deletes the source stream, and createReaderFor,
    // called with true, deletes the subregion when it fails. On success the reader owns it.
    auto* visible = new juce::SubregionStream (stream.release(), 0, static_cast<juce::int64> (extent.visibleBytes), true);
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (extent.aiff)
        reader.reset (juce::AiffAudioFormat().createReaderFor (visible, true));
    else
        reader.reset (juce::WavAudioFormat().createReaderFor (visible, true));
    if (reader == nullptr)
        throw AudioFileError ("the audio reader refused the file");

    // The reader must agree with the check; it never gets to read more frames than are there.
    if (reader->numChannels != extent.channels || reader->bitsPerSample != extent.bits)
        throw AudioFileError ("inconsistent format");
    reader->lengthInSamples = std::min<juce::int64> (reader->lengthInSamples, extent.frames);
    // JUCE parses the rate itself, so its value is checked again before it turns the time limit
    // into frames.
    checkRate (reader->sampleRate, limits);
    if (reader->lengthInSamples <= 0)
        throw AudioFileError ("no audio frames", Fault::noAudio);
    // At 48000 Hz and 5 s the limit is 240000 frames, and exactly that many still pass. An
    // infinite limit skips the test.
    if (std::isfinite (limits.longestSeconds) && static_cast<double> (reader->lengthInSamples) > limits.longestSeconds * reader->sampleRate)
        throw AudioFileError ("longer than " + juce::String (limits.longestSeconds, 0).toStdString() + " seconds", Fault::unsupportedShape);
    return reader;
}

std::unique_ptr<juce::AudioFormatReader> CheckedAudioReader::openOrThrow (const juce::File& file, const Limits& limits)
{
    if (! file.existsAsFile())
        throw AudioFileError ("no such file");
    // A pipe or device is refused before it is opened: opening a pipe waits for a writer.
    if (BoundedFile::inspect (file, std::numeric_limits<std::int64_t>::max()) != BoundedFile::Outcome::read)
        throw AudioFileError ("not a regular file");
    // A failed open gives a null stream, which the other overload turns into an error.
    return openOrThrow (file.createInputStream(), limits);
}
} // namespace meridian
