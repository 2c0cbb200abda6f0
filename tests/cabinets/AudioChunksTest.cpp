/*
 * Builds small RIFF and FORM images in memory and checks that the walker reports each chunk's id,
 * header offset and length, then stops at the right place. The helpers write the header and the
 * padded chunks, and single cases damage the result afterwards. A further test names the
 * containers that are recognised, and the last one writes headers with the production functions
 * and reads them back through the walker.
 */
#include "cabinets/AudioChunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using namespace meridian;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Copies exactly four bytes and no terminator, so an id needs four characters, with spaces as in
// "fmt ".
void put (Bytes& out, const char* id) { out.insert (out.end(), id, id + 4); }

void put32 (Bytes& out, std::uint32_t value, bool bigEndian)
{
    // Big-endian shifts run 24, 16, 8, 0 and little-endian ones 0, 8, 16, 24; 0x0403 becomes 03 04
    // 00 00 in the second order.
    for (int i = 0; i < 4; ++i)
        out.push_back (static_cast<std::uint8_t> (value >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

/** A container header, then chunks of the given ids and body lengths (odd ones padded);
    `declared` overrides the container size, `extra` bytes follow the chunks. */
Bytes image (const char* magic, const char* form, std::vector<std::pair<const char*, std::uint32_t>> chunks,
             std::int64_t declared = -1, std::size_t extra = 0)
{
    const bool big = std::string (magic) == "FORM";
    Bytes body;
    put (body, form);
    for (const auto& [id, length] : chunks)
    {
        put (body, id);
        put32 (body, length, big);
        // The padding byte is written but not counted in the chunk's own length: a LIST of 3
        // occupies 4 bytes after its header.
        body.insert (body.end(), length + (length & 1u), 0);
    }
    Bytes out;
    put (out, magic);
    // The declared size covers the form id and the chunks but not the first 8 bytes, so a walk
    // over an intact image ends at the size plus 8.
    put32 (out, declared >= 0 ? static_cast<std::uint32_t> (declared) : static_cast<std::uint32_t> (body.size()), big);
    out.insert (out.end(), body.begin(), body.end());
    out.insert (out.end(), extra, 0);
    return out;
}

struct Seen
{
    std::string id;
    std::uint64_t offset;
    std::uint32_t length;
    bool operator== (const Seen&) const = default;
};

// Lets a failed comparison print chunks as "data@36+6" instead of raw bytes.
std::ostream& operator<< (std::ostream& out, const Seen& s) { return out << s.id << "@" << s.offset << "+" << s.length; }

struct WalkCase
{
    const char* name;
    Bytes bytes;
    ChunkContainer container;
    std::vector<Seen> seen;
    // Where the walker stands after its last call. This can lie past `end`, because a chunk's
    // length is taken as declared.
    std::uint64_t stopsAt;
    std::uint64_t end;
};

std::vector<WalkCase> walkCases()
{
    auto cutHeader = image ("RIFF", "WAVE", { { "fmt ", 16 } });
    cutHeader.insert (cutHeader.end(), { 'd', 'a', 't' });
    // The size was 4 + 24 = 28 and becomes 31. Raising the lowest byte is enough, as there is no
    // carry.
    cutHeader[4] += 3; // the RIFF size covers the cut header

    auto hugeChunk = image ("RIFF", "WAVE", { { "fmt ", 16 } });
    put (hugeChunk, "data");
    put32 (hugeChunk, 0xffffffffu, false);
    hugeChunk[4] += 8;

    // With lengths 16 and 6, "data" starts at 12 + 8 + 16 = 36 and the walk ends at 36 + 8 + 6 =
    // 50. The LIST of 3 is padded, so the next chunk starts at 24, not 23. The huge chunk moves
    // the position beyond 32 bits without wrapping round. In the negative form the end falls to 8,
    // before the first chunk at 12, so nothing is returned.
    return {
        { "two chunks", image ("RIFF", "WAVE", { { "fmt ", 16 }, { "data", 6 } }), ChunkContainer::riffWave,
          { { "fmt ", 12, 16 }, { "data", 36, 6 } }, 50, 50 },
        { "odd length padded", image ("RIFF", "WAVE", { { "LIST", 3 }, { "data", 2 } }), ChunkContainer::riffWave,
          { { "LIST", 12, 3 }, { "data", 24, 2 } }, 34, 34 },
        { "size past the image is cut to it", image ("RIFF", "WAVE", { { "data", 4 } }, 1000), ChunkContainer::riffWave,
          { { "data", 12, 4 } }, 24, 24 },
        { "bytes after the declared size unseen", image ("RIFF", "WAVE", { { "data", 4 } }, -1, 16), ChunkContainer::riffWave,
          { { "data", 12, 4 } }, 24, 24 },
        { "cut header not read", cutHeader, ChunkContainer::riffWave, { { "fmt ", 12, 16 } }, 36, 39 },
        { "huge length returned once", hugeChunk, ChunkContainer::riffWave,
          { { "fmt ", 12, 16 }, { "data", 36, 0xffffffffu } }, 36ull + 8 + 0xffffffffull + 1, 44 },
        { "header only", image ("RIFF", "WAVE", {}), ChunkContainer::riffWave, {}, 12, 12 },
        { "form sizes big-endian", image ("FORM", "AIFF", { { "COMM", 18 }, { "SSND", 9 } }), ChunkContainer::formAiff,
          { { "COMM", 12, 18 }, { "SSND", 38, 9 } }, 56, 56 },
        { "negative form holds nothing", image ("FORM", "AIFC", { { "COMM", 22 } }, 0x80000000ll), ChunkContainer::formAifc,
          {}, 12, 8 },
    };
}
} // namespace

TEST (AudioChunks, WalksEachChunkOnceAndStopsAtTheContainerEnd)
{
    for (const auto& c : walkCases())
    {
        SCOPED_TRACE (c.name);
        ASSERT_EQ (chunkContainerOf (c.bytes.data(), c.bytes.size()), c.container);
        // The stream reads the case's bytes in place without copying them, so they have to outlive
        // the walker.
        juce::MemoryInputStream in (c.bytes.data(), c.bytes.size(), false);
        AudioChunkWalker walker (in, c.container);
        std::vector<Seen> seen;
        AudioChunk chunk;
        // The limit ends the loop even if next() kept returning chunks without moving on.
        while (walker.next (chunk) && seen.size() < 8)
        {
            seen.push_back ({ std::string (reinterpret_cast<const char*> (chunk.id), 4), chunk.offset, chunk.length });
            // bodyEnd leaves out the padding byte: for the LIST of 3 at 12 it is 23, while the
            // next header is at 24.
            EXPECT_EQ (chunk.bodyEnd, chunk.offset + 8 + chunk.length);
        }
        EXPECT_EQ (seen, c.seen);
        EXPECT_EQ (walker.position(), c.stopsAt);
        EXPECT_EQ (walker.end(), c.end);
    }
}

TEST (AudioChunks, NamesOnlyTheContainersItWalks)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        ChunkContainer expected;
    };
    // The header takes 12 bytes and the last case has 11. "RIFX" is refused although its form is
    // WAVE.
    const Case cases[] {
        { "wave", image ("RIFF", "WAVE", {}), ChunkContainer::riffWave },
        { "aiff", image ("FORM", "AIFF", {}), ChunkContainer::formAiff },
        { "aifc", image ("FORM", "AIFC", {}), ChunkContainer::formAifc },
        { "other riff form", image ("RIFF", "AVI ", {}), ChunkContainer::none },
        { "big-endian riff", image ("RIFX", "WAVE", {}), ChunkContainer::none },
        { "too short", Bytes { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V' }, ChunkContainer::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chunkContainerOf (c.bytes.data(), c.bytes.size()), c.expected) << c.name;
    EXPECT_EQ (chunkContainerOf (nullptr, 64), ChunkContainer::none);

    AudioChunk chunk;
    juce::MemoryInputStream in (cases[3].bytes.data(), cases[3].bytes.size(), false);
    AudioChunkWalker none (in, ChunkContainer::none);
    EXPECT_FALSE (none.next (chunk));
}

TEST (AudioChunks, WritesChunkHeadersTheWalkerReadsBack)
{
    Bytes out (24, 0);
    auto* text = reinterpret_cast<char*> (out.data());
    writeRiffChunkHeader (text, "RIFF", 16);
    std::memcpy (text + 8, "WAVE", 4);
    // The declared length of 1027 goes far beyond the four bytes that follow. The walker still
    // returns it unchanged, and readBody() succeeds because only four bytes are asked for.
    writeRiffChunkHeader (text + 12, "data", 0x0403u);
    // Three bytes are written, C3 B2 A1, and the fourth keeps its zero. That is why reading 32
    // bits gives the same value back, while 16 bits give 0xB2C3.
    writeLittle (text + 20, 0xa1b2c3u, 3);
    EXPECT_EQ (readLittle32 (out.data() + 16), 0x0403u);
    EXPECT_EQ (readLittle16 (out.data() + 20), 0xb2c3u);
    EXPECT_EQ (out[22], 0xa1u);
    EXPECT_EQ (out[23], 0u);

    juce::MemoryInputStream in (out.data(), out.size(), false);
    AudioChunkWalker walker (in, chunkContainerOf (out.data(), out.size()));
    AudioChunk chunk;
    ASSERT_TRUE (walker.next (chunk));
    EXPECT_TRUE (chunk.is ("data"));
    EXPECT_EQ (chunk.length, 0x0403u);
    std::uint8_t body[4] {};
    ASSERT_TRUE (walker.readBody (chunk, body, 4));
    EXPECT_EQ (readLittle32 (body), 0xa1b2c3u);

    const std::uint8_t big[4] { 0x12, 0x34, 0x56, 0x78 };
    EXPECT_EQ (readBig32 (big), 0x12345678u);
    EXPECT_EQ (readBig16 (big), 0x1234u);
    EXPECT_EQ (readLittle32 (big), 0x78563412u);
}
