/*
 * Decodes one UTF-8 sequence at a time to judge whether bytes are well formed; the whole-text
 * check steps through its input by the lengths this yields and fails at the first 0.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace meridian
{
/** Length of the well-formed UTF-8 sequence at `p` (1 to 4), or 0 when the bytes there do not
    begin one: no overlong forms, nothing above U+10FFFF, no surrogates. */
inline std::size_t utf8SequenceLength (const unsigned char* p, std::size_t available) noexcept
{
    if (available == 0)
        return 0;
    const unsigned lead = p[0];
    if (lead < 0x80)
        return 1;

    std::size_t length = 0;
    std::uint32_t value = 0;
    // C0 and C1 could only start overlong forms, and F5 upwards only values above U+10FFFF, so no
    // branch takes them.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, value = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, value = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, value = lead & 0x07u;
    else
        return 0;

    if (available < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
    {
        if ((p[i] & 0xC0u) != 0x80u)
            return 0;
        // E2 82 AC builds up as 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (p[i] & 0x3Fu);
    }
    // The lead byte alone admits E0 80 80, which decodes to 0, and ED A0 80, which decodes to the
    // surrogate 0xD800.
    if (length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)))
        return 0;
    if (length == 4 && (value < 0x10000 || value > 0x10FFFF))
        return 0;
    return length;
}

inline bool isValidUtf8 (std::string_view text) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (text.data());
    std::size_t i = 0;
    while (i < text.size())
    {
        const auto n = utf8SequenceLength (p + i, text.size() - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

inline bool isContinuationByte (unsigned char c) noexcept { return c >= 0x80 && c <= 0xBF; }
} // namespace meridian
