/*
 * Lays out a device's channels in a column-by-column grid and draws each cell from what its hooks
 * answer at that moment. The constructor fixes the channel count, grid shape, margin and size
 * once. `cellBounds` turns those into a rectangle, and painting and hit testing both go through
 * it, so a click lands on the cell that was drawn. The list stores no picks, tags or levels
 * itself, so a click is passed to its hook and followed by a repaint.
 */
#include "appkit/InputList.h"

#include <cmath>

namespace quillmark::appkit
{
namespace
{
constexpr int maxChannels = 64;
constexpr int titleInset = 18;
constexpr int labelInset = 10;
constexpr int labelWidth = 44;
constexpr int meterStart = 58;
constexpr int meterWidth = 86;
constexpr int meterHeight = 6;
constexpr int meterTop = 11;
constexpr int tagWidth = 18;
constexpr int tagGap = 6;
} // namespace

InputList::InputList (juce::String titleText, int count, InputListStyle styleToUse, Hooks hooksToUse)
    : title (std::move (titleText)),
      numChannels (juce::jlimit (1, maxChannels, count)),
      style (std::move (styleToUse)),
      listHooks (std::move (hooksToUse))
{
    // Both divisions round up, and the clamped count keeps the column number above zero. Ten
    // channels give 17 / 8 = 2 columns and 11 / 2 = 5 rows: two even columns, not eight and two.
    numColumns = (numChannels + maxRows - 1) / maxRows;
    numRows = (numChannels + numColumns - 1) / numColumns;
    const auto titleWidth = static_cast<int> (std::round (style.textWidth (title, style.font (style.fontSize)))) + 2 * titleInset;
    const int width = juce::jmax (titleWidth, numColumns * cellWidth + 20);
    // A title wider than the grid widens the list; the spare width is split so the grid stays
    // centred.
    margin = (width - numColumns * cellWidth) / 2;
    setSize (width, numRows * cellHeight + gridTop + 10);
    startTimerHz (30);
}

InputList::~InputList() = default;

juce::Rectangle<int> InputList::cellBounds (int channel) const
{
    // Channels run down a column first: with five rows, channel 7 is column 1, row 2.
    const int column = channel / numRows;
    const int row = channel % numRows;
    return { margin + column * cellWidth, gridTop + row * cellHeight, cellWidth, cellHeight };
}

int InputList::channelAt (juce::Point<int> position) const
{
    // The last column can have unused places, which belong to no channel.
    for (int channel = 0; channel < numChannels; ++channel)
        if (cellBounds (channel).contains (position))
            return channel;
    return -1;
}

void InputList::paint (juce::Graphics& g)
{
    g.fillAll (style.background);
    const auto font = style.font (style.fontSize);
    g.setColour (style.title);
    style.drawText (g, title, { titleInset, 0, juce::jmax (0, getWidth() - 2 * titleInset), juce::jmin (gridTop, getHeight()) },
                    font, juce::Justification::centredLeft);
    for (int channel = 0; channel < numChannels; ++channel)
        paintCell (g, channel, font);
}

void InputList::paintCell (juce::Graphics& g, int channel, const juce::Font& font) const
{
    const auto cell = cellBounds (channel);
    const bool isPicked = listHooks.picked && listHooks.picked (channel);
    if (isPicked)
    {
        const auto box = juce::Rectangle<int> (cell.getX() + 2, cell.getY() + 2, cellWidth - 4, cellHeight - 4).toFloat();
        g.setColour (style.pickedFill);
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (style.picked);
        g.drawRoundedRectangle (box.reduced (0.5f), 4.0f, 1.0f); // on whole pixels: a crisp line
    }
    g.setColour (isPicked ? style.picked : style.label);
    style.drawText (g, "IN " + juce::String (channel + 1), { cell.getX() + labelInset, cell.getY(), labelWidth, cellHeight },
                    font, juce::Justification::centredLeft);

    int meterLength = meterWidth;
    const auto tag = listHooks.tag ? listHooks.tag (channel) : juce::String();
    if (tag.isNotEmpty())
    {
        style.drawText (g, tag, { cell.getX() + meterStart + meterWidth - tagWidth, cell.getY(), tagWidth, cellHeight }, font,
                        juce::Justification::centredRight);
        meterLength -= tagWidth + tagGap;
    }

    const auto bar = juce::Rectangle<int> (cell.getX() + meterStart, cell.getY() + meterTop, meterLength, meterHeight).toFloat();
    g.setColour (style.meterBack);
    g.fillRoundedRectangle (bar, 3.0f);
    const float level = listHooks.level ? listHooks.level (channel) : 0.0f;
    // Zero has no logarithm, so silence gets a value far below the default floor.
    const float levelDb = level > 0.0f ? 20.0f * std::log10 (level) : -200.0f;
    if (levelDb > style.floorDb)
    {
        // Level 0.1 is -20 dB: above a floor of -60 that is 40 / 60, two thirds of the bar.
        // Anything over 0 dB fills it, and the 6 pixel minimum leaves room for both rounded ends.
        const float fraction = juce::jlimit (0.0f, 1.0f, (levelDb - style.floorDb) / (0.0f - style.floorDb));
        g.setColour (levelDb >= style.hotDb ? style.meterHot : style.meter);
        g.fillRoundedRectangle (bar.withWidth (juce::jmax (6.0f, fraction * bar.getWidth())), 3.0f);
    }
}

void InputList::mouseDown (const juce::MouseEvent& event)
{
    const int channel = channelAt (event.getPosition());
    if (channel < 0 || ! listHooks.click)
        return;
    // The hook may delete this list, so the repaint needs a pointer that turns null with it.
    juce::Component::SafePointer<InputList> self (this);
    listHooks.click (channel, event.mods);
    if (self != nullptr)
        self->repaint();
}
} // namespace quillmark::appkit
