#pragma once

#include "cabinets/CabinetState.h"
#include "cabinets/synth/CabRender.h"
#include "cabinets/synth/SectionMerge.h"

#include <vector>

namespace cabir::synth
{
/** The mixed response of a microphone pair and each microphone's scaled share of it. */
struct MixedPair
{
    std::vector<float> mix;
    std::vector<float> partA;
    std::vector<float> partB;
};

/** Renders both microphones of a request (b on a thread of its own when neither slot matches),
    shifts, level-matches at 500 Hz - 2 kHz, blends and scales the pair to a 0.5 peak. */
class PairRenderer
{
public:
    [[nodiscard]] static MixedPair mixed (const SectionTable& sections, const State& request, const Pair& views, std::size_t n,
                                          RenderSlot& slotA, RenderSlot& slotB, unsigned workers = 0);
};
} // namespace cabir::synth
