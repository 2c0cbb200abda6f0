#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace meridian::face
{
/** The MIDI command reference laid out for a 368-pixel column: a line with a tab is a command
    row (runs of rows fill two columns of 184), an empty line a gap of 10, a line ending in "."
    a wrapped paragraph, any other line a heading of 22. Lines past `maxLineLength` characters
    are cut there, so hostile text lays out in bounded time. */
class MidiCommandText
{
public:
    enum Kind { gap = 0, heading = 1, paragraph = 2, commandRow = 3 };

    struct Entry
    {
        Kind kind = gap;
        juce::String first;
        juce::String second;
        juce::TextLayout layout;
        int x = 0;
        int y = 0;
        int height = 0;
    };

    static constexpr int columnWidth = 368;
    static constexpr int rowHeight = 20;
    static constexpr int maxLineLength = 2000;

    explicit MidiCommandText (const juce::String& text);

    const std::vector<Entry>& entries() const noexcept { return parsed; }
    int height() const noexcept { return textHeight; }

private:
    void closeRun (std::size_t runStart);

    std::vector<Entry> parsed;
    int textHeight = 0;
};
} // namespace meridian::face
