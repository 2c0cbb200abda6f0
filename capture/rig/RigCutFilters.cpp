/*
 * Carries cut filter settings from the message thread to the audio thread and runs the filters
 * there. A generation counter announces a change, the next redesign turns the settings into
 * cascades and active placements, and each run applies the cascades whose placement matches.
 */
#include "capture/rig/RigCutFilters.h"

#include <algorithm>

namespace quillmark::rigplayer
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
}

void RigCutFilters::set (bool high, double hz, int order, int placement) noexcept
{
    auto& s = high ? highPass : lowPass;
    s.hz.store (hz, relaxed);
    s.order.store (order, relaxed);
    s.placement.store (placement, relaxed);
    // Must come last: its release order makes the three relaxed stores visible to a thread that
    // acquires the new count.
    filterGeneration.fetch_add (1, std::memory_order_release);
}

void RigCutFilters::prepare() noexcept
{
    highCascade.clearStates();
    lowCascade.clearStates();
    filterRedesign = true;
}

void RigCutFilters::redesign (Setting& setting, Cascade& c, int& active, bool high, double rate) noexcept
{
    const int sections = designButterworth (c, high, setting.order.load (relaxed), setting.hz.load (relaxed), rate);
    const int placement = sections > 0 ? setting.placement.load (relaxed) : 0;
    // A filter coming back from off would start from stale states; one that merely moves between
    // placements keeps its states.
    if (active == 0 && placement != 0)
        c.clearStates();
    active = placement;
}

void RigCutFilters::redesignIfNeeded (double rate) noexcept
{
    const int generation = filterGeneration.load (std::memory_order_acquire);
    if (generation == filterGenerationSeen && ! filterRedesign)
        return;
    // The count was loaded before the settings are read, so a change arriving meanwhile triggers
    // another redesign on the next call.
    filterGenerationSeen = generation;
    filterRedesign = false;
    redesign (highPass, highCascade, highPassActive, true, rate);
    redesign (lowPass, lowCascade, lowPassActive, false, rate);
}

void RigCutFilters::run (int placement, float* const* channels, int channelCount, int len) noexcept
{
    if (channelCount < 1 || len < 1)
        return;
    // Channels past the second are left unfiltered.
    const int used = std::min (channelCount, 2);
    if (highPassActive == placement)
        for (int c = 0; c < used; ++c)
            highCascade.run (channels[c], c, len);
    if (lowPassActive == placement)
        for (int c = 0; c < used; ++c)
            lowCascade.run (channels[c], c, len);
}
} // namespace quillmark::rigplayer
