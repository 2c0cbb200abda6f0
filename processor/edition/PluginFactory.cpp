#include "processor/AmpProcessor.h"

// The plug-in factory the stand-alone holder calls once. AmpProcessor is 64-byte aligned, so
// `new` takes aligned memory and frees it again when the constructor throws.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new meridian::AmpProcessor (meridian::vesperProduct());
}
