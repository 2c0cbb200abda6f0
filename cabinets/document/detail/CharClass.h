/*
 * Classifies single bytes by plain ASCII comparisons, independent of any locale; bytes of 0x80 and
 * above match none of the tests, and hexValue marks a non-hex byte with -1.
 */
#pragma once

namespace cabir::doc::detail
{
inline bool isBlank (unsigned char c) noexcept { return c == ' ' || c == '\t'; }
inline bool isDigit (unsigned char c) noexcept { return c >= '0' && c <= '9'; }

inline bool isBareKeyByte (unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit (c) || c == '_' || c == '-';
}

inline int hexValue (unsigned char c) noexcept
{
    if (isDigit (c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace cabir::doc::detail
