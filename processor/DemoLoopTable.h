#pragma once

#include <juce_core/juce_core.h>

namespace meridian
{
/** The demo loops of one instrument kind: menu titles and file names in menu order, and the
    folder that holds them relative to the demo loops folder ("" for the folder itself). */
struct DemoLoopTable
{
    juce::StringArray titles;
    juce::StringArray files;
    juce::String folder;
};

/** The bass or the guitar table, built on first use. */
const DemoLoopTable& demoLoops (bool bass);

/** The demo loops folder inside the Factory folder: where the loops are looked for until the
    user chooses another folder (a chosen one is relative to the home folder unless absolute). */
inline constexpr const char* factoryDemoLoopsFolder = "Demo Loops";
} // namespace meridian
