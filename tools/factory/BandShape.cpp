/*
 * Reduces signals to levels in third-octave bands so that their tone can be compared. Signals,
 * input and output pairs, and impulse responses each take their own route to a power per FFT bin,
 * and bandsOf turns that into decibels per band. The resulting levels can then be averaged,
 * subtracted or compared with their overall loudness removed.
 */
#include "tools/factory/BandShape.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace vesper::factory
{
namespace
{
using Spectrum = std::vector<std::complex<double>>;

// Gives the smallest power of two that holds the length, and never less than order 1: 1000 samples
// give order 10, or 1024 points.
int orderOf (std::size_t length)
{
    int order = 1;
    while ((std::size_t { 1 } << order) < length)
        ++order;
    return order;
}

/** The transform of the FFT's size of samples from `start`, each multiplied by the window (if any). */
Spectrum transform (const juce::dsp::FFT& fft, const std::vector<float>& signal, std::size_t start, const std::vector<double>& window)
{
    const auto size = static_cast<std::size_t> (fft.getSize());
    std::vector<std::complex<float>> in (size), out (size);
    // Samples past the end of the signal stay zero, so a short signal is padded rather than read
    // beyond its end.
    for (std::size_t i = 0; i < size && start + i < signal.size(); ++i)
        in[i] = static_cast<float> (signal[start + i] * (window.empty() ? 1.0 : window[i]));
    fft.perform (in.data(), out.data(), false);
    Spectrum spectrum (size / 2 + 1);
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        spectrum[k] = std::complex<double> (out[k].real(), out[k].imag());
    return spectrum;
}

// Dividing by the full length, not one less, makes two windows half a segment apart add up to
// exactly one, which suits the half overlap.
std::vector<double> hann()
{
    std::vector<double> window (BandShape::segmentLength);
    for (std::size_t i = 0; i < window.size(); ++i)
        window[i] = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * static_cast<double> (i) / static_cast<double> (window.size()));
    return window;
}

/** Segment starts of a Welch average at half overlap; one segment for a short signal. */
std::vector<std::size_t> segmentStarts (std::size_t length)
{
    std::vector<std::size_t> starts;
    const std::size_t hop = BandShape::segmentLength / 2;
    // Only whole segments are taken, so a tail shorter than a segment can go unused. A signal of
    // 2.5 segments gives four starts.
    for (std::size_t start = 0; start + BandShape::segmentLength <= length; start += hop)
        starts.push_back (start);
    if (starts.empty())
        starts.push_back (0);
    return starts;
}

/** Bins [first, last) of a band for a transform of `size` points. */
std::pair<std::size_t, std::size_t> binsOf (int band, double rate, std::size_t size)
{
    const double centre = BandShape::centreHz (band);
    const double edge = std::pow (2.0, 1.0 / 6.0);
    const double binHz = rate / static_cast<double> (size);
    // Both edges round up and one band's upper edge is the next one's lower edge, so neighbours do
    // not share bins when bands are wide enough. At 48 kHz and 4096 points, band 0 spans 71.3 to
    // 89.8 Hz, or bins 6.08 to 7.66, which gives [7, 8).
    const auto first = static_cast<std::size_t> (std::ceil (centre / edge / binHz));
    const auto last = static_cast<std::size_t> (std::ceil (centre * edge / binHz));
    // A band narrower than a bin still gets one, which also keeps the mean from dividing by zero.
    return { first, std::max (last, first + 1) };
}

// The floor turns zero power into -300 dB instead of minus infinity.
double toDb (double power) { return 10.0 * std::log10 (std::max (power, 1e-30)); }

// Power is summed, since a band's energy grows with its width; gains are averaged, so that a flat
// response reads the same in every band.
BandShape::Levels bandsOf (const std::vector<double>& perBin, double rate, std::size_t size, bool isMean)
{
    BandShape::Levels levels {};
    for (int band = 0; band < BandShape::bandCount; ++band)
    {
        const auto [first, last] = binsOf (band, rate, size);
        double sum = 0.0;
        for (auto k = first; k < last && k < perBin.size(); ++k)
            sum += perBin[k];
        levels[static_cast<std::size_t> (band)] = toDb (isMean ? sum / static_cast<double> (last - first) : sum);
    }
    return levels;
}
} // namespace

double BandShape::centreHz (int band) noexcept { return 80.0 * std::pow (2.0, band / 3.0); }

BandShape::Levels BandShape::powerOf (const std::vector<float>& signal, double rate)
{
    const auto window = hann();
    // The segment length has to be a power of two: the FFT size is rounded up to one, while the
    // window and the power table are sized by the segment itself.
    const juce::dsp::FFT fft (orderOf (segmentLength));
    std::vector<double> power (segmentLength / 2 + 1, 0.0);
    const auto starts = segmentStarts (signal.size());
    for (const auto start : starts)
    {
        const auto spectrum = transform (fft, signal, start, window);
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += std::norm (spectrum[k]) / static_cast<double> (starts.size());
    }
    return bandsOf (power, rate, segmentLength, false);
}

// Averages the cross spectrum before dividing by the input power, so output noise unrelated to the
// input tends to cancel instead of counting as gain.
BandShape::Levels BandShape::transferOf (const std::vector<float>& input, const std::vector<float>& output, double rate)
{
    const auto window = hann();
    const juce::dsp::FFT fft (orderOf (segmentLength));
    std::vector<std::complex<double>> cross (segmentLength / 2 + 1);
    std::vector<double> inputPower (cross.size(), 0.0);
    for (const auto start : segmentStarts (std::min (input.size(), output.size())))
    {
        const auto x = transform (fft, input, start, window);
        const auto y = transform (fft, output, start, window);
        for (std::size_t k = 0; k < cross.size(); ++k)
        {
            cross[k] += std::conj (x[k]) * y[k];
            inputPower[k] += std::norm (x[k]);
        }
    }
    std::vector<double> transfer (cross.size());
    // Bins where the input had no power count as zero gain.
    for (std::size_t k = 0; k < transfer.size(); ++k)
        transfer[k] = inputPower[k] > 0.0 ? std::norm (cross[k] / inputPower[k]) : 0.0;
    return bandsOf (transfer, rate, segmentLength, true);
}

BandShape::Levels BandShape::responseOf (const std::vector<float>& response, double rate)
{
    // The transform grows to take in the whole response. No window is applied, as a Hann window
    // starts at zero and would erase the response's onset.
    const int order = orderOf (std::max<std::size_t> (response.size(), segmentLength));
    const auto spectrum = transform (juce::dsp::FFT (order), response, 0, {});
    std::vector<double> power (spectrum.size());
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm (spectrum[k]);
    return bandsOf (power, rate, std::size_t { 1 } << order, true);
}

// Subtracts the mean level, so levels of 3, 6 and 9 dB would become -3, 0 and 3.
BandShape::Levels BandShape::shapeOf (const Levels& levels) noexcept
{
    double sum = 0.0;
    for (const auto level : levels)
        sum += level;
    Levels shape = levels;
    for (auto& level : shape)
        level -= sum / bandCount;
    return shape;
}

// Root mean square difference of the two shapes in dB; signals that differ only by a constant gain
// give zero, apart from rounding.
double BandShape::distance (const Levels& a, const Levels& b) noexcept
{
    const auto difference = BandShape::difference (shapeOf (a), shapeOf (b));
    double sum = 0.0;
    for (const auto value : difference)
        sum += value * value;
    return std::sqrt (sum / bandCount);
}

BandShape::Levels BandShape::difference (const Levels& a, const Levels& b) noexcept
{
    Levels out {};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = a[i] - b[i];
    return out;
}

// Averages the decibel values themselves, not the powers behind them. An empty list gives all
// zeros, because the division is never reached.
BandShape::Levels BandShape::mean (const std::vector<Levels>& levels) noexcept
{
    Levels out {};
    for (const auto& each : levels)
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] += each[i] / static_cast<double> (levels.size());
    return out;
}
} // namespace vesper::factory
