#pragma once

#include <array>

namespace meridian
{
/** One stage of the chain with its switch and presence parameter ids (null for none). */
struct StageRow
{
    const char* label;
    const char* switchId;
    const char* presenceId;
};

inline constexpr int stageCount = 15;

/** The chain's stages in signal order; the load report shows the same rows. */
inline constexpr std::array<StageRow, stageCount> stageTable { {
    { "IN", nullptr, nullptr },
    { "TUNER", "tuner_on", nullptr },
    { "GATE", "gate_on", nullptr },
    { "COMP", "comp_on", "comp_present" },
    { "OCTAVE", "octave_on", "octave_present" },
    { "ENVELOPE", "filter_on", "filter_present" },
    { "DRIVE", "drive_on", "drive_present" },
    { "AMP", "preamp_on", nullptr },
    { "CHORUS", "chorus_on", "chorus_present" },
    { "PHASER", "phaser_on", nullptr },
    { "DELAY", "delay_on", "delay_present" },
    { "REVERB", "reverb_on", "reverb_present" },
    { "CAB IR", "cab_on", nullptr },
    { "LIMIT", "limiter_on", nullptr },
    { "OUT", nullptr, nullptr },
} };

enum Stage
{
    stageInput = 0, stageTuner, stageGate, stageCompressor, stageOctave, stageEnvelope, stageDrive,
    stageAmp, stageChorus, stagePhaser, stageDelay, stageReverb, stageCabinet, stageLimiter, stageOutput
};
} // namespace meridian
