/*
 * Compares each parameter's value with a stored copy and refreshes that copy in the same pass, so
 * a change is reported once.
 */
#include "processor/history/ParameterValueWatch.h"

namespace meridian
{
ParameterValueWatch::ParameterValueWatch (juce::AudioProcessor& processorIn) : processor (processorIn) {}

bool ParameterValueWatch::moved()
{
    const auto& all = processor.getParameters();
    // The first call finds the copy empty, so it reports movement if the processor has parameters.
    bool moved = lastValues.size() != static_cast<std::size_t> (all.size());
    lastValues.resize (static_cast<std::size_t> (all.size()));
    for (int i = 0; i < all.size(); ++i)
    {
        const float value = all.getUnchecked (i)->getValue();
        auto& last = lastValues[static_cast<std::size_t> (i)];
        if (value != last)
        {
            moved = true;
            last = value;
        }
    }
    return moved;
}
} // namespace meridian
