#pragma once

#include "capture/stage/NamStage.h"
#include "tests/support/AllocationGuard.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace vesper::test
{
/** A capture file's bytes, shared as the stage takes them. */
inline std::shared_ptr<const std::vector<std::byte>> captureBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* begin = static_cast<const std::byte*> (block.getData());
    return std::make_shared<const std::vector<std::byte>> (begin, begin + block.getSize());
}

/** A band-limited guitar-like test tone (three partials, smooth 5 ms onset) sampled at rate,
    starting at t = delaySeconds (silence before). */
inline std::vector<float> testTone (double rate, int numSamples, double delaySeconds = 0.0)
{
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = (double) i / rate - delaySeconds;
        if (t <= 0.0)
            continue;
        const double onset = t < 0.005 ? 0.5 - 0.5 * std::cos (M_PI * t / 0.005) : 1.0;
        const double v = 0.25 * std::sin (2.0 * M_PI * 220.0 * t) + 0.12 * std::sin (2.0 * M_PI * 1030.0 * t + 0.3)
                         + 0.05 * std::sin (2.0 * M_PI * 3110.0 * t + 1.1);
        out[(size_t) i] = (float) (onset * v);
    }
    return out;
}

/** Runs a mono signal through a stage in blocks, each process call checked for allocations. */
inline std::vector<float> renderStage (quillmark::nam::NamStage& stage, std::vector<float> signal, int blockSize,
                                       bool applyLevel, std::int64_t& audioThreadHeapCalls)
{
    for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min<size_t> ((size_t) blockSize, signal.size() - start);
        float* channel = signal.data() + start;
        ScopedAllocationCheck check;
        (void) stage.process (&channel, 1, n, applyLevel);
        audioThreadHeapCalls += check.allocations() + check.frees();
    }
    return signal;
}
} // namespace vesper::test
