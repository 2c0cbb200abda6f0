#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>

namespace meridian::test
{
/** Paints a component (and its children) into a fresh ARGB image with the software renderer,
    scaled by scale, over a background colour. */
juce::Image paintComponent (juce::Component& component, float scale = 1.0f,
                            juce::Colour background = juce::Colours::transparentBlack);

/** The columns (and rows) holding any pixel whose alpha, or distance from background, exceeds threshold. */
struct InkSpan
{
    int first = -1;
    int last = -1;
    bool empty() const { return first < 0; }
};
InkSpan inkColumns (const juce::Image& image, juce::Colour background = juce::Colours::transparentBlack,
                    int threshold = 40, juce::Rectangle<int> area = {});
InkSpan inkRows (const juce::Image& image, juce::Colour background = juce::Colours::transparentBlack,
                 int threshold = 40, juce::Rectangle<int> area = {});
/** Pixels of area (whole image when empty) differing from background by more than threshold. */
int inkCount (const juce::Image& image, juce::Colour background = juce::Colours::transparentBlack,
              int threshold = 40, juce::Rectangle<int> area = {});

/** The largest per-channel difference of two colours, alpha included. */
int colourDistance (juce::Colour a, juce::Colour b);

/** A mouse event at a local position of the component, with modifiers and a click count. */
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                          juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                          int clicks = 1);

/** A millisecond clock that tests move by hand; components take it as std::function<uint32_t()>. */
class ManualClock
{
public:
    uint32_t now() const { return nowMs; }
    void advance (uint32_t ms) { nowMs += ms; }
    std::function<uint32_t()> source() { return [this] { return nowMs; }; }

private:
    uint32_t nowMs = 1000;
};

/** Saves a picture a person can look at (PNG), returning false when it cannot be written. */
bool savePng (const juce::Image& image, const juce::File& file);

/** Saves image as <name>.png into the folder VESPER_FACE_SHOTS names, when it is set. */
void shotIfAsked (const juce::Image& image, const juce::String& name);
} // namespace meridian::test
