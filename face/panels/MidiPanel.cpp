/*
 * Shows the MIDI inputs beside the command reference and keeps a cached copy of the input list.
 * `refresh` compares that copy with the live state and lays the panel out again only on a
 * difference; `paint` and `rowAt` work from the copy. A click switches the live input and then
 * calls `refresh`, so the drawing follows at once instead of at the next tick.
 */
#include "face/panels/MidiPanel.h"

#include "appkit/WholeFile.h"
#include "face/text/FaceText.h"
#include "resources/Palette.h"

#include <algorithm>

namespace meridian::face
{
namespace
{
// `rowAt` and `paint` share the row height and top, which keeps the clickable rows under the drawn
// ones.
constexpr int inputRowHeight = 30;
constexpr int inputTop = 34;
constexpr int flashMs = 1400;
const juce::Colour darkLight { 0xff3a2a22u };
} // namespace

MidiPanel::MidiPanel (juce::String product, juce::String commands)
    : MidiPanel (std::move (product), std::move (commands), MidiInputs::ofStandaloneHolder())
{
}

// `reference` is built from the member `commandText`, since the parameter has been moved from by
// then; the member must therefore stay declared before `reference`.
MidiPanel::MidiPanel (juce::String product, juce::String commands, std::unique_ptr<MidiInputs> inputsToUse)
    : productName (std::move (product)), commandText (std::move (commands)), reference (commandText), inputs (std::move (inputsToUse))
{
    addAndMakeVisible (copy);
    addAndMakeVisible (save);
    copy.onClick = [this] { copyCommands(); };
    save.onClick = [this] { saveCommands(); };
    // Gives the panel its first size at once, without waiting for a tick.
    refresh();
    startTimerHz (2);
}

MidiPanel::~MidiPanel() { stopTimer(); }

void MidiPanel::refresh()
{
    juce::Array<juce::MidiDeviceInfo> listed;
    juce::Array<bool> listedFlags;
    if (inputs != nullptr)
    {
        listed = inputs->available();
        // One flag per input in the same order; `paint` reads both arrays with one index.
        for (const auto& input : listed)
            listedFlags.add (inputs->isEnabled (input.identifier));
    }
    // The height test lets the first call through: with no inputs both lists equal the empty
    // initial ones, and the panel would never get a size.
    if (listed == inputList && listedFlags == enabledFlags && getHeight() >= 1)
        return;

    inputList = std::move (listed);
    enabledFlags = std::move (listedFlags);
    // The old index may now belong to another input.
    hovered = -1;

    const bool withInputs = inputs != nullptr;
    // An empty list still reserves one row for "None found", giving 74; three inputs give 3 * 30 +
    // 44 = 134.
    const int inputColumnHeight = withInputs ? std::max (1, inputList.size()) * inputRowHeight + 44 : 0;
    // The 58 leaves room for the keys under the reference: a text 200 high ends at 206, the keys
    // start at 220 and the panel ends at 258.
    const int height = std::max (inputColumnHeight, reference.height() + 58);
    const int saveX = withInputs ? 618 : 298;
    save.setBounds (saveX, height - 38, 86, 28);
    copy.setBounds (saveX - 96, height - 38, 86, 28);
    setSize (withInputs ? 720 : 400, height);
    repaint();
}

int MidiPanel::rowAt (juce::Point<int> position) const
{
    // The x range matches the highlight, 304 wide from x 8. Positions above the rows must be
    // turned away before the division, which rounds towards zero: y 20 would otherwise give (20 -
    // 34) / 30 = 0, the first row.
    if (position.x < 8 || position.x > 311 || position.y < inputTop)
        return -1;
    const int row = (position.y - inputTop) / inputRowHeight;
    return row < inputList.size() ? row : -1;
}

void MidiPanel::mouseMove (const juce::MouseEvent& event)
{
    if (const int row = rowAt (event.getPosition()); row != hovered)
    {
        hovered = row;
        repaint();
    }
}

void MidiPanel::mouseExit (const juce::MouseEvent&)
{
    if (hovered >= 0)
    {
        hovered = -1;
        repaint();
    }
}

void MidiPanel::mouseDown (const juce::MouseEvent& event)
{
    const int row = rowAt (event.getPosition());
    if (inputs == nullptr || row < 0)
        return;
    const auto identifier = inputList[row].identifier;
    // Toggles the state asked for now, not the cached flag, which may be out of date since the
    // last tick.
    inputs->setEnabled (identifier, ! inputs->isEnabled (identifier));
    refresh();
    // `refresh` clears the hover when something changed, though the mouse is still on the row. The
    // list may also have become shorter, hence the new range test.
    hovered = row < inputList.size() ? row : -1;
    repaint();
}

void MidiPanel::copyCommands()
{
    // Calling an empty std::function would throw.
    if (copyText)
        copyText (commandText);
    copy.flash ("Copied", flashMs);
}

juce::File MidiPanel::proposedFile() const
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (productName + " MIDI commands.txt");
}

void MidiPanel::saveCommands()
{
    // Held in a member because an asynchronous launch returns at once, and the chooser has to live
    // until its callback has run.
    chooser = std::make_unique<juce::FileChooser> ("Save the MIDI commands", proposedFile(), "*.txt", true);
    const int chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::warnAboutOverwriting;
    // The panel may be deleted while the dialog is open; this pointer then turns null and the
    // callback does nothing.
    juce::Component::SafePointer<MidiPanel> panel (this);
    if (launchChooser)
        launchChooser (*chooser, chooserFlags, [panel] (const juce::File& file)
        {
            if (panel == nullptr || file == juce::File())
                return;
            const bool written = quillmark::appkit::WholeFile::writeText (file, panel->commandText, "\n");
            panel->save.flash (written ? "Saved" : "Not saved", flashMs);
        });
}

void MidiPanel::paint (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    if (inputs != nullptr)
    {
        drawFaceText (g, "MIDI inputs", { 16, 4, 288, 26 }, keyLilacDim, juce::Justification::centredLeft, 13.0f);
        if (inputList.isEmpty())
            drawFaceText (g, "None found", { 16, inputTop, 296, 30 }, keyLilac, juce::Justification::centredLeft, 15.0f);
        for (int i = 0; i < inputList.size(); ++i)
        {
            const int y = inputTop + inputRowHeight * i;
            const bool enabled = enabledFlags[i];
            if (i == hovered)
            {
                g.setColour (violet.withAlpha (0.14f));
                g.fillRoundedRectangle (juce::Rectangle<float> (8.0f, (float) y, 304.0f, 30.0f), 5.0f);
            }
            g.setColour (enabled ? orange : darkLight);
            g.fillRoundedRectangle (juce::Rectangle<float> (18.0f, (float) y + 12.0f, 12.0f, 6.0f), 2.0f);
            drawFaceText (g, inputList[i].name, { 40, y, 264, 30 }, enabled ? ink : keyLilac, juce::Justification::centredLeft, 15.0f);
        }
        g.setColour (violet.withAlpha (0.28f));
        g.fillRect (320, 10, 1, getHeight() - 20);
    }

    // Leaves 16 pixels on the right in both layouts: 336 + 368 = 704 of 720, and 16 + 368 = 384 of
    // 400.
    const int columnX = inputs != nullptr ? 336 : 16;
    constexpr int columnY = 6;
    for (const auto& entry : reference.entries())
    {
        const juce::Rectangle<int> area (columnX + entry.x, columnY + entry.y, MidiCommandText::columnWidth, entry.height);
        // Skips the text drawing for entries outside the region being repainted.
        if (! area.intersects (clip))
            continue;
        switch (entry.kind)
        {
            case MidiCommandText::heading:
                drawFaceText (g, entry.first, area, keyLilacDim, juce::Justification::centredLeft, 13.0f);
                break;
            case MidiCommandText::paragraph:
                entry.layout.draw (g, area.toFloat());
                break;
            case MidiCommandText::commandRow:
                // 44 and 140 add up to 184, half the column, so the left row's text stays clear of
                // the right one.
                drawFaceText (g, entry.first, area.withWidth (44), keyLilac, juce::Justification::centredLeft, 13.0f);
                drawFaceText (g, entry.second, { area.getX() + 44, area.getY(), 140, entry.height }, ink,
                              juce::Justification::centredLeft, 13.0f);
                break;
            case MidiCommandText::gap:
                break;
        }
    }
}
} // namespace meridian::face
