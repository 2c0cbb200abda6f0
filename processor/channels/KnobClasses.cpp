/*
 * Sorts a device's knob records into numbered dials, sectioned switches and one first positive
 * record, keeping indices into the list rather than copies.
 */
#include "processor/channels/KnobClasses.h"

namespace meridian::channels
{
KnobClasses classifyKnobs (const std::vector<CatalogueDevice::Knob>& records)
{
    KnobClasses classes;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const auto& record = records[i];
        const int at = static_cast<int> (i);
        if (record.positions.isEmpty())
        {
            if (record.sweep > 0)
                classes.numbered.push_back (at);
            continue;
        }
        // Tested before the sweep, so such a record never counts as a dial; the first one wins and
        // later ones land in no group.
        if (! record.hasSections && record.firstPositionNumber > 0.0)
        {
            if (classes.firstPositive < 0)
                classes.firstPositive = at;
        }
        else if (record.sweep > 0)
            classes.numbered.push_back (at);
        else if (record.positionHasSections)
            classes.sectioned.push_back (at);
    }
    return classes;
}
} // namespace meridian::channels
