/*
 * Measures how much of a test tone's output lies where it should not. A caller makes a tone with
 * sine(), runs it through the process under test and passes the result back with the same bin
 * number; both measures then share one spectrum sum and differ only in the bins they keep.
 */
#include "tools/factory/AliasingMeter.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vesper::factory
{
namespace
{
constexpr std::size_t size = 1u << AliasingMeter::order;

// A signal shorter than the transform is padded with zeros.
std::vector<double> powerSpectrum (const std::vector<float>& signal)
{
    juce::dsp::FFT fft (AliasingMeter::order);
    std::vector<float> data (2 * size, 0.0f);
    const std::size_t start = signal.size() > size ? signal.size() - size : 0;
    for (std::size_t i = 0; i < std::min (size, signal.size()); ++i)
        data[i] = signal[start + i] * static_cast<float> (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * static_cast<double> (i) / size));
    fft.performFrequencyOnlyForwardTransform (data.data());
    std::vector<double> power (size / 2);
    for (std::size_t k = 0; k < size / 2; ++k)
        power[k] = static_cast<double> (data[k]) * data[k];
    return power;
}

template <typename Keep>
double shareOutsideDb (const std::vector<float>& signal, Keep&& keep)
{
    const auto power = powerSpectrum (signal);
    // The tiny floors avoid a logarithm of zero; pure silence therefore reads 0 dB.
    double outside = 1e-30, total = 1e-30;
    // 20 Hz falls at bin 6.83, so counting starts at bin 7.
    const auto lowest = static_cast<std::size_t> (20.0 * size / AliasingMeter::rate) + 1;
    for (std::size_t k = lowest; k < power.size(); ++k)
    {
        total += power[k];
        if (! keep (static_cast<int> (k)))
            outside += power[k];
    }
    return 10.0 * std::log10 (outside / total);
}
} // namespace

std::vector<float> AliasingMeter::sine (int bin, double level, std::size_t length)
{
    std::vector<float> out (length);
    const double step = 2.0 * juce::MathConstants<double>::pi * bin / static_cast<double> (size);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<float> (level * std::sin (step * static_cast<double> (i)));
    return out;
}

double AliasingMeter::distortionDb (const std::vector<float>& out, int bin)
{
    // Three bins either side hold the main lobe that the Hann window spreads around the tone.
    return shareOutsideDb (out, [bin] (int k) { return std::abs (k - bin) <= 3; });
}

double AliasingMeter::aliasingDb (const std::vector<float>& out, int bin)
{
    return shareOutsideDb (out, [bin] (int k) {
        // Rounds to the closest multiple of bin, which must be positive. For bin 1707, k = 3412
        // gives 3414 and is kept, while k = 853 gives 0 and is not.
        const int nearest = (k + bin / 2) / bin * bin;
        return nearest > 0 && std::abs (k - nearest) <= 3;
    });
}
} // namespace vesper::factory
