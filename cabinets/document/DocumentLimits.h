#pragma once

#include <cstddef>
#include <cstdint>

namespace cabir::doc
{
/** Hard limits of the document syntax, shared by the parser and the serialiser. */
inline constexpr std::size_t maxTextBytes = 1048576;
inline constexpr std::uint64_t maxItems = 65536;          // entries and table elements in a document
inline constexpr std::size_t maxKeyBytes = 256;
inline constexpr std::size_t maxStringBytes = 65536;
inline constexpr int maxKeyParts = 16;                    // also the deepest table depth
inline constexpr std::size_t maxArrayElements = 65536;
inline constexpr int maxFractionDigits = 9;
inline constexpr std::uint64_t maxMantissa = 9007199254740992ull;   // 2^53
} // namespace cabir::doc
