/*
 * Runs one tuner tick: checks whether the tuner is in use, prepares both trackers on a new rate,
 * copies the settings into the needle tracker, then analyses, publishes and drives the strobe. The
 * needle comes first because the strobe is given its frequency and reference pitch.
 */
#include "dsp/tuner/TunerUpdate.h"

#include "dsp/tuner/NeedleTracker.h"
#include "dsp/tuner/StrobeTracker.h"
#include "dsp/tuner/TunerFeed.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace meridian
{
namespace
{
bool isSwitchedOn (const std::atomic<float>* value) noexcept
{
    // A null pointer counts as on, so a product without the parameter is not held back by it.
    return value == nullptr || value->load (std::memory_order_relaxed) > 0.5f;
}

bool isApproximatelyEqual (double a, double b) noexcept
{
    const double difference = std::fabs (a - b);
    return difference <= DBL_MIN || difference <= DBL_EPSILON * std::max (std::fabs (a), std::fabs (b));
}
} // namespace

void updateTuner (const TunerTick& tick, const TunerFeed& feed, NeedleTracker& needle, StrobeTracker& strobe)
{
    const bool isStrobe = tick.displayMode == 1;
    if (! tick.isEditorOpen || ! isSwitchedOn (tick.presence) || ! isSwitchedOn (tick.tunerOn))
    {
        strobe.active = isStrobe ? 1 : 0;
        // Set on each tick that does not run the strobe, so the request is already waiting when
        // strobe.update is next called.
        strobe.resetPending = 1;
        return;
    }

    if (tick.sampleRate > 0.0 && ! isApproximatelyEqual (tick.sampleRate, needle.preparedRate))
    {
        needle.prepare (tick.sampleRate);
        strobe.prepare (tick.sampleRate);
    }

    needle.lowestHz = std::clamp (tick.productLowestHz, 20.0, 400.0);
    // Decibels to linear amplitude: a floor of -60 gives 0.001.
    needle.floorAmplitude = std::pow (10.0, tick.floorDb / 20.0);
    needle.referenceHz = tick.referenceHz > 0 ? static_cast<float> (tick.referenceHz) : 440.0f;

    NeedleTracker::Analysis analysis;
    // Without a prepared rate or data the analysis stays at its defaults and is still published,
    // so the needle tracker gets its tick.
    if (needle.preparedRate > 0.0 && feed.hasData())
        analysis = needle.analyse (feed);
    needle.publish (analysis, tick.nowMs);

    if (isStrobe)
        strobe.update (feed, needle.frequencyHz, needle.referenceHz, tick.floorDb);
    else
    {
        strobe.resetPending = 1;
        strobe.active = 0;
    }
}
} // namespace meridian
