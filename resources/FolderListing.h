#pragma once

#include <juce_core/juce_core.h>

namespace meridian
{
/** The children of one folder, as `juce::File::findChildFiles` lists them without going deeper:
    `whatToLookFor` takes `juce::File::findFiles`, `findDirectories` and `ignoreHiddenFiles`;
    `wildcards` are separated by ";" or "," and match case-sensitively; links are followed; the
    order is the file system's. A child whose name is not well-formed UTF-8 is passed over: the
    framework's own listing copies such a name (an overlong form of NUL, C0 80) past the end of
    its buffer. Empty when `folder` is not a readable folder. Any thread. */
class FolderListing
{
public:
    [[nodiscard]] static juce::Array<juce::File> children (const juce::File& folder, int whatToLookFor,
                                                           const juce::String& wildcards = "*");
};
} // namespace meridian
