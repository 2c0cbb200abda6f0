/*
 * Turns the text into positioned entries in one pass, with `textHeight` as the running bottom
 * edge. Command rows are stored without a position, because the split into columns depends on how
 * many there are; `closeRun` places them when the run ends.
 */
#include "face/panels/MidiCommandText.h"

#include "face/text/FaceTypeface.h"
#include "resources/Palette.h"

#include <cmath>

namespace meridian::face
{
MidiCommandText::MidiCommandText (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text.trimEnd());

    std::size_t runStart = 0;
    bool inRun = false;
    for (auto line : lines)
    {
        // The cut and trim come before the line is classified, so "PC" followed by a tab and
        // nothing else loses the tab and becomes a heading.
        line = line.substring (0, maxLineLength).trimEnd();
        Entry entry;
        if (const int tab = line.indexOfChar ('\t'); tab >= 0)
        {
            if (! inRun)
                runStart = parsed.size();
            inRun = true;
            entry.kind = commandRow;
            entry.first = line.substring (0, tab).trim();
            entry.second = line.substring (tab + 1).trim();
            entry.height = rowHeight;
            parsed.push_back (std::move (entry));
            continue;
        }
        if (inRun)
            closeRun (runStart);
        inRun = false;

        if (line.isEmpty())
            entry.height = 10;
        else if (line.endsWithChar ('.'))
        {
            entry.kind = paragraph;
            entry.first = line;
            juce::AttributedString attributed;
            attributed.append (line, faceFont (13.0f).withExtraKerningFactor (0.08f), keyLilac);
            attributed.setWordWrap (juce::AttributedString::byWord);
            attributed.setLineSpacing (4.0f);
            entry.layout.createLayout (attributed, (float) columnWidth);
            entry.height = (int) std::ceil (entry.layout.getHeight()) + 2;
        }
        else
        {
            entry.kind = heading;
            entry.first = line;
            entry.height = 22;
        }
        entry.y = textHeight;
        textHeight += entry.height;
        parsed.push_back (std::move (entry));
    }
    // Text that ends in command rows has no later line to close the run.
    if (inRun)
        closeRun (runStart);
}

void MidiCommandText::closeRun (std::size_t runStart)
{
    const int count = (int) (parsed.size() - runStart);
    // Rounded up, so the left column takes the odd row: five rows give 3 per column, rows 3 and 4
    // go to x 184, and the height grows by 60.
    const int perColumn = (count + 1) / 2;
    for (int k = 0; k < count; ++k)
    {
        auto& row = parsed[runStart + (std::size_t) k];
        row.x = (k / perColumn) * (columnWidth / 2);
        row.y = textHeight + (k % perColumn) * rowHeight;
    }
    textHeight += perColumn * rowHeight;
}
} // namespace meridian::face
