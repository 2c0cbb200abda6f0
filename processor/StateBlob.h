#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace meridian
{
/** The framework's binary form of the plug-in state (a magic number, the text's length, then
    XML text) read back into a tree. The text is checked before the framework's XML reader sees
    it, since that reader runs past the end of malformed UTF-8, hangs on some documents and
    recurses once per level (`isReadableXml`). Any thread. */
class StateBlob
{
public:
    /** The state's tree, or an invalid tree when the bytes are not that form or are refused. */
    [[nodiscard]] static juce::ValueTree read (const void* data, int size);
};
} // namespace meridian
