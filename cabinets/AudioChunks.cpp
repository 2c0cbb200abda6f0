/*
 * Recognises RIFF/WAVE and AIFF/AIFC containers and walks their chunks without trusting the sizes
 * they state. The container kind found from the first bytes tells the walker which byte order to
 * use. The walker then limits itself to the smaller of the stated and the real size, and each
 * next() call moves one chunk on. Bodies are read only on request, through readBody.
 */
#include "cabinets/AudioChunks.h"

#include <algorithm>
#include <cstring>

namespace meridian
{
namespace
{
    // Compares exactly four bytes, so neither side needs a terminator but both must have four to
    // read.
    bool isId (const std::uint8_t* p, const char* id) noexcept { return std::memcmp (p, id, 4) == 0; }
} // namespace

ChunkContainer chunkContainerOf (const std::uint8_t* bytes, std::size_t size) noexcept
{
    // Twelve bytes cover the container id, its size field and the form type at offset 8.
    if (bytes == nullptr || size < 12)
        return ChunkContainer::none;
    if (isId (bytes, "RIFF") && isId (bytes + 8, "WAVE"))
        return ChunkContainer::riffWave;
    if (isId (bytes, "FORM") && isId (bytes + 8, "AIFF"))
        return ChunkContainer::formAiff;
    if (isId (bytes, "FORM") && isId (bytes + 8, "AIFC"))
        return ChunkContainer::formAifc;
    return ChunkContainer::none;
}

std::uint16_t readLittle16 (const std::uint8_t* p) noexcept { return static_cast<std::uint16_t> (p[0] | (p[1] << 8)); }

std::uint32_t readLittle32 (const std::uint8_t* p) noexcept
{
    // Each byte is widened before shifting; as a plain int, a top byte of 0x80 or more would
    // overflow when shifted by 24.
    return static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8)
           | (static_cast<std::uint32_t> (p[2]) << 16) | (static_cast<std::uint32_t> (p[3]) << 24);
}

std::uint16_t readBig16 (const std::uint8_t* p) noexcept { return static_cast<std::uint16_t> ((p[0] << 8) | p[1]); }

std::uint32_t readBig32 (const std::uint8_t* p) noexcept
{
    return (static_cast<std::uint32_t> (p[0]) << 24) | (static_cast<std::uint32_t> (p[1]) << 16)
           | (static_cast<std::uint32_t> (p[2]) << 8) | static_cast<std::uint32_t> (p[3]);
}

void writeLittle (char* out, std::uint32_t value, int byteCount) noexcept
{
    // Lowest byte first: 0x1234 in two bytes gives 0x34, 0x12. byteCount must not exceed 4, the
    // width of the value.
    for (int i = 0; i < byteCount; ++i)
        out[i] = static_cast<char> ((value >> (8 * i)) & 0xffu);
}

void writeRiffChunkHeader (char* out, const char* id, std::uint32_t length) noexcept
{
    std::memcpy (out, id, 4);
    writeLittle (out + 4, length, 4);
}

bool AudioChunk::is (const char* name) const noexcept { return isId (id, name); }

AudioChunkWalker::AudioChunkWalker (juce::InputStream& streamIn, ChunkContainer container)
    : stream (streamIn), isBigEndian (container == ChunkContainer::formAiff || container == ChunkContainer::formAifc)
{
    const auto total = stream.getTotalLength();
    streamSize = total > 0 ? static_cast<std::uint64_t> (total) : 0;
    std::uint8_t header[12] {};
    if (container == ChunkContainer::none || streamSize < 12 || ! stream.setPosition (0) || stream.read (header, 12) != 12)
        return;
    if (isBigEndian)
    {
        // Read as signed, like the framework's reader: a "negative" form holds nothing.
        const auto formSize = static_cast<std::int32_t> (readBig32 (header + 4));
        // An end of 8 leaves no room for a chunk header beyond the container's own. Otherwise the
        // 8 bytes of id and size are added, as the stated size does not include them.
        containerEnd = formSize < 0 ? 8 : std::min<std::uint64_t> (streamSize, 8ull + static_cast<std::uint32_t> (formSize));
    }
    else
    {
        containerEnd = std::min<std::uint64_t> (streamSize, 8ull + readLittle32 (header + 4));
    }
}

bool AudioChunkWalker::next (AudioChunk& chunk)
{
    at = following;
    std::uint8_t header[8] {};
    // The whole 8-byte header has to fit inside the container, so stray bytes at the end finish
    // the walk.
    if (at + 8 > containerEnd || ! stream.setPosition (static_cast<juce::int64> (at)) || stream.read (header, 8) != 8)
        return false;
    std::memcpy (chunk.id, header, 4);
    chunk.offset = at;
    chunk.length = isBigEndian ? readBig32 (header + 4) : readLittle32 (header + 4);
    // This end may lie past the container. The chunk is still reported, and the following call
    // then returns false.
    chunk.bodyEnd = at + 8 + chunk.length;
    // Chunks start on even offsets: a 5-byte body in a chunk at 12 ends at 25, so the next header
    // is at 26.
    following = chunk.bodyEnd + (chunk.bodyEnd & 1u);
    return true;
}

bool AudioChunkWalker::readBody (const AudioChunk& chunk, std::uint8_t* out, int count)
{
    // Only a short stream is noticed here, so the caller keeps count within the chunk's length.
    // Moving the stream does not disturb the walk, since next() seeks for itself.
    return stream.setPosition (static_cast<juce::int64> (chunk.offset + 8)) && stream.read (out, count) == count;
}
} // namespace meridian
