#pragma once

#include "cabinets/CabinetState.h"

#include <optional>
#include <string>
#include <vector>

namespace cabir
{
/** The one way from a cabinet document to a State: readState, then the box must be a bass or
    (failing that) a guitar box, and both microphone models, switched on or not, must be empty or
    models of that kind. Any refusal gives nothing. Any thread. */
[[nodiscard]] std::optional<State> fromText (const std::string& text);

/** True when the microphone's model is empty or one of `models`. */
[[nodiscard]] bool micModelKnown (const std::vector<std::string>& models, const Mic& mic);
} // namespace cabir
