/*
 * Decodes UTF-8 one character at a time, drops or replaces what should not be shown, trims both
 * ends and builds a string from the rest.
 */
#include "appkit/NoteCleaner.h"

#include "resources/Utf8.h"

namespace quillmark::appkit
{
namespace
{
// Checks nothing itself: `length` must come from `utf8SequenceLength`. The bytes E2 82 AC give 2,
// then 0x82, then 0x20AC.
juce::juce_wchar decodeWellFormed (const unsigned char* p, std::size_t length) noexcept
{
    if (length == 1)
        return p[0];
    std::uint32_t value = p[0] & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (p[i] & 0x3Fu);
    return static_cast<juce::juce_wchar> (value);
}

bool isEdge (juce::juce_wchar c) noexcept { return c == ' ' || c == '\n'; }
} // namespace

bool NoteCleaner::isDropped (juce::juce_wchar c) noexcept
{
    if (c < 0x20)
        return c != '\t' && c != '\n' && c != '\r';
    return (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200B || c == 0x200E || c == 0x200F
        || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF
        || (c >= 0xE0000 && c <= 0xE007F);
}

juce::String NoteCleaner::sanitiseNotes (std::string_view utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*> (utf8.data());
    std::size_t i = 0;
    juce::Array<juce::juce_wchar> kept;
    // The cap counts kept characters before trimming, so dropped ones use none of it and the
    // result can be shorter.
    while (i < utf8.size() && kept.size() < maxNoteCharacters)
    {
        const auto n = meridian::utf8SequenceLength (p + i, utf8.size() - i);
        if (n == 0)
            break;
        auto c = decodeWellFormed (p + i, n);
        i += n;
        if (isDropped (c))
            continue;
        if (c == '\t' || c == '\r')
            c = ' ';
        kept.add (c);
    }

    int first = 0;
    int last = kept.size();
    // Text made only of spaces and line feeds ends with `first` equal to `last`, giving an empty
    // string.
    while (first < last && isEdge (kept[first]))
        ++first;
    while (last > first && isEdge (kept[last - 1]))
        --last;
    // Added after `last` is taken, so it is not counted; it also gives the pointer below an
    // element when nothing was kept.
    kept.add (0);
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (kept.getRawDataPointer() + first)),
                         static_cast<size_t> (last - first));
}
} // namespace quillmark::appkit
