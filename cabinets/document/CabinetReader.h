#pragma once

#include "cabinets/CabinetState.h"

#include <cstddef>
#include <optional>

namespace cabir
{
/** Reads a cabinet document into a State, all or nothing: any parse error, a missing or wrong
    `cabir` version or `box`, or a known key of the wrong kind or out of bounds gives nothing.
    Unknown keys are ignored. Body and microphone names are not checked here (fromText does).
    The text need not end in a zero byte. Any thread. */
[[nodiscard]] std::optional<State> readState (const char* text, std::size_t length);
} // namespace cabir
