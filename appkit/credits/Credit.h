#pragma once

#include <juce_core/juce_core.h>

namespace quillmark::appkit
{
/** One line of the credits table as configured: a component, its version (a describe-style
    text such as "v1.2.3-4-gabc1234"), its repository on the release service ("owner/name",
    may be empty), a pinned commit ("g" + hex, may be empty) and a note shown in the state
    column (may be empty). */
struct Credit
{
    juce::String name;
    juce::String version;
    juce::String repository;
    juce::String commit;
    juce::String note;
};
} // namespace quillmark::appkit
