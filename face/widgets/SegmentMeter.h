#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace meridian::face
{
/** A level meter in dB (-60 empty, +6 full), drawn as 26 rounded segments or as a column of
    glowing dots. It polls its source at 30 Hz, rises at once, falls 1.3 dB a tick, and repaints
    only when the shown level moves by more than 0.05 dB. An empty source, or a value that is not
    a number, reads as -90 dB, +infinity as +6 dB. Lets clicks through. */
class SegmentMeter : public juce::Component, public juce::Timer
{
public:
    explicit SegmentMeter (std::function<float()> levelDb);
    ~SegmentMeter() override;

    std::function<float()> level;

    int dotCount = 0; // 0 or less draws segments
    float dotSize = 0.0f;

    static constexpr int segmentCount = 26;

    float shownLevel() const noexcept { return shownDb; }
    /** Repaints the timer asked for since construction. */
    int repaintsAsked() const noexcept { return repaints; }
    /** Whether segment i (1 at the bottom … 26) is lit, and its colour when lit. */
    bool isSegmentLit (int index) const noexcept;
    static juce::Colour colourAt (float positionInColumn) noexcept;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    float fraction() const noexcept;
    void paintSegments (juce::Graphics& g) const;
    void paintDots (juce::Graphics& g);
    void prepareDots (float pixelScale);

    float shownDb = -90.0f;
    int repaints = 0;

    // Each dot with its glow, rendered once at device pixels (a blur per dot per paint costs ~0.15 ms at 2x).
    struct DotSprite
    {
        juce::Image image;
        juce::Point<int> topLeft; // device pixels
    };
    std::vector<DotSprite> dotSprites;
    struct DotKey
    {
        int count = 0;
        float size = 0.0f, pixelScale = 0.0f;
        juce::Rectangle<int> bounds;
        bool operator== (const DotKey&) const = default;
    } dotKey;
};
} // namespace meridian::face
