#pragma once

#include "cabinets/CabinetState.h"
#include "cabinets/synth/CabModel.h"
#include "cabinets/synth/SectionTable.h"

#include <cstddef>
#include <string>

namespace cabir::synth
{
/** One microphone of a request together with the request's cabinet choices. */
struct MicView
{
    double x = 0.0;
    double y = 0.0;
    double distance = 0.0;
    bool horn = true;
    std::string model;
    double angle = 0.0;
    double hornDb = 0.0;
    int back = -1;
    std::string speaker;
    bool wall = false;
    std::string cone;
    std::string room;
};

/** The two microphone views of one request. */
struct Pair
{
    MicView a;
    MicView b;
};

[[nodiscard]] MicView makeMicView (const State& request, const Mic& mic);

/** Lays the box's cap section, speaker, cone, room and microphone sections over one another, reads
    the model and writes the view's own choices into it. Unknown sections contribute nothing. */
void mergeCabSections (Cab& out, const SectionTable& sections, const State& request, const MicView& view);

/** Identity of one render; numbers are formatted independently of the locale. t0 < 0 = automatic. */
[[nodiscard]] std::string cabCacheKey (const State& request, const MicView& view, std::size_t n, double t0);
} // namespace cabir::synth
