#pragma once

#include "face/panels/ColumnTrace.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <complex>

namespace meridian::dsp
{
class SpectrumFeed;
}

namespace meridian::face
{
/** Where and at what rate a spectrum curve is drawn: 20 Hz to 20 kHz across, 0 dB at the top
    to -90 dB at the bottom. */
struct SpectrumFrame
{
    static constexpr float lowHz = 20.0f, highHz = 20000.0f;
    static constexpr float topDb = 0.0f, bottomDb = -90.0f;
    juce::Rectangle<float> area;
    double sampleRate = 48000.0;
};

/** One curve of the monitor's Spectrum view: a 2048-point Hann-windowed FFT of the latest
    snapshot its feed hands over, in dB, smoothed frame to frame with a falling peak hold,
    drawn with a tilt of 4.5 dB per octave about 1 kHz. Without frames the peaks fall 0.8 dB
    per update, and from the sixteenth idle update the levels sink to -200 dB as well.
    Message thread; update allocates nothing. */
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int binCount = fftSize / 2 + 1;
    static constexpr int inputCapacity = 16384;
    static constexpr float decay = 0.8f;
    static constexpr float smoothing = 0.25f;
    static constexpr float floorDb = -200.0f;
    static constexpr float tiltDbPerOctave = 4.5f;

    SpectrumAnalyser();

    /** Takes the feed's snapshot when it is ready (clearing its flag) and analyses it when it
        holds 2048 samples; otherwise idles. */
    void update (dsp::SpectrumFeed& feed) noexcept;
    /** Runs the first 2048 samples of the input through the window and the FFT. */
    void analyse() noexcept;
    /** The input the next analyse reads (16384 floats). */
    float* input() noexcept { return inputSamples.data(); }

    /** Draws the curve through scratch, whose points it replaces. */
    void drawCurve (juce::Graphics& g, const SpectrumFrame& frame, juce::Colour colour, float thickness, ColumnTrace& scratch) const;
    /** The curve's points, from 257 to 901 of them. */
    void curve (const SpectrumFrame& frame, ColumnTrace& into) const;

    [[nodiscard]] float levelDb (int bin) const noexcept { return level[static_cast<std::size_t> (bin)]; }
    [[nodiscard]] float peakDb (int bin) const noexcept { return peak[static_cast<std::size_t> (bin)]; }
    [[nodiscard]] int idleUpdates() const noexcept { return idleCount; }

private:
    void idle() noexcept;
    void relax() noexcept;
    float peakAcross (int from, int to) const noexcept;
    float peakAt (double fractionalBin) const noexcept;

    std::array<float, fftSize> window {};
    std::array<float, inputCapacity> inputSamples {};
    std::array<std::complex<float>, fftSize> work {};
    std::array<float, binCount> level {}, peak {};
    int idleCount = 0;
};
} // namespace meridian::face
