#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace meridian::face
{
/** The text as one line: trimmed, CR LF, CR and tabs made plain, its lines joined with " / ",
    cut to 3000 characters followed by "..." when longer. */
juce::String singleLine (const juce::String& text);

/** Appends one line about the graphics context to "gpu.log" in the user folder of the product
    whose display name is who, or begins who followed by two spaces; nothing for any other who.
    The log is cut back to its last 131072 bytes of whole lines before it would pass 262144.
    Serialised by a process-wide mutex; any thread; never throws, failures write nothing. */
void writeGpuLog (const std::string& who, const std::string& context, const std::string& message) noexcept;

/** The process-wide sink the sky reports to; empty while no editor holds one (GpuLogSinkScope). */
using GpuLogSink = void (*) (const std::string& who, const std::string& context, const std::string& message);
void setGpuLogSink (GpuLogSink sink) noexcept;
GpuLogSink gpuLogSink() noexcept;
} // namespace meridian::face
