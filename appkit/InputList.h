#pragma once

#include "appkit/InputListStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quillmark::appkit
{
/** A grid of a device's inputs, at most eight to a column, each with its number, a level
    meter and an optional tag; picked inputs are outlined. Everything it shows comes from its
    hooks, which it asks on every paint (30 Hz); a click on a cell goes to the click hook.
    Message thread. */
class InputList : public juce::Component, private juce::Timer
{
public:
    struct Hooks
    {
        std::function<bool (int channel)> picked;
        std::function<juce::String (int channel)> tag;
        std::function<float (int channel)> level; // linear amplitude
        std::function<void (int channel, juce::ModifierKeys)> click;
    };

    static constexpr int cellWidth = 156;
    static constexpr int cellHeight = 28;
    static constexpr int gridTop = 38;
    static constexpr int maxRows = 8;

    /** `count` is clamped to 1 … 64; the list sizes itself. */
    InputList (juce::String title, int count, InputListStyle style, Hooks hooks);
    ~InputList() override;

    int channelCount() const noexcept { return numChannels; }
    const Hooks& hooks() const noexcept { return listHooks; }
    int columnCount() const noexcept { return numColumns; }
    int rowCount() const noexcept { return numRows; }
    int leftMargin() const noexcept { return margin; }
    juce::Rectangle<int> cellBounds (int channel) const;
    /** The channel whose cell holds the point, or -1. */
    int channelAt (juce::Point<int> position) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    void timerCallback() override { repaint(); }
    void paintCell (juce::Graphics& g, int channel, const juce::Font& font) const;

    juce::String title;
    int numChannels = 1;
    int numColumns = 1;
    int numRows = 1;
    int margin = 0;
    InputListStyle style;
    Hooks listHooks;
};
} // namespace quillmark::appkit
