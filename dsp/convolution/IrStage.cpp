/*
 * Turns a mono response into one at the stage's own rate and level and passes it to the convolver
 * when that is free. prepare must come first, since setImpulse resamples to the rate it records.
 * setImpulse replaces the stored copy, marks it pending and calls tryInstall; if the engine is
 * busy the copy stays pending and a later tryInstall retries with it. loudnessGain uses no stage
 * state and measures level from the spectrum.
 */
#include "dsp/convolution/IrStage.h"

#include "dsp/convolution/ResampleSinc.h"
#include "dsp/fft/ComplexFft.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace meridian::dsp
{
namespace
{
    constexpr int largestAnalysis = 2097152;
    constexpr int smallestAnalysis = 256;
    constexpr double weightingCornerHz = 2000.0;
    constexpr double silentPower = 1e-6;
    constexpr float gainFloor = 0.031622775f; // -30 dB

    int powerOfTwoAtLeast (int n) noexcept
    {
        // The doubling cannot overflow int here, because the caller passes at most 2,097,152.
        int size = 1;
        while (size < n)
            size <<= 1;
        return size;
    }
} // namespace

int IrStage::maxIrLengthFor (double seconds, double sampleRate) noexcept
{
    const double samples = std::ceil (seconds * sampleRate);
    // The negated test also sends NaN to 0. Below, the cap comes before the cast, so a huge
    // product cannot overflow int; 5 s at 48 kHz gives 240,000.
    if (! (samples > 0.0))
        return 0;
    return static_cast<int> (std::min (samples, static_cast<double> (PartitionedConvolver::maxIrLength)));
}

bool IrStage::prepare (double newRate, int numChannels, int newLargestBlock, int maxIrLength)
{
    // Cleared first, so a refused rate leaves the stage not ready while the former rate and
    // response stay stored.
    isReady = false;
    if (! (newRate > 0.0 && newRate <= maxSampleRate))
        return false;

    rate = newRate;
    channelCount = numChannels;
    largestBlock = newLargestBlock;
    normalise = false;
    const int crossfade = std::max (1, static_cast<int> (std::round (crossfadeSeconds * newRate)));
    isReady = engine.prepare (maxIrLength, crossfade, numChannels);
    irChannelCount = 0;
    irLength = 0;
    isPending = false;
    return isReady;
}

std::span<const float> IrStage::storedResponse() const noexcept
{
    if (irChannelCount <= 0 || irChannels.empty())
        return {};
    // The span points into irChannels, so it is valid only until the next setImpulse or other
    // change to that storage.
    return { irChannels.front().data(), static_cast<std::size_t> (irLength) };
}

void IrStage::setImpulse (const float* samples, int length, double responseRate)
{
    if (samples == nullptr || length <= 0)
        return;

    std::vector<float> data;
    // Rates within one part in a million count as equal: at 48 kHz a gap of 0.04 Hz is not
    // resampled. With a rate that is not finite or lies below 8000, the samples are taken as
    // already being at the stage's rate.
    const bool resample = std::isfinite (responseRate) && responseRate >= 8000.0
                          && std::abs (responseRate - rate) > std::max (rate, responseRate) * 1e-6;
    if (resample)
        resampleSinc (data, samples, length, responseRate, rate, SincSpec { 32, 8.0, 0.95 });
    else
        data.assign (samples, samples + length);
    if (data.empty())
        return;

    float gain = 1.0f;
    if (normalise)
    {
        std::vector<std::vector<float>> measured (1);
        measured.front() = data;
        gain = loudnessGain (measured, rate);
    }
    else if (resample)
    {
        // A higher rate spreads the same energy over more samples; the ratio keeps the level.
        const auto ratio = static_cast<float> (responseRate / rate);
        // From 44.1 kHz to 48 kHz the ratio is 0.91875.
        if (std::isnormal (ratio) && ratio > 0.0f && responseRate > 0.0 && rate > 0.0)
            gain = ratio;
    }
    if (gain != 1.0f)
        for (auto& sample : data)
            sample *= gain;

    // The size must be read before the move below empties data.
    irLength = static_cast<std::int32_t> (data.size());
    irChannels.clear();
    irChannels.push_back (std::move (data));
    irChannelCount = 1;
    isPending = true;
    tryInstall();
}

bool IrStage::tryInstall()
{
    if (! isPending)
        return true;
    if (! isReady)
        return false;

    const int paths = engine.channels();
    const float* pointers[2] = { nullptr, nullptr };
    if (irChannelCount > 0 && ! irChannels.empty())
    {
        // A mono response serves both paths through the same pointer.
        pointers[0] = irChannels[0].data();
        pointers[1] = (irChannelCount > 1 && irChannels.size() > 1) ? irChannels[1].data() : irChannels[0].data();
    }

    if (! engine.ready() || engine.state() != PartitionedConvolver::idle)
        return false;
    if (irLength > 0)
        for (int p = 0; p < paths; ++p)
            if (pointers[p] == nullptr)
                return false;

    // loadImpulse copies the taps and transforms the rest before it returns, so irChannels may be
    // replaced afterwards.
    if (! engine.loadImpulse (pointers, paths, irLength))
        return false;
    isPending = false;
    return true;
}

float IrStage::loudnessGain (const std::vector<std::vector<float>>& responseChannels, double sampleRate)
{
    if (responseChannels.empty())
        return 1.0f;

    std::size_t longest = 0;
    for (const auto& channel : responseChannels)
        longest = std::max (longest, channel.size());
    const auto oneSecond = static_cast<std::size_t> (std::max (0.0, std::round (sampleRate)));
    const int analysed = static_cast<int> (std::min ({ longest, oneSecond, static_cast<std::size_t> (largestAnalysis) }));
    // The transform is at least twice the analysed length, within the two limits: 48,000 samples
    // ask for 96,000 and get 131,072.
    const int size = std::max (smallestAnalysis, powerOfTwoAtLeast (std::min (2 * analysed, largestAnalysis)));
    const int taken = std::min (analysed, size);
    const int half = size / 2;

    std::vector<std::complex<float>> bins (static_cast<std::size_t> (size));
    std::vector<double> power (static_cast<std::size_t> (half) + 1, 0.0);
    for (const auto& channel : responseChannels)
    {
        std::fill (bins.begin(), bins.end(), std::complex<float> {});
        const int count = std::min (static_cast<int> (channel.size()), taken);
        for (int i = 0; i < count; ++i)
            bins[static_cast<std::size_t> (i)] = { channel[static_cast<std::size_t> (i)], 0.0f };
        complexFft (bins.data(), size, false);
        // Real input has a mirrored spectrum, so bins 0 to half describe it fully, and the two end
        // bins have no imaginary part to add.
        power[0] += static_cast<double> (bins[0].real()) * bins[0].real();
        for (int k = 1; k < half; ++k)
            power[static_cast<std::size_t> (k)] += static_cast<double> (std::norm (bins[static_cast<std::size_t> (k)]));
        power[static_cast<std::size_t> (half)] += static_cast<double> (bins[static_cast<std::size_t> (half)].real()) * bins[static_cast<std::size_t> (half)].real();
    }

    const auto channelCount = static_cast<double> (responseChannels.size());
    double weighted = 0.0;
    double weights = 0.0;
    // Starting at bin 1 keeps a constant offset out of the level. The weight is 0.5 at 2000 Hz and
    // 0.2 at 4000 Hz.
    for (int k = 1; k <= half; ++k)
    {
        const double hz = k * sampleRate / size;
        const double weight = 1.0 / (1.0 + (hz / weightingCornerHz) * (hz / weightingCornerHz));
        weighted += weight * power[static_cast<std::size_t> (k)] / channelCount;
        weights += weight;
    }
    const double mean = weights > 0.0 ? weighted / weights : 0.0;
    if (mean < silentPower)
        return 1.0f;

    // A mean power of 0.01 gives 20 dB, a factor of 10; 0.0001 would give 40 dB and is held at 30.
    const auto gainDb = static_cast<float> (-10.0 * std::log10 (mean));
    if (gainDb < -30.0f)
        return gainFloor;
    return std::pow (10.0f, std::min (gainDb, 30.0f) / 20.0f);
}
} // namespace meridian::dsp
