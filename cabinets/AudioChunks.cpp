#include "cabinets/AudioChunks.h"

#include <algorithm>
#include <cstring>

namespace meridian
{
namespace
{
    bool isId (const std::uint8_t* p, const char* id) noexcept { return std::memcmp (p, id, 4) == 0; }
} // namespace

ChunkContainer chunkContainerOf (const std::uint8_t* bytes, std::size_t size) noexcept
{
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
    for (int i = 0; i < byteCount; ++i)
        out[i] = static_cast<char> ((value >> (8 * i)) & 0xffu);
}

void writeRiffChunkHeader (char* out, const char* id, std::uint32_t length) noexcept
{
    std::memcpy (out, id, 4);
    writeLittle (out + 4, length, 4);
}

bool AudioChunk::is (const char* id) const noexcept { return isId (header, id); }

AudioChunkWalker::AudioChunkWalker (const std::uint8_t* bytesIn, std::size_t size, ChunkContainer container) noexcept
    : bytes (bytesIn), isBigEndian (container == ChunkContainer::formAiff || container == ChunkContainer::formAifc)
{
    if (container == ChunkContainer::none || size < 12)
        return;
    if (isBigEndian)
    {
        // Read as signed, like the framework's reader: a "negative" form holds nothing.
        const auto formSize = static_cast<std::int32_t> (readBig32 (bytes + 4));
        containerEnd = formSize < 0 ? 8 : std::min<std::uint64_t> (size, 8ull + static_cast<std::uint32_t> (formSize));
    }
    else
    {
        containerEnd = std::min<std::uint64_t> (size, 8ull + readLittle32 (bytes + 4));
    }
}

bool AudioChunkWalker::next (AudioChunk& chunk) noexcept
{
    at = following;
    if (at + 8 > containerEnd)
        return false;
    chunk.header = bytes + at;
    chunk.offset = at;
    chunk.length = isBigEndian ? readBig32 (chunk.header + 4) : readLittle32 (chunk.header + 4);
    chunk.bodyEnd = at + 8 + chunk.length;
    following = chunk.bodyEnd + (chunk.bodyEnd & 1u);
    return true;
}
} // namespace meridian
