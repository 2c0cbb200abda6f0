/*
 * Shows the library's files in columns under section titles and keeps that view in step with the
 * channels model. refresh() compares the model with the cached names, factory count and selection;
 * when the list differs, rebuild() regroups the rows, measures the columns and sizes the whole
 * panel. Lists has no rows of its own: it paints and hit-tests from the panel's sections and names
 * together with the column widths that rebuild() gives it. Picks and keys leave through callbacks,
 * and the result comes back by the next refresh().
 */
#include "face/panels/CabPanel.h"

#include "cabinets/IrFileNames.h"
#include "face/text/FaceText.h"
#include "face/text/FaceTypeface.h"
#include "processor/channels/Channels.h"
#include "resources/Palette.h"

#include <algorithm>
#include <cmath>

namespace meridian::face
{
namespace
{
constexpr int rowHeight = 28;
constexpr int listTop = 34;
constexpr int sectionGap = 24;
constexpr int keyWidth = 92;
constexpr int keyHeight = 28;
constexpr int scrollBarThickness = 8;
const juce::Colour markerIdle { 0xff3a2a22u };
} // namespace

// ---- Lists ----

int CabPanel::Lists::columnsOf (int section) const
{
    // Rounds up, and gives an empty section one column so that its title has room: with 14 rows
    // per column, 15 rows take 2 columns and 0 rows take 1.
    const auto& s = owner.sections[static_cast<std::size_t> (section)];
    return std::max ((s.rowCount + rowsPerColumn - 1) / rowsPerColumn, 1);
}

int CabPanel::Lists::sectionX (int section) const
{
    // Adds up the full width of the sections to the left, so columnWidths must already hold an
    // entry for each of them.
    int x = 0;
    for (int j = 0; j < section; ++j)
        x += columnsOf (j) * columnWidths[static_cast<std::size_t> (j)] + sectionGap;
    return x;
}

int CabPanel::Lists::sectionOf (int row) const
{
    const auto& all = owner.sections;
    // An empty section never ends past a row, so it is passed over: with an empty first section,
    // row 0 lands in the next one.
    for (std::size_t j = 0; j < all.size(); ++j)
        if (all[j].firstRow + all[j].rowCount > row)
            return static_cast<int> (j);
    return static_cast<int> (all.size()) - 1;
}

juce::Rectangle<int> CabPanel::Lists::cellOf (int row) const
{
    const int j = sectionOf (row);
    // Rows run down a column before moving right: with 14 rows per column, the section's row 16
    // sits in its second column, third cell, at y 34 + 2 * 28 = 90.
    const int k = row - owner.sections[static_cast<std::size_t> (j)].firstRow;
    const int w = columnWidths[static_cast<std::size_t> (j)];
    return { sectionX (j) + (k / rowsPerColumn) * w, listTop + (k % rowsPerColumn) * rowHeight, w, rowHeight };
}

int CabPanel::Lists::rowAt (juce::Point<int> point) const
{
    // cellOf() indexes columnWidths by section, so nothing can be hit until both lists have the
    // same length.
    if (owner.sections.empty() || columnWidths.size() != owner.sections.size())
        return -1;
    for (int row = 0; row < owner.names.size(); ++row)
    {
        const auto cell = cellOf (row);
        // The last 8 pixels of a cell belong to no row, which matches the hover plate drawn in
        // paint().
        if (cell.withWidth (std::max (cell.getWidth() - 8, 0)).contains (point))
            return row;
    }
    return -1;
}

void CabPanel::Lists::paint (juce::Graphics& g)
{
    if (owner.sections.empty() || columnWidths.size() != owner.sections.size())
        return;
    const auto dim = keyLilacDim;
    const auto normal = keyLilac;
    const auto bright = keyInk;
    const int last = static_cast<int> (owner.sections.size()) - 1;

    for (int j = 0; j <= last; ++j)
        drawFaceText (g, owner.sections[static_cast<std::size_t> (j)].title,
                      { sectionX (j) + 8, 4, columnWidths[static_cast<std::size_t> (j)] - 16, 26 }, dim,
                      juce::Justification::centredLeft, 13.0f);

    const int lastX = sectionX (last);
    const int lastW = columnWidths[static_cast<std::size_t> (last)];
    g.setColour (violet.withAlpha (0.28f));
    // The rule stands halfway across the 24-pixel gap before the last section, the player's own.
    g.fillRect (lastX - 12, 2, 1, getHeight() - 4);

    // No rows beyond the factory ones means the last section is empty, so the hint takes its first
    // two row places.
    if (owner.names.size() == owner.factoryCount)
    {
        drawFaceText (g, "Drop IR files here", { lastX + 8, listTop, lastW - 16, rowHeight }, normal, juce::Justification::centredLeft, 13.0f);
        drawFaceText (g, "or press Add", { lastX + 8, listTop + rowHeight, lastW - 16, rowHeight }, normal, juce::Justification::centredLeft, 13.0f);
    }

    const auto clip = g.getClipBounds();
    for (int row = 0; row < owner.names.size(); ++row)
    {
        const auto cell = cellOf (row);
        // Names outside the clip are skipped, so a partial repaint does not pay for the text of
        // the whole list.
        if (! clip.intersects (cell))
            continue;
        const int x = cell.getX(), y = cell.getY(), w = cell.getWidth();
        if (row == hovered)
        {
            g.setColour (violet.withAlpha (0.14f));
            g.fillRoundedRectangle (juce::Rectangle<int> (x, y, w - 8, rowHeight).toFloat(), 5.0f);
        }
        const bool isSelected = row == owner.selected;
        g.setColour (isSelected ? orange : markerIdle);
        g.fillRoundedRectangle (juce::Rectangle<int> (x + 10, y + 11, 12, 6).toFloat(), 2.0f);
        drawFaceText (g, owner.displayNameOf (row), { x + 32, y, std::max (w - 46, 0), rowHeight },
                      isSelected ? bright : normal, juce::Justification::centredLeft, 15.0f);
    }
}

void CabPanel::Lists::mouseMove (const juce::MouseEvent& event)
{
    const int row = rowAt (event.getPosition());
    // Moving within one row changes nothing on screen, so no repaint is asked for.
    if (row == hovered)
        return;
    hovered = row;
    setMouseCursor (row >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void CabPanel::Lists::mouseExit (const juce::MouseEvent&)
{
    if (hovered < 0)
        return;
    hovered = -1;
    repaint();
}

void CabPanel::Lists::mouseDown (const juce::MouseEvent& event)
{
    const int row = rowAt (event.getPosition());
    if (row >= 0 && owner.onPick)
    {
        owner.onPick (row);
        // Shows the new selection at once instead of up to a quarter of a second later, at the
        // next poll.
        owner.refresh();
    }
}

// ---- CabPanel ----

CabPanel::CabPanel (channels::Channels& channelsModel, juce::Point<int> maximumSize)
    : channels (channelsModel), maximum (maximumSize)
{
    // The list is a member of this panel, so the viewport is told not to delete it.
    view.setViewedComponent (&listView, false);
    view.setScrollBarsShown (false, true);
    view.setScrollBarThickness (scrollBarThickness);
    view.getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId, violet.withAlpha (0.6f));
    addAndMakeVisible (view);

    // The callbacks are looked up at the click, so they may be set after construction, and an
    // unset one does nothing.
    const auto call = [] (const std::function<void()>& f)
    {
        if (f)
            f();
    };
    add.onClick = [this, call] { call (onAdd); };
    save.onClick = [this, call] { call (onSave); };
    rename.onClick = [this, call] { call (onRename); };
    remove.onClick = [this, call] { call (onRemove); };
    ok.onClick = [this, call] { call (onDone); };
    bypass.onClick = [this, call]
    {
        call (onBypass);
        refresh();
    };
    for (auto* key : { &add, &bypass, &save, &rename, &remove, &ok })
        addAndMakeVisible (*key);

    // Has to come before the scroll below, because the cells have no place until the first layout.
    refresh();
    if (selected >= 0)
    {
        const auto cell = listView.cellOf (selected);
        // Puts the selected column at the right edge of the view, or stays at the start when the
        // column already fits there.
        view.setViewPosition (std::max (cell.getRight() - view.getMaximumVisibleWidth(), 0), 0);
    }
    startTimerHz (4);
}

CabPanel::~CabPanel()
{
    stopTimer();
    view.setViewedComponent (nullptr, false);
}

int CabPanel::columnWidthFor (float width)
{
    // The steps join without a jump: 127 gives 176, 128 also gives 176, 200 gives 248, and 272
    // gives 320. Wider names get no more than 320.
    const int d = juce::roundToInt (std::ceil (width));
    if (d < 128)
        return 176;
    if (d < 272)
        return d + 48;
    return 320;
}

float CabPanel::nameWidth (const juce::String& name)
{
    return textBounds (faceFont (15.0f).withExtraKerningFactor (0.08f), name).getWidth();
}

juce::String CabPanel::displayNameOf (int row) const
{
    return irDisplayName (names.getReference (row));
}

void CabPanel::refresh()
{
    const int current = channels.userIrIndex();
    const auto& files = channels.irLibrary.files();
    const int n = files.size();

    // A height of 0 means no layout has been made yet, which forces the first one even for an
    // empty library.
    bool changed = names.size() != n || channels.irLibrary.factoryCount() != factoryCount || getHeight() == 0;
    for (int i = 0; ! changed && i < n; ++i)
        changed = names.getReference (i) != files.getReference (i);

    // Handled before the early return below, since bypass can change while list and selection stay
    // the same.
    const bool bypassedNow = ! channels.cabinetOn();
    if (bypassedNow != bypassed || changed)
    {
        bypassed = bypassedNow;
        if (bypass.lit != bypassed)
        {
            bypass.lit = bypassed;
            bypass.repaint();
        }
        listView.setAlpha (bypassed ? 0.4f : 1.0f);
    }

    if (! changed && current == selected)
        return;

    // rebuild() works from these copies, so they are taken before it runs.
    names = files;
    factoryCount = channels.irLibrary.factoryCount();
    selected = current;
    save.setEnabled (selected >= 0);
    // Only rows after the factory ones can be renamed or removed; saving needs just a selection.
    rename.setEnabled (selected >= 0 && selected >= factoryCount);
    remove.setEnabled (selected >= 0 && selected >= factoryCount);

    if (changed)
        rebuild();
    listView.repaint();
}

void CabPanel::rebuild()
{
    const int n = names.size();
    const int factoryRows = std::min (factoryCount, n);
    sections.clear();
    for (int i = 0; i < factoryRows; ++i)
    {
        auto title = channels.irLibrary.group (i);
        if (title.isEmpty())
            title = "Factory";
        // Only neighbouring rows share a section, so a title that returns after another one opens
        // a new section.
        if (sections.empty() || sections.back().title != title)
            sections.push_back ({ title, i, 0 });
        ++sections.back().rowCount;
    }
    if (sections.empty())
        sections.push_back ({ "Factory", 0, 0 });
    // Added even when empty, so the last section is the player's own and the hint has a place.
    sections.push_back ({ "Yours", factoryRows, n - factoryRows });

    // The 108 is what surrounds the rows: 10 above the view, 34 for titles, 12 for the scroll bar
    // and 52 for the keys. A maximum height of 500 gives 392 / 28 = 14 rows; a low maximum still
    // gives 6.
    listView.rowsPerColumn = std::max ((maximum.y - 108) / rowHeight, 6);
    // The old row number may now point at another file.
    listView.hovered = -1;

    listView.columnWidths.clear();
    // Starting at 2 keeps room for the two hint lines when every section is shorter.
    int largest = 2;
    for (const auto& s : sections)
    {
        float widest = 0.0f;
        for (int row = s.firstRow; row < s.firstRow + s.rowCount; ++row)
            widest = std::max (widest, nameWidth (displayNameOf (row)));
        listView.columnWidths.push_back (columnWidthFor (widest));
        largest = std::max (largest, s.rowCount);
    }

    const int last = static_cast<int> (sections.size()) - 1;
    const int listWidth = listView.sectionX (last) + listView.columnsOf (last) * listView.columnWidths.back();
    const int listHeight = std::min (largest, listView.rowsPerColumn) * rowHeight + listTop;
    listView.setSize (listWidth, listHeight);

    const int widest = maximum.x < 653 ? 620 : maximum.x - 32;
    // At least 620, the width at which the six keys still fit, with 10 pixels between Bypass and
    // Save.
    const int viewWidth = std::max (std::min (widest, listWidth), 620);
    // Room for the scroll bar is added only when the list is wider than the view may become.
    const int barRoom = widest < listWidth ? scrollBarThickness + 4 : 0;
    view.setBounds (16, 10, viewWidth, listHeight + barRoom);

    const int keyY = view.getBottom() + 14;
    add.setBounds (16, keyY, keyWidth, keyHeight);
    bypass.setBounds (add.getRight() + 10, keyY, keyWidth, keyHeight);
    // The view starts at 16, so this lines up the right edge of OK with that of the view. The keys
    // to its left are placed from it in turn.
    ok.setBounds (viewWidth - 76, keyY, keyWidth, keyHeight);
    remove.setBounds (ok.getX() - 120, keyY, keyWidth, keyHeight);
    rename.setBounds (remove.getX() - 102, keyY, keyWidth, keyHeight);
    save.setBounds (rename.getX() - 102, keyY, keyWidth, keyHeight);

    setSize (viewWidth + 32, view.getBottom() + 52);
}
} // namespace meridian::face
