#pragma once

#include <atomic>

namespace meridian::dsp
{
/** Levels and flags the chain publishes for the editor: single atomic stores; the maxima
    are raised by compare-and-swap so that the reader may reset them at any time. */
struct ChainMeters
{
    std::atomic<float> inputLevelDb { -90.0f };
    std::atomic<bool> inputClip { false };
    std::atomic<float> viewLitPeak { 0.0f };
    std::atomic<float> viewLitRatio { 0.0f };
    std::atomic<float> gateLevelDb { -90.0f };
    std::atomic<bool> gateBiting { false };
    std::atomic<float> compMeter { 0.0f };
    std::atomic<float> drivePeakIn { 0.0f };
    std::atomic<float> drivePeakOut { 0.0f };
    std::atomic<float> limiterReductionDb { 0.0f };
    std::atomic<bool> limiterActive { false };
    std::atomic<float> outputLevelDb { -90.0f };
    std::atomic<bool> outputClip { false };
    // Bass pedals that make sound this block (amount above 0 and switched on).
    std::atomic<bool> octaveActive { false };
    std::atomic<bool> envelopeActive { false };
    std::atomic<bool> chorusActive { false };

    /** Raises `value` to at least `candidate`. */
    static void raise (std::atomic<float>& value, float candidate) noexcept
    {
        float seen = value.load (std::memory_order_relaxed);
        while (candidate > seen && ! value.compare_exchange_weak (seen, candidate, std::memory_order_relaxed))
        {
        }
    }
};
} // namespace meridian::dsp
