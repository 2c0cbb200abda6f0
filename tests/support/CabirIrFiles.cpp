/*
 * Builds WAV and AIFF files in memory byte by byte, and makes decaying noise to put in them. Both
 * writers first turn the channels into interleaved sample bytes, then collect the chunks in a
 * body, and add the outer header last because it holds the body's length. Header fields come from
 * the shape and sample data from the channels, so the channel counts of the two must agree.
 */
#include "tests/support/CabirIrFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace vesper::test
{
namespace
{
    // Copies exactly four characters without a terminator, so the id must have at least four.
    void put (std::vector<std::uint8_t>& out, const char* id) { out.insert (out.end(), id, id + 4); }
    // Lowest byte first: 0xfffe in two bytes becomes fe ff. Negative samples arrive as two's
    // complement, so cutting off the high bytes keeps their value: -1 in three bytes is ff ff ff.
    void le (std::vector<std::uint8_t>& out, std::uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back (static_cast<std::uint8_t> (v >> (8 * i)));
    }
    void be (std::vector<std::uint8_t>& out, std::uint64_t v, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back (static_cast<std::uint8_t> (v >> (8 * i)));
    }

    std::int64_t quantise (float x, int bits)
    {
        // For 16 bits full scale is 32768: 0.5 gives 16384, -1.0 gives -32768, and 1.0 is clamped
        // to 32767, the largest value that fits. Working in double keeps the 32-bit limit
        // 2147483647 exact, which float cannot hold.
        const double full = std::ldexp (1.0, bits - 1);
        return static_cast<std::int64_t> (std::clamp (std::round (static_cast<double> (x) * full), -full, full - 1.0));
    }

    std::vector<std::uint8_t> sampleBytes (const IrChannels& channels, int bits, bool floating, bool bigEndian)
    {
        std::vector<std::uint8_t> out;
        // The first channel sets the length; the others must be at least as long, since they are
        // indexed up to it.
        const std::size_t frames = channels.empty() ? 0 : channels.front().size();
        for (std::size_t f = 0; f < frames; ++f)
            for (const auto& channel : channels)
            {
                // The little-endian 8-bit case adds 128 because WAV stores such samples unsigned:
                // -1.0 becomes 0, silence 128 and 1.0 becomes 255.
                std::uint64_t word;
                if (floating)
                {
                    // The float's bit pattern is stored as it is. It fills four bytes, so floating
                    // data needs a shape of 32 bits.
                    std::uint32_t raw;
                    std::memcpy (&raw, &channel[f], 4);
                    word = raw;
                }
                else if (bits == 8 && ! bigEndian)
                    word = static_cast<std::uint64_t> (quantise (channel[f], 8) + 128);
                else
                    word = static_cast<std::uint64_t> (quantise (channel[f], bits));
                if (bigEndian)
                    be (out, word, bits / 8);
                else
                    le (out, word, bits / 8);
            }
        return out;
    }

    juce::MemoryBlock block (const std::vector<std::uint8_t>& bytes) { return { bytes.data(), bytes.size() }; }

    void extended (std::vector<std::uint8_t>& out, double value)
    {
        // The 80-bit format keeps its leading 1 explicit, so the mantissa is scaled to set the top
        // bit and the exponent drops by one. 48000 is 0.732421875 * 2^16, which gives the exponent
        // 15 + 16383 = 16398 and a mantissa starting bb 80. The value must be above zero.
        int exponent = 0;
        const double mantissa = std::frexp (value, &exponent); // value = m * 2^e, 0.5 <= m < 1
        be (out, static_cast<std::uint64_t> (exponent - 1 + 16383), 2);
        be (out, static_cast<std::uint64_t> (std::ldexp (mantissa, 64)), 8);
    }
} // namespace

juce::MemoryBlock makeWav (const IrChannels& channels, const IrFileShape& shape)
{
    const auto data = sampleBytes (channels, shape.bits, shape.floating, false);
    // Bytes per frame across all channels: stereo at 24 bits gives 2 * 24 / 8 = 6.
    const int blockAlign = shape.channels * shape.bits / 8;
    std::vector<std::uint8_t> fmt;
    le (fmt, shape.extensible ? 0xfffe : (shape.floating ? 3 : 1), 2);
    le (fmt, static_cast<std::uint64_t> (shape.channels), 2);
    le (fmt, static_cast<std::uint64_t> (shape.rate), 4);
    le (fmt, static_cast<std::uint64_t> (shape.rate) * static_cast<std::uint64_t> (blockAlign), 4);
    le (fmt, static_cast<std::uint64_t> (blockAlign), 2);
    le (fmt, static_cast<std::uint64_t> (shape.bits), 2);
    if (shape.extensible)
    {
        static constexpr std::uint8_t tail[12] { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        // The extension's length: 2 bytes of valid bits, 4 of speaker mask and 16 of subformat, 22
        // in all. The real sample type moves into the subformat, since the tag above no longer
        // tells it.
        le (fmt, 22, 2);
        le (fmt, static_cast<std::uint64_t> (shape.bits), 2);
        le (fmt, shape.channels == 1 ? 4 : 3, 4);
        le (fmt, shape.floating ? 3 : 1, 4);
        fmt.insert (fmt.end(), tail, tail + 12);
    }

    std::vector<std::uint8_t> body;
    put (body, "WAVE");
    put (body, "fmt ");
    le (body, fmt.size(), 4);
    body.insert (body.end(), fmt.begin(), fmt.end());
    if (shape.junkBytes > 0)
    {
        put (body, "JUNK");
        le (body, shape.junkBytes, 4);
        // Chunks start on even offsets, so an odd length gets one zero byte that the size field
        // leaves out: 5 junk bytes are declared as 5 and take up 6.
        body.insert (body.end(), shape.junkBytes + (shape.junkBytes & 1), 0);
    }
    put (body, "data");
    le (body, data.size(), 4);
    body.insert (body.end(), data.begin(), data.end());
    if (data.size() & 1)
        body.push_back (0);

    std::vector<std::uint8_t> out;
    put (out, "RIFF");
    le (out, body.size(), 4);
    out.insert (out.end(), body.begin(), body.end());
    return block (out);
}

juce::MemoryBlock makeAiff (const IrChannels& channels, const IrFileShape& shape)
{
    const bool aifc = ! shape.aifcKind.empty();
    const bool littleEndian = shape.aifcKind == "sowt";
    // Float samples are chosen by the AIFC kind alone; the shape's floating flag is not read here.
    const bool floating = shape.aifcKind == "fl32";
    const auto data = sampleBytes (channels, shape.bits, floating, ! littleEndian);
    const std::size_t frames = channels.empty() ? 0 : channels.front().size();

    std::vector<std::uint8_t> body;
    put (body, aifc ? "AIFC" : "AIFF");
    if (aifc)
    {
        put (body, "FVER");
        be (body, 4, 4);
        be (body, 0xa2805140, 4);
    }
    put (body, "COMM");
    // The fields take 2 + 4 + 2 + 10 = 18 bytes; AIFC adds a four-character kind and a two-byte
    // name, making 24. The kind must therefore be exactly four characters long.
    be (body, aifc ? 24 : 18, 4);
    be (body, static_cast<std::uint64_t> (shape.channels), 2);
    be (body, frames, 4);
    be (body, static_cast<std::uint64_t> (shape.bits), 2);
    extended (body, shape.rate);
    if (aifc)
    {
        put (body, shape.aifcKind.c_str());
        be (body, 0, 2); // empty pascal name, padded
    }
    if (shape.junkBytes > 0)
    {
        put (body, "APPL");
        be (body, shape.junkBytes, 4);
        body.insert (body.end(), shape.junkBytes + (shape.junkBytes & 1), 0);
    }
    put (body, "SSND");
    // The extra 8 bytes are the offset and block size words that follow, both zero, so the samples
    // start right after them.
    be (body, data.size() + 8, 4);
    be (body, 0, 4);
    be (body, 0, 4);
    body.insert (body.end(), data.begin(), data.end());
    if (data.size() & 1)
        body.push_back (0);

    std::vector<std::uint8_t> out;
    put (out, "FORM");
    be (out, body.size(), 4);
    out.insert (out.end(), body.begin(), body.end());
    return block (out);
}

std::vector<float> decayingNoise (std::size_t frames, unsigned seed)
{
    // A fixed seed makes the noise repeatable from run to run. The envelope falls from 1 to about
    // exp(-6), or 0.0025, over whatever length is asked for.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> samples (frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = uniform (random) * std::exp (-6.0f * static_cast<float> (i) / static_cast<float> (std::max<std::size_t> (frames, 1)));
    return samples;
}
} // namespace vesper::test
