/*
 * Generates repeatable mono test signals and measures the level, pitch and spectrum of signals
 * that have been processed. Generators return a fresh vector, and the noise sources take their
 * seed from the caller, so equal arguments give equal samples. A test typically passes such a
 * signal through inBlocks, which changes it in place, and then hands a range of it to a measuring
 * function. Those ranges are half open, from start up to but not including end, and start is used
 * as given, so it must not be negative.
 */
#include "tests/support/EffectsSignals.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <random>

namespace vesper::test::effects
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// A negative end means the end of the signal, and an end past the last sample is pulled back to
// it: for 100 samples, -1 and 500 both give 100.
int endOf (const Signal& s, int end) { return end < 0 ? static_cast<int> (s.size()) : std::min (end, static_cast<int> (s.size())); }
} // namespace

Signal sine (double hz, double sampleRate, int numSamples, float amplitude, double phase)
{
    Signal s (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
        s[static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (twoPi * hz * i / sampleRate + phase));
    return s;
}

Signal square (double hz, double sampleRate, int numSamples, float amplitude)
{
    // The fractional part of hz * i / sampleRate is the phase in periods. At 100 Hz and 48 kHz a
    // period is 480 samples: 0 to 239 are positive, 240 to 479 negative.
    Signal s (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
        s[static_cast<size_t> (i)] = std::fmod (hz * i / sampleRate, 1.0) < 0.5 ? amplitude : -amplitude;
    return s;
}

Signal whiteNoise (int numSamples, float amplitude, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    Signal s (static_cast<size_t> (numSamples));
    for (auto& x : s)
        x = d (rng);
    return s;
}

Signal impulse (int numSamples, int at, float amplitude)
{
    // A position outside the signal leaves it silent.
    Signal s (static_cast<size_t> (numSamples), 0.0f);
    if (at >= 0 && at < numSamples)
        s[static_cast<size_t> (at)] = amplitude;
    return s;
}

Signal constant (int numSamples, float value) { return Signal (static_cast<size_t> (numSamples), value); }

Signal pluckedString (double hz, double sampleRate, int numSamples, float amplitude, std::uint32_t seed)
{
    // Karplus-Strong with a fractional delay (first-order allpass) so the pitch is exact.
    const double period = sampleRate / hz - 0.5;
    // The loop delay is split into n whole samples and a fraction for the allpass; the 0.5 taken
    // off above is the delay of the two-point average in the loop. For 110 Hz at 48 kHz the period
    // is 435.86, so n is 435, frac 0.86 and c about 0.073. The pitch must not exceed sampleRate /
    // 1.5, or n becomes 0 and the line has no samples to read.
    const int n = static_cast<int> (period);
    const double frac = period - n;
    const double c = (1.0 - frac) / (1.0 + frac);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> d (-1.0, 1.0);
    std::vector<double> line (static_cast<size_t> (n));
    for (auto& x : line)
        x = d (rng);
    // Soften the excitation (a pick, not a click).
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 1; i < n; ++i)
            line[static_cast<size_t> (i)] = 0.5 * (line[static_cast<size_t> (i)] + line[static_cast<size_t> (i - 1)]);
    // The loop damps a constant offset more slowly than any tone, so the mean is removed before
    // the string starts.
    double mean = 0.0;
    for (auto x : line)
        mean += x / n;
    // The tiny starting value keeps the division by maxAbs defined when the line is all zeros.
    double maxAbs = 1e-9;
    for (auto& x : line)
    {
        x -= mean;
        maxAbs = std::max (maxAbs, std::abs (x));
    }
    Signal s (static_cast<size_t> (numSamples));
    int index = 0;
    double previous = 0.0, apState = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = line[static_cast<size_t> (index)];
        // Averaging neighbours dulls high partials faster than low ones, and the factor 0.996
        // makes even the lowest fade.
        const double averaged = 0.996 * 0.5 * (x + previous);
        previous = x;
        const double y = c * averaged + apState;
        // One state variable serves the allpass: it carries the previous input minus c times the
        // previous output.
        apState = averaged - c * y;
        line[static_cast<size_t> (index)] = y;
        if (++index >= n)
            index = 0;
        // The output is the value read before filtering, scaled so that the loudest sample of the
        // first pass reaches amplitude.
        s[static_cast<size_t> (i)] = static_cast<float> (amplitude * x / maxAbs);
    }
    return s;
}

double rms (const float* data, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += static_cast<double> (data[i]) * data[i];
    return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
}

double rms (const Signal& s, int start, int end)
{
    end = endOf (s, end);
    return end > start ? rms (s.data() + start, end - start) : 0.0;
}

double peak (const Signal& s, int start, int end)
{
    end = endOf (s, end);
    double p = 0.0;
    for (int i = start; i < end; ++i)
        p = std::max (p, static_cast<double> (std::abs (s[static_cast<size_t> (i)])));
    return p;
}

// The floor keeps silence finite: a gain of 0 gives -600 dB.
double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1e-30)); }

bool allFinite (const Signal& s)
{
    return std::all_of (s.begin(), s.end(), [] (float x) { return std::isfinite (x); });
}

double toneMagnitude (const Signal& s, double hz, double sampleRate, int start, int end)
{
    end = endOf (s, end);
    const int n = end - start;
    std::complex<double> acc;
    double windowSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // The window is zero at both ends, so the range needs at least three samples for windowSum
        // to be above zero.
        const double w = 0.5 - 0.5 * std::cos (twoPi * i / (n - 1));
        windowSum += w;
        acc += w * static_cast<double> (s[static_cast<size_t> (start + i)]) * std::polar (1.0, -twoPi * hz * i / sampleRate);
    }
    // A real sine splits evenly between positive and negative frequency, hence the 2; dividing by
    // the window sum then makes a sine of amplitude 0.5 read about 0.5.
    return 2.0 * std::abs (acc) / windowSum;
}

void inBlocks (Signal& s, int blockSize, const std::function<void (float*, int)>& block)
{
    // The last block may be shorter: 1000 samples in blocks of 256 give 256, 256, 256 and 232.
    // blockSize must be positive or the loop would not advance.
    for (size_t i = 0; i < s.size(); i += static_cast<size_t> (blockSize))
        block (s.data() + i, static_cast<int> (std::min (s.size() - i, static_cast<size_t> (blockSize))));
}

double zeroCrossingHz (const Signal& s, double sampleRate, int start, int end)
{
    end = endOf (s, end);
    double first = -1.0, last = -1.0;
    int count = 0;
    for (int i = start + 1; i < end; ++i)
    {
        const float a = s[static_cast<size_t> (i - 1)], b = s[static_cast<size_t> (i)];
        // The strict test on one side counts a sample of exactly zero once and keeps a - b from
        // being zero.
        if (a < 0.0f && b >= 0.0f)
        {
            // Linear interpolation between the two samples: a = -0.25 and b = 0.75 put the
            // crossing a quarter of a sample after i - 1.
            const double t = (i - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            else
                ++count;
            // The first crossing is not counted, so count holds whole periods between first and
            // last: 11 crossings make 10 periods.
            last = t;
        }
    }
    return count > 0 ? count * sampleRate / (last - first) : 0.0;
}

double autocorrelationHz (const Signal& s, double sampleRate, int start, int end, double minHz, double maxHz)
{
    end = endOf (s, end);
    const int minLag = static_cast<int> (sampleRate / maxHz);
    const int maxLag = static_cast<int> (sampleRate / minHz);
    // Setting maxLag samples aside lets each lag compare the same number of pairs without reading
    // past end. A range too short for that returns 0.
    const int n = end - start - maxLag;
    if (n <= 0)
        return 0.0;
    double best = -2.0;
    int bestLag = 0;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double x = s[static_cast<size_t> (start + i)];
            const double y = s[static_cast<size_t> (start + i + lag)];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        const double r = xy / std::sqrt (std::max (xx * yy, 1e-30));
        // The strict comparison keeps the shortest lag on a tie. Lags are whole samples, so the
        // result is quantised: 440 Hz at 48 kHz gives lag 109, or 440.37 Hz.
        if (r > best)
        {
            best = r;
            bestLag = lag;
        }
    }
    return bestLag > 0 ? sampleRate / bestLag : 0.0;
}

WavClip readWav (const juce::File& file)
{
    WavClip clip;
    juce::WavAudioFormat format;
    // The stream is released to createReaderFor; its true flag has the stream deleted when no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return clip;
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    clip.sampleRate = reader->sampleRate;
    clip.samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    return clip;
}
} // namespace vesper::test::effects
