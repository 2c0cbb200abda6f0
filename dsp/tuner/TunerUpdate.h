#pragma once

#include <atomic>
#include <cstdint>

namespace meridian
{
class TunerFeed;
class NeedleTracker;
class StrobeTracker;

/** What one tuner tick reads of the processor: its rate, whether an editor is open, the raw
    values of the tuner switch and the tuner stage's presence parameter (null when the
    product has none), the product's lowest tuner pitch, the cached tuner settings and the
    millisecond counter. */
struct TunerTick
{
    double sampleRate = 0.0;
    bool isEditorOpen = false;
    const std::atomic<float>* tunerOn = nullptr;
    const std::atomic<float>* presence = nullptr;
    double productLowestHz = 40.0;
    int displayMode = 0;   // 0 needle, 1 strobe
    int referenceHz = 440;
    int floorDb = -60;
    std::uint32_t nowMs = 0;
};

/** The tuner's timer tick (message thread, 30 per second): prepares on a new sample rate,
    analyses the feed for the needle, updates the level history and hum flag, and runs the
    strobe in strobe mode. While the tuner is off or no editor is open nothing changes but
    the strobe's flags, and the published values keep their last contents. */
void updateTuner (const TunerTick& tick, const TunerFeed& feed, NeedleTracker& needle, StrobeTracker& strobe);
} // namespace meridian
