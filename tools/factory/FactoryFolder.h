#pragma once

#include "tools/factory/FactoryFile.h"

#include <juce_core/juce_core.h>

namespace vesper::factory
{
/** Everything of a Factory folder: the cabinet responses under "IRs", the preamp packages at
    the top, the demo loops and "sets/VesperAmp.txt", which lists the responses by path and
    the packages by file name. Deterministic: the same bytes on every run. */
class FactoryFolder
{
public:
    static constexpr const char* productKey = "VesperAmp";

    /** Every file, in writing order. Throws when a part cannot be made. */
    [[nodiscard]] static FactoryFiles build (unsigned threadCount = 0);

    /** The set manifest's text for the built files. */
    [[nodiscard]] static juce::String manifest();

    /** Builds and writes under `folder` (created when missing); false with a message on failure. */
    [[nodiscard]] static bool write (const juce::File& folder, juce::String& error, unsigned threadCount = 0);
};
} // namespace vesper::factory
