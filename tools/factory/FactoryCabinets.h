#pragma once

#include "cabinets/CabinetState.h"

#include <vector>

namespace vesper::factory
{
/** The 31 guitar cabinet descriptions behind the factory responses, in the response table's
    order: the catalogue's twelve presets, nine variations of them (speaker, microphone,
    distance, back) and ten 2x12 voicings for the 2x12 category. Row 29, the default, is a
    closed 2x12 with a close dynamic microphone just off the cap and a ribbon further back:
    full lows, a clear midrange, no fizz. Every row differs from every other. */
class FactoryCabinets
{
public:
    [[nodiscard]] static std::vector<cabir::State> descriptions();
};
} // namespace vesper::factory
