#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace meridian
{
class AmpProcessor;
struct Product;
}

namespace meridian::face
{
/** The load panel's rows and its plain-text DSP report, read from a processor's load figures
    without locks (each figure is one relaxed atomic). Figures that are not finite read as 0 and
    every figure is held within 0 … 1000 %, so a bad value draws clamped. Message thread. */
struct LoadReport
{
    struct Row
    {
        int slot = 0;
        juce::String label;
        float mean = 0.0f;
        float worst = 0.0f;
    };

    juce::String processorName;
    double sampleRate = 0.0;
    int blockSize = 0;
    juce::String stereoMode;
    std::vector<Row> rows;
    std::uint32_t overruns = 0;

    /** The figures of `processor` now. */
    static LoadReport read (AmpProcessor& processor);
    /** The report's lines, each ending in "\n". */
    juce::String text() const;

    /** The timing slots an edition shows, in slot order (TOTAL first, OUT last). */
    static std::vector<int> visibleSlots (const Product& product);
    /** The slot's name; chorus, cabinet and limiter carry " x2" when two channels run. */
    static juce::String slotLabel (int slot, bool twoChannels);
    /** The id of the parameter that switches the slot's stage on, or null (TOTAL, OUT). */
    static const char* slotParameter (int slot);
    /** A figure as shown: 0 when not finite, else within 0 … 1000. */
    static float shown (float value) noexcept;
};
} // namespace meridian::face
