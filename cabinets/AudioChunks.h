#pragma once

#include <juce_core/juce_core.h>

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

/** One chunk header as found in the stream: its four-character id, where the header starts,
    the length it claims and where its body would end (which may lie past the stream). */
struct AudioChunk
{
    std::uint8_t id[4] {};
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    std::uint64_t bodyEnd = 0;

    [[nodiscard]] bool is (const char* name) const noexcept;
};

/** Walks the chunk headers of a RIFF or FORM stream from offset 12 up to the container's end:
    the size its header declares, cut to the stream's length (a FORM size with the sign bit
    set holds nothing). Chunks start on even offsets (a pad byte follows an odd length). Bodies
    are skipped, so a long file costs little; only headers that lie wholly inside the end are
    read, and a chunk's claimed body is for the caller to check against the length. */
class AudioChunkWalker
{
public:
    AudioChunkWalker (juce::InputStream& stream, ChunkContainer container);

    /** The next chunk, false once fewer than 8 bytes remain before the end. */
    [[nodiscard]] bool next (AudioChunk& chunk);

    /** The first `count` bytes of a chunk's body; false when the stream cannot give them. */
    [[nodiscard]] bool readBody (const AudioChunk& chunk, std::uint8_t* out, int count);

    /** The offset of the chunk last returned, or where the walk stopped. */
    [[nodiscard]] std::uint64_t position() const noexcept { return at; }
    [[nodiscard]] std::uint64_t end() const noexcept { return containerEnd; }
    /** The stream's length. */
    [[nodiscard]] std::uint64_t size() const noexcept { return streamSize; }

private:
    juce::InputStream& stream;
    bool isBigEndian;
    std::uint64_t streamSize = 0;
    std::uint64_t containerEnd = 0;
    std::uint64_t at = 12;
    std::uint64_t following = 12;
};
} // namespace meridian
