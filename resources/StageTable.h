#pragma once

#include "resources/ParameterIds.h"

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
    { "TUNER", ids::tunerOn, nullptr, 1, 16, false, true },
    { "GATE", ids::gateOn, nullptr, 2, 16, false, false },
    { "COMP", ids::compOn, ids::compPresent, 3, 16, false, false },
    { "OCTAVE", ids::octaveOn, ids::octavePresent, 4, 16, false, false },
    { "ENVELOPE", ids::filterOn, ids::filterPresent, 5, 16, false, false },
    { "DRIVE", ids::driveOn, ids::drivePresent, 6, 16, false, true },
    { "AMP", ids::preampOn, nullptr, 7, 8, true, true },
    { "CHORUS", ids::chorusOn, ids::chorusPresent, 9, 16, false, false },
    { "PHASER", ids::phaserOn, nullptr, 10, 16, false, true },
    { "DELAY", ids::delayOn, ids::delayPresent, 11, 16, false, true },
    { "REVERB", ids::reverbOn, ids::reverbPresent, 12, 16, false, true },
    { "CAB IR", ids::cabOn, nullptr, 13, 16, true, true },
    { "LIMIT", ids::limiterOn, nullptr, 14, 16, false, false },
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
