/*
 * Checks a grid of audio inputs from outside: its size and cell positions, which cell a click
 * reaches, and the colours it paints. The list keeps no input state of its own here; it asks hooks
 * for picks, tags and levels and reports clicks through them, and ListState stands behind those
 * hooks. Positions are taken from cellBounds, so the click and paint tests hold wherever the grid
 * is placed.
 */
#include "appkit/InputList.h"
#include "resources/Palette.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using quillmark::appkit::InputList;
using quillmark::appkit::InputListStyle;

namespace
{
/** Hooks over plain state: picked inputs, tags and levels the test sets. */
struct ListState
{
    std::vector<int> picked;
    // Tags and levels have 64 entries, the most cells the list lays out, and the hooks index them
    // unchecked, so a channel must stay below 64.
    std::vector<juce::String> tags = std::vector<juce::String> (64);
    std::vector<float> levels = std::vector<float> (64, 0.0f);
    std::vector<std::pair<int, bool>> clicks;

    // The hooks capture `this`, so the state must outlive the list and must not be moved; changes
    // made to it later are seen at the next call.
    InputList::Hooks hooks()
    {
        InputList::Hooks h;
        h.picked = [this] (int ch) { return std::find (picked.begin(), picked.end(), ch) != picked.end(); };
        h.tag = [this] (int ch) { return tags[static_cast<std::size_t> (ch)]; };
        h.level = [this] (int ch) { return levels[static_cast<std::size_t> (ch)]; };
        h.click = [this] (int ch, juce::ModifierKeys mods) { clicks.emplace_back (ch, mods.isShiftDown()); };
        return h;
    }
};

// Allows a small colour distance, so that blending at edges does not fail a pixel check.
bool near (juce::Colour a, juce::Colour b) { return meridian::test::colourDistance (a, b) <= 24; }
} // namespace

TEST (InputList, LaysOutAtMostEightRowsAColumnAndBalancesTheColumns)
{
    struct Case
    {
        int count, columns, rows, width, height;
    };
    // Width is 156 a column plus 20, height 28 a row plus 48. Nine inputs need two columns, and
    // sharing them out gives five rows: 2 * 156 + 20 = 332 and 5 * 28 + 48 = 188. No inputs are
    // laid out as one, and 100 as 64.
    const Case cases[] { { 1, 1, 1, 176, 76 }, { 2, 1, 2, 176, 104 }, { 8, 1, 8, 176, 272 }, { 9, 2, 5, 332, 188 },
                         { 20, 3, 7, 488, 244 }, { 64, 8, 8, 1268, 272 }, { 0, 1, 1, 176, 76 }, { 100, 8, 8, 1268, 272 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.count);
        ListState state;
        // With an empty title the grid alone decides the width.
        InputList list ("", c.count, InputListStyle(), state.hooks());
        EXPECT_EQ (list.columnCount(), c.columns);
        EXPECT_EQ (list.rowCount(), c.rows);
        EXPECT_EQ (list.getWidth(), c.width);
        EXPECT_EQ (list.getHeight(), c.height);
        EXPECT_EQ (list.leftMargin(), 10);
    }

    ListState state;
    InputList twenty ("", 20, InputListStyle(), state.hooks());
    // The distance from the left margin divided by the cell width gives a cell's column, so this
    // counts how many cells land in each.
    std::vector<int> perColumn (3, 0);
    for (int ch = 0; ch < 20; ++ch)
        ++perColumn[static_cast<std::size_t> ((twenty.cellBounds (ch).getX() - twenty.leftMargin()) / InputList::cellWidth)];
    EXPECT_EQ (perColumn, (std::vector<int> { 7, 7, 6 }));
    // Cells run down the columns: with seven rows, input index 14 is the first of column 2, just
    // under the 38 pixel title.
    EXPECT_EQ (twenty.cellBounds (14).getTopLeft(), juce::Point<int> (10 + 2 * 156, 38));
}

TEST (InputList, ALongTitleWidensTheListAndCentresTheGrid)
{
    ListState state;
    InputListStyle style;
    // A fixed 10 pixels a character keeps the expected width independent of the installed fonts.
    style.textWidth = [] (const juce::String& text, const juce::Font&) { return static_cast<float> (text.length() * 10); };
    InputList list ("A very long interface name here", 2, style, state.hooks());
    // The title has 31 characters, and 18 pixels are kept free on either side of it.
    EXPECT_EQ (list.getWidth(), 31 * 10 + 36);
    EXPECT_EQ (list.leftMargin(), (346 - 156) / 2);
}

TEST (InputList, AClickReachesTheCellUnderThePointerWithItsModifiers)
{
    ListState state;
    InputList list ("Box", 20, InputListStyle(), state.hooks());
    const auto cell = list.cellBounds (8); // column 1, row 1
    list.mouseDown (meridian::test::mouseAt (list, cell.getTopLeft().toFloat()));
    // One pixel to the left belongs to column 0 of the same row, so input 1 is hit.
    list.mouseDown (meridian::test::mouseAt (list, cell.getTopLeft().toFloat() + juce::Point<float> (-1.0f, 0.0f)));
    // A cell's right edge already belongs to the next column: column 2, row 1 is 2 * 7 + 1 = 15.
    // This is the one click with shift held.
    list.mouseDown (meridian::test::mouseAt (list, { static_cast<float> (cell.getRight()), static_cast<float> (cell.getY()) },
                                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)));
    list.mouseDown (meridian::test::mouseAt (list, { 2.0f, 2.0f })); // the title
    // Cell 19 ends at y = 206, so 28 further is 234, just below the seventh and last row; like the
    // title, it must report nothing.
    list.mouseDown (meridian::test::mouseAt (list, list.cellBounds (19).getBottomRight().toFloat() + juce::Point<float> (-1.0f, 28.0f)));
    EXPECT_EQ (state.clicks, (std::vector<std::pair<int, bool>> { { 8, false }, { 1, false }, { 15, true } }));
}

TEST (InputList, PaintsPickedCellsTagsAndMetersInThePanelColours)
{
    ListState state;
    state.picked = { 2, 3 };
    state.tags[2] = "L";
    state.tags[3] = "R";
    state.levels[0] = 1.0f;                             // hot, full
    // The meter is linear in decibels: -30 dB fills half, so full scale is 0 dB and the floor lies
    // at -60 dB.
    state.levels[2] = std::pow (10.0f, -30.0f / 20.0f); // half the meter
    state.levels[3] = std::pow (10.0f, -70.0f / 20.0f); // below the floor
    InputListStyle style;
    InputList list ("Scarlett 18i20 USB", 6, style, state.hooks());
    const auto image = meridian::test::paintComponent (list);
    meridian::test::shotIfAsked (image, "input-list");

    EXPECT_TRUE (near (image.getPixelAt (2, 2), style.background));
    // The title may widen the list and shift the grid, so the cells are asked for their place
    // instead of assuming a margin.
    const auto cell0 = list.cellBounds (0), cell2 = list.cellBounds (2), cell3 = list.cellBounds (3);
    const auto meterY = [] (juce::Rectangle<int> cell) { return cell.getY() + 14; };
    // Input 1: a full hot bar.
    EXPECT_TRUE (near (image.getPixelAt (cell0.getX() + 58 + 80, meterY (cell0)), style.meterHot));
    // Input 3: picked, outlined, half a violet bar on the shorter tagged meter.
    EXPECT_TRUE (near (image.getPixelAt (cell2.getX() + 2, cell2.getCentreY()), style.picked));
    EXPECT_TRUE (near (image.getPixelAt (cell2.getX() + 60, cell2.getY() + 5), style.pickedFill));
    // A tag takes 18 pixels and a gap of 6 from the 86 pixel meter, leaving 62. Half is 31, so the
    // samples 4 pixels to either side of it must differ in colour.
    const int taggedMeter = 86 - 18 - 6;
    EXPECT_TRUE (near (image.getPixelAt (cell2.getX() + 58 + taggedMeter / 2 - 4, meterY (cell2)), style.meter));
    EXPECT_TRUE (near (image.getPixelAt (cell2.getX() + 58 + taggedMeter / 2 + 4, meterY (cell2)), style.meterBack));
    EXPECT_GT (meridian::test::inkCount (image, style.pickedFill, 60, { cell2.getX() + 58 + 86 - 18, cell2.getY(), 18, 28 }), 4)
        << "the tag";
    // Input 4: below the floor only the back of the meter shows.
    EXPECT_TRUE (near (image.getPixelAt (cell3.getX() + 58 + 3, meterY (cell3)), style.meterBack));
    // Unpicked cells have no outline; every label has ink.
    EXPECT_TRUE (near (image.getPixelAt (cell0.getX() + 2, cell0.getCentreY()), style.background));
    for (int ch = 0; ch < 6; ++ch)
        EXPECT_GT (meridian::test::inkCount (image, style.background, 60, { list.cellBounds (ch).getX() + 10, list.cellBounds (ch).getY(), 44, 28 }), 10)
            << "label of input " << ch + 1;
    // The strip above the grid, inset by the title's 18 pixel margins.
    EXPECT_GT (meridian::test::inkCount (image, style.background, 40, { 18, 0, list.getWidth() - 36, 38 }), 20) << "the title";
}
