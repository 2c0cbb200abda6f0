#pragma once

#include "face/panel/WordKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace meridian::channels
{
class Channels;
}

namespace meridian::face
{
/** The cabinet list: the factory responses grouped by folder, then the player's own ("Yours"),
    in columns that scroll sideways, over the keys Add, Bypass, Save, Rename, Remove and OK.
    Reads everything from the channels model and polls it at 4 Hz; writes nothing itself: every
    change goes through the callbacks. Message thread. */
class CabPanel : public juce::Component, public juce::Timer
{
public:
    struct Section
    {
        juce::String title;
        int firstRow = 0;
        int rowCount = 0;
    };

    /** The columns of the sections, a row's cell and the row under the pointer. */
    class Lists : public juce::Component
    {
    public:
        explicit Lists (CabPanel& ownerPanel) : owner (ownerPanel) {}

        void paint (juce::Graphics& g) override;
        void mouseMove (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void mouseDown (const juce::MouseEvent& event) override;

        /** The row whose hit area holds the point, or −1. */
        int rowAt (juce::Point<int> point) const;
        /** The section a row belongs to: the first whose end passes it, else the last. */
        int sectionOf (int row) const;
        /** The top-left corner of a row's cell and its column width. */
        juce::Rectangle<int> cellOf (int row) const;
        int sectionX (int section) const;
        int columnsOf (int section) const;

        CabPanel& owner;
        int rowsPerColumn = 1;
        std::vector<int> columnWidths;
        int hovered = -1;
    };

    CabPanel (channels::Channels& channelsModel, juce::Point<int> maximumSize);
    ~CabPanel() override;

    /** Re-reads the channels model; lays out again only when the list changed. */
    void refresh();
    void timerCallback() override { refresh(); }

    /** The column width for a name that measures `width`: 176 below 128, width + 48 below 272, else 320. */
    static int columnWidthFor (float width);
    /** The width the lists give a name: one line of the face font at 15 px, kerning 0.08. */
    static float nameWidth (const juce::String& name);

    std::function<void (int)> onPick;
    std::function<void()> onAdd, onSave, onRename, onRemove, onDone, onBypass;

    const std::vector<Section>& sectionList() const noexcept { return sections; }
    int selectedRow() const noexcept { return selected; }
    int factoryRows() const noexcept { return factoryCount; }
    bool isBypassed() const noexcept { return bypassed; }
    Lists& lists() noexcept { return listView; }
    juce::Viewport& viewport() noexcept { return view; }
    panel::WordKey& addKey() noexcept { return add; }
    panel::WordKey& bypassKey() noexcept { return bypass; }
    panel::WordKey& saveKey() noexcept { return save; }
    panel::WordKey& renameKey() noexcept { return rename; }
    panel::WordKey& removeKey() noexcept { return remove; }
    panel::WordKey& okKey() noexcept { return ok; }

private:
    void rebuild();
    juce::String displayNameOf (int row) const;

    channels::Channels& channels;
    juce::Point<int> maximum;
    juce::Array<juce::File> names;
    std::vector<Section> sections;
    int factoryCount = 0;
    int selected = -1;
    Lists listView { *this };
    juce::Viewport view;
    panel::WordKey add { "Add" }, bypass { "Bypass" }, save { "Save" }, rename { "Rename" }, remove { "Remove" }, ok { "OK" };
    bool bypassed = false;
};
} // namespace meridian::face
