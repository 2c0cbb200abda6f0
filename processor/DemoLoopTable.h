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

/** Where the demo loops folder is looked for unless the processor is told another one:
    relative to the user's home folder (an absolute path stands for itself). */
inline constexpr const char* defaultDemoLoopsFolder = "Music/Tolland Rook/Demo Loops";
} // namespace meridian
