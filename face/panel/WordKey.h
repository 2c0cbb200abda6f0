#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face::panel
{
/** A flat word in a thin rounded frame: lights on hover, can be shown lit, and can flash a
    short confirmation in place of its word until its timer fires. Disabled, it takes no clicks. */
class WordKey : public juce::Component, private juce::Timer
{
public:
    explicit WordKey (const juce::String& caption);

    /** Shows text instead of the word for about durationMs. */
    void flash (const juce::String& text, int durationMs);

    std::function<void()> onClick;
    juce::String word;
    juce::String flashText;
    bool lit = false;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& event) override;
    void enablementChanged() override;

    /** The timer's work, reachable by tests without waiting. */
    void endFlash();

    /** Whether hover is drawn; tests may force it, the mouse is asked otherwise. */
    std::function<bool()> isHovered;

private:
    void timerCallback() override { endFlash(); }
    bool hovered() const;
};
} // namespace meridian::face::panel
