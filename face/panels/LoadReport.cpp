/*
 * Takes one snapshot of a processor's load figures and turns it into rows and a fixed-width text.
 * `read` picks the slots with `visibleSlots`, names them with `slotLabel` and passes mean and
 * worst through `shown`, so `text` formats numbers that are already bounded. The figures are
 * loaded one after another, so rows of one report can stem from different audio blocks.
 */
#include "face/panels/LoadReport.h"

#include "dsp/chain/LoadFigures.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "resources/ChoiceLists.h"
#include "resources/ParameterIds.h"

#include <array>
#include <cmath>

namespace meridian::face
{
namespace
{
// Indexed by slot number, so the order must follow the dsp slot constants. A name too few still
// compiles and leaves a null pointer at the end.
constexpr std::array<const char*, dsp::timingSlotCount> slotNames { "TOTAL", "TUNER",  "GATE",   "COMP",  "OCTAVE", "ENVELOPE",
                                                                    "DRIVE", "AMP",    "AMP EQ", "CHORUS", "PHASER", "DELAY",
                                                                    "REVERB", "CAB",   "LIMIT",  "OUT" };
// Parallel to `slotNames`. AMP and AMP EQ share one switch, so both rows follow the same
// parameter.
constexpr std::array<const char*, dsp::timingSlotCount> slotParameters {
    nullptr,         ids::tunerOn,  ids::gateOn,   ids::compOn,    ids::octaveOn, ids::filterOn,
    ids::driveOn,    ids::preampOn, ids::preampOn, ids::chorusOn,  ids::phaserOn, ids::delayOn,
    ids::reverbOn,   ids::cabOn,    ids::limiterOn, nullptr
};

// A bass edition shows compressor and octave whatever its flags say, and hides drive and phaser
// even when their flags are set.
bool isShown (int slot, const Product& product)
{
    const bool bass = product.isBass();
    switch (slot)
    {
        case dsp::slotCompressor: return bass || product.hasCompressor;
        case dsp::slotOctave: return bass || product.hasOctave;
        case dsp::slotEnvelope: return bass;
        case dsp::slotDrive: return ! bass && product.hasDrive;
        case dsp::slotChorus: return bass;
        case dsp::slotPhaser: return ! bass && product.hasPhaser;
        default: return true;
    }
}
} // namespace

float LoadReport::shown (float value) noexcept
{
    // The finite test comes first because a NaN fails both comparisons of a clamp and would pass
    // through it. So 1250 gives 1000 and -3 gives 0, but infinity gives 0, not 1000.
    return std::isfinite (value) ? juce::jlimit (0.0f, 1000.0f, value) : 0.0f;
}

std::vector<int> LoadReport::visibleSlots (const Product& product)
{
    std::vector<int> slots;
    for (int slot = 0; slot < dsp::timingSlotCount; ++slot)
        if (isShown (slot, product))
            slots.push_back (slot);
    return slots;
}

juce::String LoadReport::slotLabel (int slot, bool twoChannels)
{
    // The index is not checked: `slot` must lie within 0 … timingSlotCount - 1.
    juce::String label (slotNames[static_cast<std::size_t> (slot)]);
    if (twoChannels && (slot == dsp::slotChorus || slot == dsp::slotCabinet || slot == dsp::slotLimiter))
        label << " x2";
    return label;
}

const char* LoadReport::slotParameter (int slot) { return slotParameters[static_cast<std::size_t> (slot)]; }

LoadReport LoadReport::read (AmpProcessor& processor)
{
    const auto& figures = processor.loadFigures();
    // The larger count decides, so one input with two outputs already counts as two channels.
    const bool twoChannels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()) >= 2;

    LoadReport report;
    report.processorName = processor.getName();
    report.sampleRate = processor.getSampleRate();
    report.blockSize = processor.getBlockSize();
    const auto* rawMode = processor.parameterState().getRawParameterValue (ids::stereoMode);
    // A parameter that is not found reads as mode 0, and the clamp keeps the index inside the
    // choice list.
    const int mode = juce::jlimit (0, stereoModeChoices.size() - 1, rawMode != nullptr ? juce::roundToInt (rawMode->load()) : 0);
    report.stereoMode = stereoModeChoices[mode];
    for (const int slot : visibleSlots (processor.getProduct()))
        report.rows.push_back ({ slot, slotLabel (slot, twoChannels),
                                 shown (figures.stageLoadAverage[static_cast<std::size_t> (slot)].load (std::memory_order_relaxed)),
                                 shown (figures.stageLoadPeak[static_cast<std::size_t> (slot)].load (std::memory_order_relaxed)) });
    report.overruns = figures.overrunCount.load (std::memory_order_relaxed);
    return report;
}

juce::String LoadReport::text() const
{
    juce::String out;
    out << processorName << " DSP report  |  " << juce::String (sampleRate / 1000.0, 1) << " kHz  |  block "
        << juce::String (blockSize) << "  |  " << stereoMode << "\n";
    out << juce::String::formatted ("%-8s %8s %8s\n", "STAGE", "MEAN", "WORST");
    // Seven characters and the percent sign fill the eight of the headings: a mean of 12.34 prints
    // as "   12.3%".
    for (const auto& row : rows)
        out << juce::String::formatted ("%-8s %7.1f%% %7.0f%%\n", row.label.toRawUTF8(), (double) row.mean, (double) row.worst);
    out << "OVERRUNS " << juce::String (overruns) << "\n";
    return out;
}
} // namespace meridian::face
