#pragma once

#include "cabinets/CabinetState.h"
#include "cabinets/document/DocumentTree.h"

#include <optional>
#include <string>

namespace cabir
{
/** The cabinet document of `state`, in the layout of the factory presets; readState reads it
    back as the same state up to the written rounding (3 fraction digits for positions, distance,
    blend and shift, 1 for angles and gains, 2 for q, whole numbers for frequencies and the horn).
    Gives nothing when the state cannot be written (a value that is not finite or too large):
    callers then keep whatever text they held, never an empty one. Any thread. */
[[nodiscard]] std::optional<std::string> toText (const State& state);

/** The table of one microphone, without the shift that microphone b carries. */
[[nodiscard]] doc::Table micTable (const Mic& mic);

/** `x` with `digits` (1 to 3) fraction digits, halves away from zero. A value that is not a number
    or whose scaled magnitude exceeds 2^53 gives a Decimal of scale 0, which the serialiser refuses. */
[[nodiscard]] doc::Decimal decimalOf (double x, int digits);
} // namespace cabir
