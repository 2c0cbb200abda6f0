#pragma once

#include <cstddef>
#include <cstdint>

namespace meridian
{
/** The two chunked audio containers: RIFF (WAV, little-endian sizes) and FORM (AIFF and
    AIFC, big-endian sizes). */
enum class ChunkContainer
{
    none,
    riffWave,
    formAiff,
    formAifc,
};

/** Which container the first 12 bytes announce; none for fewer bytes or another form type. */
[[nodiscard]] ChunkContainer chunkContainerOf (const std::uint8_t* bytes, std::size_t size) noexcept;

[[nodiscard]] std::uint16_t readLittle16 (const std::uint8_t* p) noexcept;
[[nodiscard]] std::uint32_t readLittle32 (const std::uint8_t* p) noexcept;
[[nodiscard]] std::uint16_t readBig16 (const std::uint8_t* p) noexcept;
[[nodiscard]] std::uint32_t readBig32 (const std::uint8_t* p) noexcept;

/** The low `byteCount` bytes of value, least significant first. */
void writeLittle (char* out, std::uint32_t value, int byteCount) noexcept;

/** A RIFF chunk header: the four-character id and the little-endian body length. */
void writeRiffChunkHeader (char* out, const char* id, std::uint32_t length) noexcept;

/** One chunk as found in the image: where its header starts, the length it claims and where
    its body would end (which may lie past the image). */
struct AudioChunk
{
    const std::uint8_t* header = nullptr;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    std::uint64_t bodyEnd = 0;

    [[nodiscard]] bool is (const char* id) const noexcept;
    [[nodiscard]] const std::uint8_t* body() const noexcept { return header + 8; }
};

/** Walks the chunks of a RIFF or FORM image from offset 12 up to the container's end: the
    size its header declares, cut to the image (a FORM size with the sign bit set holds
    nothing). Chunks start on even offsets (a pad byte follows an odd length). Reads only
    chunk headers that lie wholly inside the end; a chunk's claimed body is for the caller
    to check against the image. */
class AudioChunkWalker
{
public:
    AudioChunkWalker (const std::uint8_t* bytes, std::size_t size, ChunkContainer container) noexcept;

    /** The next chunk, false once fewer than 8 bytes remain before the end. */
    [[nodiscard]] bool next (AudioChunk& chunk) noexcept;

    /** The offset of the chunk last returned, or where the walk stopped. */
    [[nodiscard]] std::uint64_t position() const noexcept { return at; }
    [[nodiscard]] std::uint64_t end() const noexcept { return containerEnd; }

private:
    const std::uint8_t* bytes;
    bool isBigEndian;
    std::uint64_t containerEnd = 0;
    std::uint64_t at = 12;
    std::uint64_t following = 12;
};
} // namespace meridian
