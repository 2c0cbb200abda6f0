#pragma once

#include <array>

namespace meridian
{
/** One stage of the chain: its label, switch and presence parameter ids (null for none),
    its timing slots (16: none) and two flags the load report reads. */
struct StageRow
{
    const char* label;
    const char* switchId;
    const char* presenceId;
    int timingSlot = 16;
    int secondSlot = 16;
    bool reportFlagA = false;
    bool reportFlagB = false;
};

inline constexpr int stageCount = 15;

/** The chain's stages in signal order; the load report shows the same rows. */
inline constexpr std::array<StageRow, stageCount> stageTable { {
    { "IN", nullptr, nullptr, 16, 16, false, true },
    { "TUNER", "tuner_on", nullptr, 1, 16, false, true },
    { "GATE", "gate_on", nullptr, 2, 16, false, false },
    { "COMP", "comp_on", "comp_present", 3, 16, false, false },
    { "OCTAVE", "octave_on", "octave_present", 4, 16, false, false },
    { "ENVELOPE", "filter_on", "filter_present", 5, 16, false, false },
    { "DRIVE", "drive_on", "drive_present", 6, 16, false, true },
    { "AMP", "preamp_on", nullptr, 7, 8, true, true },
    { "CHORUS", "chorus_on", "chorus_present", 9, 16, false, false },
    { "PHASER", "phaser_on", nullptr, 10, 16, false, true },
    { "DELAY", "delay_on", "delay_present", 11, 16, false, true },
    { "REVERB", "reverb_on", "reverb_present", 12, 16, false, true },
    { "CAB IR", "cab_on", nullptr, 13, 16, true, true },
    { "LIMIT", "limiter_on", nullptr, 14, 16, false, false },
    { "OUT", nullptr, nullptr, 15, 16, false, true },
} };

/** The label of timing slot 0, the whole chain call, after the last row. */
inline constexpr const char* stageTotalLabel = "TOTAL";

enum Stage
{
    stageInput = 0, stageTuner, stageGate, stageCompressor, stageOctave, stageEnvelope, stageDrive,
    stageAmp, stageChorus, stagePhaser, stageDelay, stageReverb, stageCabinet, stageLimiter, stageOutput
};
} // namespace meridian
