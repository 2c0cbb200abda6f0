#pragma once

#include <juce_core/juce_core.h>

namespace quillmark::appkit
{
/** The four cells of a credits row that a version text gives. */
struct DescribeParts
{
    juce::String tag;
    juce::String state;
    juce::String hash;
    juce::String date;
};

/** Splits a describe-style version ("v0.70.0-12-g1a2b3c4-dirty (local)"): the tag before the
    first "-"; state "dirty", "local" or "local+dirty"; the "g…" hash when "-g" follows the
    tag. Text after the first space only counts for "(local)". The date stays empty. */
DescribeParts parseDescribe (const juce::String& version);
} // namespace quillmark::appkit
