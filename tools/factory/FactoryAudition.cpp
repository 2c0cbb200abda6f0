/*
 * Runs a signal through a capture or the drive module and measures levels. Both players copy the
 * input and process the copy in place, block by block, with a processor made for that call, so one
 * run cannot colour the next.
 */
#include "tools/factory/FactoryAudition.h"

#include "capture/stage/NamStage.h"
#include "dsp/effects/drive/DriveModule.h"

#include <algorithm>
#include <cmath>

namespace vesper::factory
{
// The floor of 1e-10 makes silence read -200 dB instead of minus infinity.
double FactoryAudition::Levels::peakDb() const { return 20.0 * std::log10 (std::max (peak, 1e-10)); }

double FactoryAudition::Levels::rmsDb() const { return 20.0 * std::log10 (std::max (rms, 1e-10)); }

std::vector<float> FactoryAudition::play (const juce::MemoryBlock& capture, const std::vector<float>& input, double rate)
{
    quillmark::nam::NamStage stage;
    stage.prepare (rate, blockSize, 1);
    if (! stage.loadModelFromMemory (capture.getData(), capture.getSize(), 0.0f))
        return {};
    std::vector<float> out = input;
    for (std::size_t start = 0; start < out.size(); start += blockSize)
    {
        float* channels[] = { out.data() + start };
        // The last block may be short: 1000 samples run as three blocks of 256 and one of 232.
        const auto count = static_cast<int> (std::min<std::size_t> (blockSize, out.size() - start));
        // A block the stage refuses also gives an empty result, not a half-processed signal.
        if (! stage.process (channels, 1, count, true))
            return {};
    }
    return out;
}

std::vector<float> FactoryAudition::playDrive (const std::vector<float>& input, float gain)
{
    meridian::dsp::driveModule drive;
    drive.prepare ({ 48000.0, blockSize, 1 });
    drive.setTargets (gain, 5.0f, 0.0f);
    drive.reset();
    auto out = input;
    for (std::size_t start = 0; start < out.size(); start += blockSize)
    {
        float* channel = out.data() + start;
        drive.process (&channel, 1, static_cast<int> (std::min<std::size_t> (blockSize, out.size() - start)));
    }
    return out;
}

FactoryAudition::Levels FactoryAudition::levelsOf (const std::vector<float>& samples)
{
    Levels levels;
    double sum = 0.0;
    double squares = 0.0;
    for (const auto sample : samples)
    {
        levels.peak = std::max (levels.peak, static_cast<double> (std::abs (sample)));
        sum += sample;
        squares += static_cast<double> (sample) * sample;
    }
    // An empty signal skips the divisions and keeps the zeros. The mean shows a constant offset:
    // 0.5 and -0.5 have an RMS of 0.5 and a mean of 0.
    if (! samples.empty())
    {
        levels.mean = sum / static_cast<double> (samples.size());
        levels.rms = std::sqrt (squares / static_cast<double> (samples.size()));
    }
    return levels;
}
} // namespace vesper::factory
