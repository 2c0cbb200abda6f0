#pragma once

#include "face/panels/SpectrumAnalyser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace meridian
{
class AmpProcessor;
}

namespace meridian::face
{
/** The cockpit's small scope over the amp stage's taps: dry (the captures' input) and wet
    (their output), channel 0, drawn as spectra, a 3 s level history, the waveform, its
    envelope or wet against dry; view 0 hides it. Reads the taps on the message thread without
    locks: the shape rings under their sequence counter (a frame still torn after a few tries
    is drawn), the 640-bin overview as the chain sizes it, spread over the width; it hands the
    spectrum snapshots back but never writes a tap's settings. A null processor draws nothing. */
class Monitor : public juce::Component,
                public juce::Timer
{
public:
    enum View
    {
        none = 0,
        spectrum,
        wave,
        shape,
        envelope,
        transfer
    };
    static constexpr int shapeSize = 2048;
    static constexpr int overviewColumns = 640;
    static constexpr int envelopeColumns = 128;

    explicit Monitor (AmpProcessor* processorToRead);
    ~Monitor() override;

    /** Shows the view (hidden for 0), runs the timer at 30 Hz for Spectrum, 60 Hz otherwise;
        each tick repaints only when what the view draws has changed since the last one. */
    void setView (int newView);
    [[nodiscard]] int view() const noexcept { return shown; }

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    bool fades = false;                     // the Shape view fades out in silence
    juce::Rectangle<float> drawingArea;     // local bounds when empty
    std::function<double()> clock;          // milliseconds; the framework's hi-res counter by default

    [[nodiscard]] float fadeLevel() const noexcept { return fade; }
    [[nodiscard]] float dryPeak() const noexcept { return peakOfDry; }
    [[nodiscard]] const SpectrumAnalyser& dryAnalyser() const noexcept { return dry; }
    [[nodiscard]] const SpectrumAnalyser& wetAnalyser() const noexcept { return wet; }
    /** The last shape copies, oldest first, wet level-matched to dry. */
    [[nodiscard]] const std::array<float, shapeSize>& dryCopy() const noexcept { return dryShape; }
    [[nodiscard]] const std::array<float, shapeSize>& wetCopy() const noexcept { return wetShape; }

private:
    juce::Rectangle<float> area() const noexcept;
    bool readShapeTap() noexcept;
    bool readOverview() noexcept;
    void paintSpectrum (juce::Graphics& g, juce::Rectangle<float> r);
    void paintWave (juce::Graphics& g, juce::Rectangle<float> r);
    void paintShape (juce::Graphics& g, juce::Rectangle<float> r);
    void paintEnvelope (juce::Graphics& g, juce::Rectangle<float> r);
    void paintTransfer (juce::Graphics& g, juce::Rectangle<float> r) const;
    void stepFade() noexcept;
    std::uint64_t drawnFingerprint() noexcept;

    AmpProcessor* processor = nullptr;
    int shown = none;
    SpectrumAnalyser dry, wet;
    std::array<float, shapeSize> dryShape {}, wetShape {};
    std::array<std::array<float, 4>, overviewColumns> overview {}; // dry min, dry max, wet min, wet max
    float fade = 1.0f;
    double quietSince = -1.0;
    float peakOfDry = 0.0f;
    double lastTick = 0.0;
    ColumnTrace scratch;
    std::uint64_t lastDrawn = 0;
    bool drawnKnown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Monitor)
};

/** The layout export's record of a trace: "colour" as "#rrggbbaa", "width" and "tap". */
juce::var monitorTraceStyle (juce::uint32 argb, const juce::String& tap, float width);
} // namespace meridian::face
