#pragma once

#include "processor/AmpProcessor.h"

namespace vesper::test
{
/** Sets the processor's input choice ("left", "right" or "both") the way a saved state does. */
inline void restoreInputChoice (meridian::AmpProcessor& processor, const char* key)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    if (xml == nullptr)
        return;
    xml->setAttribute ("input", key);
    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*xml, changed);
    processor.setStateInformation (changed.getData(), static_cast<int> (changed.getSize()));
}
} // namespace vesper::test
