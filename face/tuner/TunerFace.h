#pragma once

#include "dsp/tuner/NeedleTracker.h"
#include "dsp/tuner/StrobeTracker.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace meridian::face
{
/** The tuner's read-out: status, reference pitch away from 440, the note and octave (or a hum
    warning), and a needle over a cents scale or, in strobe mode, three moving bands. It reads
    the trackers' published values at each paint and looks at them at 30 Hz, repainting when the
    reading changed or the strobe bands are moving; it takes no clicks. */
class TunerFace : public juce::Component, private juce::Timer
{
public:
    /** What one paint shows, worked out from the trackers and the two flags. */
    struct Reading
    {
        bool hasReading = false;
        bool humShown = false;
        bool strobeMode = false;
        int note = 0;
        juce::String letter, octave, status, referenceText, humText;
        juce::Colour statusColour, letterColour, needleColour, barColour;
        float needlePosition = 50.0f; // 0..100 across the scale

        bool operator== (const Reading&) const = default;
    };

    struct StrobeWeights
    {
        float glow = 0.0f;
        float alpha = 0.0f;
    };

    static constexpr float needleWarmsToOrangeByCents = 25.0f;
    static constexpr float inTuneCents = 2.5f;

    TunerFace (const NeedleTracker* needleTracker, const StrobeTracker* strobeTracker);
    ~TunerFace() override;

    bool isOn = true;
    bool isMuted = false;

    Reading reading() const;
    static StrobeWeights strobeWeights (const StrobeHarmonic& harmonic, int multiplier);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    void paintScale (juce::Graphics& g, const Reading& shown, juce::Rectangle<float> meter, float top, float contentHeight);
    void paintStrobeBands (juce::Graphics& g, const Reading& shown, juce::Rectangle<float> area);

    const NeedleTracker* needle;
    const StrobeTracker* strobe;
    Reading lastShown;
    bool shownOnce = false;
};
} // namespace meridian::face
