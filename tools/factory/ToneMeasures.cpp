/*
 * Measures tone as band levels, from a capture played directly or from the whole processor. Test
 * audio goes through FactoryAudition or ProcessorRender, BandShape turns the result into levels,
 * and meanShape averages the riffs into one shape. The measurements return nothing as soon as one
 * playback fails, so a shape is not built from part of the riffs. nearerDistance then compares a
 * shape with those of the references.
 */
#include "tools/factory/ToneMeasures.h"

#include "dsp/fft/AlignedFloats.h"
#include "dsp/fft/RealFft.h"
#include "tools/factory/FactoryAudition.h"
#include "tools/factory/ProcessorRender.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace vesper::factory
{
namespace
{
constexpr double noiseSeconds = 4.0;
constexpr double noiseRms = 0.01; // -40 dBFS
constexpr unsigned noiseSeed = 40;

/** The full linear convolution of a signal and a response, through one FFT of both. */
std::vector<float> convolved (const std::vector<float>& signal, const std::vector<float>& response)
{
    if (signal.empty() || response.empty())
        return {};
    // Padding both inputs to at least this length keeps the end of the result from wrapping round
    // onto its start. A signal of 48000 samples and a response of 1024 give 49023, so the FFT size
    // becomes 65536.
    const std::size_t length = signal.size() + response.size() - 1;
    int size = 32;
    while (static_cast<std::size_t> (size) < length && size < (1 << 26))
        size *= 2;
    meridian::dsp::RealFft fft;
    // The doubling stops at 2^26, so a longer result is given up here and comes back empty, which
    // the callers treat as a failure.
    if (static_cast<std::size_t> (size) < length || ! fft.prepare (size))
        return {};
    const auto count = static_cast<std::size_t> (size);
    meridian::dsp::AlignedFloats time (count), a (count), b (count), product (count);
    std::copy (signal.begin(), signal.end(), time.data());
    fft.forward (time.data(), a.data());
    time.resize (count);
    std::copy (response.begin(), response.end(), time.data());
    fft.forward (time.data(), b.data());
    fft.multiplyAccumulate (a.data(), b.data(), product.data());
    fft.inverse (product.data(), time.data());
    return { time.data(), time.data() + length };
}

BandShape::Levels meanShape (const std::vector<BandShape::Levels>& levels)
{
    return BandShape::shapeOf (BandShape::mean (levels));
}
} // namespace

std::vector<float> ToneMeasures::smallSignalNoise()
{
    // The fixed seed gives the same noise on each call, so captures measured at different times
    // hear the same signal.
    std::mt19937 random (noiseSeed);
    std::normal_distribution<double> normal;
    std::vector<double> values (static_cast<std::size_t> (noiseSeconds * rate));
    double squares = 0.0;
    for (auto& value : values)
    {
        value = normal (random);
        squares += value * value;
    }
    // Scales by the RMS the samples really have, not the 1.0 expected of the distribution. If it
    // came out as 1.002, the gain would be about 0.00998 and the result still 0.01.
    const double gain = noiseRms / std::sqrt (squares / static_cast<double> (values.size()));
    std::vector<float> noise (values.size());
    std::transform (values.begin(), values.end(), noise.begin(), [gain] (double v) { return static_cast<float> (v * gain); });
    return noise;
}

// The quiet signal shows the capture's tone with little of its clipping. The noise passed in must
// be the one that is played, because the transfer is taken between the two.
std::optional<BandShape::Levels> ToneMeasures::smallSignalShape (const juce::MemoryBlock& capture, const std::vector<float>& noise)
{
    const auto out = FactoryAudition::play (capture, noise, rate);
    if (out.empty())
        return std::nullopt;
    return BandShape::shapeOf (BandShape::transferOf (noise, out, rate));
}

std::optional<BandShape::Levels> ToneMeasures::playingShape (const juce::MemoryBlock& capture, const Signals& riffs)
{
    std::vector<Levels> responses;
    for (const auto& riff : riffs)
    {
        const auto out = FactoryAudition::play (capture, riff, rate);
        if (out.empty())
            return std::nullopt;
        // Taking off the riff's own levels leaves what the capture did to them, so riffs with
        // different spectra can be averaged.
        responses.push_back (BandShape::difference (BandShape::powerOf (out, rate), BandShape::powerOf (riff, rate)));
    }
    return meanShape (responses);
}

// Unlike playingShape, this keeps the riffs' own spectrum in the result, so shapes are comparable
// only when they come from the same riffs.
std::optional<BandShape::Levels> ToneMeasures::chainShape (const juce::MemoryBlock& capture, const Signals& riffs,
                                                          const std::vector<float>& cabinet)
{
    std::vector<Levels> outputs;
    for (const auto& riff : riffs)
    {
        // A failed playback gives an empty signal, which convolved passes on as empty. The one
        // check below therefore covers that, an empty cabinet and a failed FFT.
        const auto out = convolved (FactoryAudition::play (capture, riff, rate), cabinet);
        if (out.empty())
            return std::nullopt;
        outputs.push_back (BandShape::powerOf (out, rate));
    }
    return meanShape (outputs);
}

std::optional<BandShape::Levels> ToneMeasures::processorChainShape (int channel, const Signals& riffs, juce::String& error)
{
    ProcessorRender::Choices choices;
    choices.channel = channel;
    std::vector<Levels> outputs;
    for (const auto& riff : riffs)
    {
        // A new render for each riff starts from the default patch, so no tail or setting carries
        // over from the riff before. The price is a full load and settling time per riff.
        ProcessorRender render (choices);
        juce::AudioBuffer<float> input (1, static_cast<int> (riff.size()));
        input.copyFrom (0, 0, riff.data(), input.getNumSamples());
        const auto out = render.run (input, rate);
        if (! out.has_value())
        {
            // Set on failure only; after a success the caller's text is left as it was.
            error = render.error();
            return std::nullopt;
        }
        const auto* samples = out->getReadPointer (0);
        outputs.push_back (BandShape::powerOf ({ samples, samples + out->getNumSamples() }, rate));
    }
    return meanShape (outputs);
}

double ToneMeasures::nearerDistance (const Levels& shape, const std::vector<Levels>& references)
{
    // Infinity lets the first reference replace it, and it is also the answer when there are no
    // references.
    double nearest = std::numeric_limits<double>::infinity();
    for (const auto& reference : references)
        nearest = std::min (nearest, BandShape::distance (shape, reference));
    return nearest;
}
} // namespace vesper::factory
