#pragma once

#include <juce_core/juce_core.h>

namespace quillmark::appkit
{
/** What the build system recorded about this build (generated/BuildStampData.cpp). */
struct BuildStamp
{
    /** The commit's first 8 hex digits, without "g"; empty outside a git checkout. */
    juce::String commit;
    /** The moment of the build in UTC as the decimal digits YYYYMMDDhhmmss. */
    juce::int64 buildTime = 0;
    /** Tracked files differed from the commit when the stamp was taken. */
    bool dirty = false;
};

/** This program's stamp. */
const BuildStamp& thisBuild();
} // namespace quillmark::appkit
