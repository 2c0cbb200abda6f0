#pragma once

#include "resources/EditionKind.h"

namespace meridian
{
/** What an edition has, as the chain and the pointer table need it: its kind and the
    stages it offers. The processor fills it from its product. */
struct EditionFeatures
{
    EditionKind kind = EditionKind::guitar;
    bool hasTuner = true;
    bool hasCompressor = false;
    bool hasOctave = false;
    bool hasDrive = false;
    bool hasPhaser = false;

    [[nodiscard]] constexpr bool isBass() const noexcept { return kind == EditionKind::bass; }
};
} // namespace meridian
