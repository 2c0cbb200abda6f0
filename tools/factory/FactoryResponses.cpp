/*
 * Turns the cabinet descriptions into WAV files: worker threads render and decode them, levelMatch
 * scales the set as a whole, and the results are encoded again as 24-bit files. Scaling needs the
 * gain and peak of every response, so it waits until all threads have joined. One index stands for
 * the same cabinet in the descriptions, samples, failures and path table.
 */
#include "tools/factory/FactoryResponses.h"

#include "cabinets/CabIrSlot.h"
#include "cabinets/IrReader.h"
#include "cabinets/synth/CabSynth.h"
#include "resources/FactoryIrTable.h"
#include "tools/factory/FactoryCabinets.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <cmath>
#include <stdexcept>

namespace vesper::factory
{
namespace
{
std::vector<float> samplesOf (const juce::MemoryBlock& wav)
{
    auto reader = meridian::openIrReaderOrThrow (wav.getData(), wav.getSize());
    return meridian::readIrFirstChannel (*reader);
}

float peakOf (const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const auto sample : samples)
        peak = std::max (peak, std::abs (sample));
    return peak;
}
} // namespace

unsigned FactoryResponses::defaultThreads() noexcept
{
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1.
    return std::clamp (std::thread::hardware_concurrency(), 1u, 8u);
}

void FactoryResponses::levelMatch (std::vector<std::vector<float>>& responses)
{
    // Loudness goes as 1 / gain: scaling a response by gain / target gives it the target's gain.
    std::vector<double> gains;
    double target = 0.0;
    for (const auto& response : responses)
    {
        const double gain = response.empty() ? 0.0 : meridian::cabIrLoudnessGain (response, 48000.0, false);
        gains.push_back (gain);
        // The target at which this response would peak exactly at the ceiling; the largest one
        // keeps all others below it. Gains 2 and 1 with peaks 0.45 and 0.6 ask for 1 and 0.67, so
        // the target is 1 and the peaks become 0.9 and 0.6.
        target = std::max (target, gain * peakOf (response) / peakCeiling);
    }
    if (target <= 0.0)
        return;
    for (std::size_t i = 0; i < responses.size(); ++i)
        for (auto& sample : responses[i])
            sample = static_cast<float> (sample * gains[i] / target);
}

FactoryFiles FactoryResponses::files (unsigned threadCount)
{
    const auto cabinets = FactoryCabinets::descriptions();
    if (cabinets.size() != static_cast<std::size_t> (meridian::factoryIrCount))
        throw std::runtime_error ("cabinet list and response table differ in length");

    // Renders are bit-identical whatever the thread, so cabinets are spread over threads,
    // each rendering its bins alone.
    std::vector<std::vector<float>> responses (cabinets.size());
    std::vector<std::string> failures (cabinets.size());
    std::atomic<std::size_t> next { 0 };
    auto renderSome = [&] {
        std::unique_ptr<cabir::synth::RenderCache> cache;
        // The shared counter hands each row to one worker, so the row's slots need no lock and
        // slow cabinets do not hold up a fixed share.
        for (auto i = next++; i < cabinets.size(); i = next++)
        {
            try
            {
                const auto result = cabir::synth::synthesizeCabWav (cache, cabinets[i], true, 1);
                if (result.wav == nullptr)
                    throw std::runtime_error ("no image");
                responses[i] = samplesOf (*result.wav);
            }
            catch (const std::exception& e)
            {
                // An exception leaving a thread would end the program, so it is kept as text until
                // after the join, where the lowest failing row is reported.
                failures[i] = "cabinet " + std::to_string (i) + " did not render: " + e.what();
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < std::max (threadCount, 1u); ++t)
        threads.emplace_back (renderSome);
    renderSome();
    for (auto& thread : threads)
        thread.join();
    for (const auto& failure : failures)
        if (! failure.empty())
            throw std::runtime_error (failure);
    levelMatch (responses);

    FactoryFiles out;
    for (int i = 0; i < meridian::factoryIrCount; ++i)
        out.push_back ({ juce::String (meridian::factoryIrRelativePath (i)),
                         cabir::synth::writeWav24 (responses[static_cast<std::size_t> (i)]) });
    return out;
}
} // namespace vesper::factory
