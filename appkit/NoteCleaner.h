#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace quillmark::appkit
{
/** Makes outside text safe to show: no control characters, no bidirectional or zero-width
    marks that could disguise what a line says, a length cap. Any thread. */
class NoteCleaner
{
public:
    static constexpr int maxNoteCharacters = 1000;

    /** Release notes as the about panel shows them: decoded up to the first malformed UTF-8
        sequence, dropped characters removed, tab and CR as spaces, at most 1000 characters,
        spaces and line feeds trimmed from both ends. */
    [[nodiscard]] static juce::String sanitiseNotes (std::string_view utf8);

    /** Controls other than tab, LF and CR, U+007F to U+009F, and the invisible marks:
        U+061C, U+200B, U+200E, U+200F, U+2028 to U+202E, U+2066 to U+2069, U+FEFF and the
        tag characters U+E0000 to U+E007F. */
    [[nodiscard]] static bool isDropped (juce::juce_wchar c) noexcept;
};
} // namespace quillmark::appkit
