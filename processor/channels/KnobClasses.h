#pragma once

#include "processor/captures/DeviceCatalogue.h"

#include <vector>

namespace meridian::channels
{
/** How a bass edition reads a device's knob records: the numbered dials and the sectioned
    switches (record positions, in order) and the first record whose first position is
    above 0 without sections of its own (−1 when none). */
struct KnobClasses
{
    std::vector<int> numbered;
    std::vector<int> sectioned;
    int firstPositive = -1;
};

[[nodiscard]] KnobClasses classifyKnobs (const std::vector<CatalogueDevice::Knob>& records);
} // namespace meridian::channels
