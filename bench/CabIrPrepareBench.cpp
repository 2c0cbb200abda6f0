// Message-thread cost of preparing a cabinet response: a first preparation that resamples
// a 44.1 kHz response to a 48 kHz device, and a re-shape (trim, filters) that reuses the
// cached resampling. Best of several rounds, milliseconds. The last line is the re-shape
// of a one-second response, the cost a user feels while turning a cabinet control.
#include "cabinets/CabIrSlot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int rounds = 5;

std::vector<float> response (std::size_t length)
{
    std::mt19937 generator (7);
    std::normal_distribution<float> normal (0.0f, 0.1f);
    std::vector<float> samples (length);
    for (std::size_t i = 0; i < length; ++i)
        samples[i] = normal (generator) * std::exp (-6.9f * static_cast<float> (i) / static_cast<float> (length));
    return samples;
}

double milliseconds (Clock::time_point start) { return std::chrono::duration<double, std::milli> (Clock::now() - start).count(); }
} // namespace

int main()
{
    double lastReshape = 0.0;
    for (const double seconds : { 0.1, 0.5, 1.0 })
    {
        const auto source = response (static_cast<std::size_t> (seconds * 44100.0));
        double first = 1e9;
        double reshape = 1e9;
        for (int round = 0; round < rounds; ++round)
        {
            meridian::CabIrSlot slot;
            meridian::prepareCabIrSlot (slot, 48000.0, 2, 256, false);
            const std::lock_guard<std::mutex> lock (slot.mutex);
            slot.source = source;
            slot.sourceRate = 44100.0;
            auto start = Clock::now();
            meridian::prepareCabIr (slot);
            first = std::min (first, milliseconds (start));

            slot.shaping.trimOn = true;
            slot.shaping.trimFraction = 0.8f;
            slot.shaping.hpfOn = true;
            slot.shaping.lpfOn = true;
            slot.shaping.lpfSlope = 48;
            start = Clock::now();
            meridian::prepareCabIr (slot);
            reshape = std::min (reshape, milliseconds (start));
        }
        std::printf ("response %.1f s at 44.1 kHz into 48 kHz: first preparation %.2f ms, re-shape %.2f ms\n", seconds, first, reshape);
        lastReshape = reshape;
    }
    std::printf ("re-shape of a 1 s response: %.2f ms\n", lastReshape);
    return 0;
}
