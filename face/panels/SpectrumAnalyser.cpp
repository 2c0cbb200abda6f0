/*
 * Turns snapshots of audio into a smoothed level and a slowly falling peak per frequency bin, and
 * draws the peaks as a curve over a logarithmic frequency axis. update takes a waiting snapshot
 * and analyses it, or lets the display sink when none is usable. The levels feed the peaks, and
 * curve reads the peaks alone. Smoothing and decay are counted per call of update, so the speed of
 * the display depends on how often it is called.
 */
#include "face/panels/SpectrumAnalyser.h"

#include "dsp/chain/SpectrumFeed.h"
#include "dsp/fft/ComplexFft.h"

#include <algorithm>
#include <cmath>

namespace meridian::face
{
namespace
{
constexpr int lastBin = SpectrumAnalyser::binCount - 1;
constexpr int idleBeforeRelaxing = 15;
// A level 60 dB above the floor sinks 3 dB on the first such update and 2.85 dB on the next.
constexpr float relaxShare = 0.05f;
// A sine of amplitude 1 gives fftSize / 2 in its bin, and the Hann window halves that.
constexpr float fullScaleMagnitude = SpectrumAnalyser::fftSize / 4.0f; // a full-scale sine reads 0 dB in its bin
} // namespace

SpectrumAnalyser::SpectrumAnalyser()
{
    // A Hann window, zero at both ends, which limits how far a tone spreads into neighbouring
    // bins.
    for (int i = 0; i < fftSize; ++i)
        window[static_cast<std::size_t> (i)] = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (fftSize - 1)));
    level.fill (floorDb);
    peak.fill (floorDb);
}

void SpectrumAnalyser::update (dsp::SpectrumFeed& feed) noexcept
{
    if (feed.ready.load (std::memory_order_acquire))
    {
        const int count = std::clamp (feed.snapshotSize.load (std::memory_order_relaxed), 0, inputCapacity);
        const int exponent = feed.snapshotExponent.load (std::memory_order_relaxed);
        std::copy_n (feed.snapshot.begin(), count, inputSamples.begin());
        // Hands the snapshot back, so it must come after the copy; an unusable snapshot is
        // returned as well.
        feed.ready.store (false, std::memory_order_release);
        // A snapshot of another size or with too few samples counts as no data, since analyse
        // reads fftSize samples.
        if (exponent == fftOrder && count >= fftSize)
        {
            analyse();
            return;
        }
    }
    idle();
}

// For the first 15 calls without data the levels hold and the peaks fall; from the 16th on the
// levels sink too. The counter stops at 16, so it cannot overflow.
void SpectrumAnalyser::idle() noexcept
{
    if (idleCount > idleBeforeRelaxing)
    {
        relax();
        return;
    }
    const bool relaxNow = idleCount == idleBeforeRelaxing;
    ++idleCount;
    if (relaxNow)
        relax();
    else
        for (auto& p : peak)
            p = std::max (p - decay, floorDb);
}

void SpectrumAnalyser::relax() noexcept
{
    for (std::size_t k = 0; k < level.size(); ++k)
    {
        level[k] += (floorDb - level[k]) * relaxShare;
        peak[k] = std::max (peak[k] - decay, floorDb);
    }
}

void SpectrumAnalyser::analyse() noexcept
{
    idleCount = 0;
    for (std::size_t i = 0; i < work.size(); ++i)
        work[i] = { inputSamples[i] * window[i], 0.0f };
    dsp::complexFft (work.data(), fftSize, false);
    for (int k = 0; k <= lastBin; ++k)
    {
        const auto& z = work[static_cast<std::size_t> (k)];
        const float magnitude = (k == 0 || k == lastBin ? std::abs (z.real()) : std::abs (z)) / fullScaleMagnitude;
        // Silence and non-finite results become the floor. A NaN let through would stay in the
        // smoothed level for good.
        const float db = magnitude > 0.0f && std::isfinite (magnitude) ? std::max (20.0f * std::log10 (magnitude), floorDb) : floorDb;
        auto& l = level[static_cast<std::size_t> (k)];
        l += (db - l) * smoothing;
        auto& p = peak[static_cast<std::size_t> (k)];
        // The peak jumps up with the level but falls by at most decay per update.
        p = std::max (l, p - decay);
    }
}

float SpectrumAnalyser::peakAcross (int from, int to) const noexcept
{
    float largest = floorDb;
    for (int k = from; k <= to; ++k)
        largest = std::max (largest, peak[static_cast<std::size_t> (k)]);
    return largest;
}

float SpectrumAnalyser::peakAt (double fractionalBin) const noexcept
{
    // Stops one bin early so that low + 1 is still a valid index. At 10.25, between -40 and -60
    // dB, the result is -45 dB.
    const double h = std::clamp (fractionalBin, 0.0, static_cast<double> (lastBin - 1));
    const auto low = static_cast<int> (std::floor (h));
    const auto share = static_cast<float> (h - low);
    const float a = peak[static_cast<std::size_t> (low)], b = peak[static_cast<std::size_t> (low + 1)];
    return a + (b - a) * share;
}

void SpectrumAnalyser::curve (const SpectrumFrame& frame, ColumnTrace& into) const
{
    const auto& area = frame.area;
    const float w = area.getWidth(), h = area.getHeight();
    const int points = std::clamp (static_cast<int> (w), 256, 900);
    const double rate = frame.sampleRate > 0.0 ? frame.sampleRate : 48000.0;
    const double binsPerHz = fftSize / rate, nyquist = rate / 2.0;
    const double logLow = std::log10 (static_cast<double> (SpectrumFrame::lowHz));
    const double logSpan = std::log10 (static_cast<double> (SpectrumFrame::highHz)) - logLow;
    const auto frequencyAt = [&] (double t) { return std::pow (10.0, logLow + logSpan * t); };
    const auto binOf = [&] (double hz) { return std::clamp (static_cast<int> (std::floor (hz * binsPerHz)), 0, lastBin); };
    const float range = SpectrumFrame::topDb - SpectrumFrame::bottomDb;

    into.clear();
    int previous = binOf (frequencyAt (0.0));
    for (int i = 0; i <= points; ++i)
    {
        const float x = static_cast<float> (i) / static_cast<float> (points) * w;
        const double t = std::clamp (static_cast<double> (x) / std::max (static_cast<double> (w), 1.0), 0.0, 1.0);
        const double hz = frequencyAt (t);
        const int bin = binOf (hz);
        float y = area.getBottom();
        // Beyond half the sample rate there is nothing to show once the last bin has been used, so
        // the curve lies on the bottom edge.
        if (! (hz > nyquist && previous >= lastBin))
        {
            // Where a step passes several bins, the largest wins, so a narrow peak is not lost:
            // going from bin 100 to 104 looks at 101 to 104. Where bins are wider than a step,
            // interpolation avoids stairs.
            const float levelDb = previous < bin ? peakAcross (previous + 1, bin) : peakAt (hz * binsPerHz);
            previous = bin;
            // The tilt turns about 1 kHz: 2 kHz gains one octave's worth and 500 Hz loses the
            // same.
            const auto tilted = levelDb + tiltDbPerOctave * static_cast<float> (std::log2 (hz / 1000.0));
            y = area.getY() + h * std::clamp ((SpectrumFrame::topDb - tilted) / range, 0.0f, 1.0f);
        }
        into.add (area.getX() + x, y);
    }
}

void SpectrumAnalyser::drawCurve (juce::Graphics& g, const SpectrumFrame& frame, juce::Colour colour, float thickness, ColumnTrace& scratch) const
{
    curve (frame, scratch);
    scratch.draw (g, colour, thickness);
}
} // namespace meridian::face
