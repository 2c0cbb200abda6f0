#pragma once

#include "processor/parameters/StageTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace meridian
{
struct Product;

/** Raw-value pointers of every parameter the chain and the timer read, resolved once at
    construction so the audio thread never looks a parameter up by id. A pointer is null
    when the edition's layout lacks the id; a null stage switch or presence counts as on. */
struct ParameterPointers
{
    using Raw = std::atomic<float>*;

    // Amp EQ: cut filters, shelves, mode and the third band's switch.
    Raw eqHpfOn = nullptr, eqHpfHz = nullptr, eqHpfSlope = nullptr;
    Raw eqLoDb = nullptr, eqLoHz = nullptr, eqHiDb = nullptr, eqHiHz = nullptr;
    Raw eqLpfOn = nullptr, eqLpfHz = nullptr, eqLpfSlope = nullptr;
    Raw eqMode = nullptr, eqB3On = nullptr;
    std::array<Raw, 3> eqBandDb {}, eqBandHz {}, eqBandQ {};

    Raw inTrim = nullptr, outTrim = nullptr, tunerMute = nullptr, stereoMode = nullptr;
    Raw preampSmooth = nullptr;

    Raw cabHpfOn = nullptr, cabHpfHz = nullptr, cabHpfSlope = nullptr;
    Raw cabLpfOn = nullptr, cabLpfHz = nullptr, cabLpfSlope = nullptr;
    Raw cabTrimOn = nullptr, cabTrim = nullptr, cabPhase = nullptr;

    Raw limiterCeiling = nullptr, outBoost = nullptr, preampBoost = nullptr;
    std::array<Raw, 2> preampSel {};

    std::array<Raw, stageCount> stageSwitches {};
    std::array<Raw, stageCount> stagePresence {};

    // Compressor, amp blend, bass filters, octave, envelope filter and chorus.
    Raw comp = nullptr, compAttack = nullptr, compRelease = nullptr, compCharacter = nullptr;
    Raw ampBlendWet = nullptr, ampBlendHz = nullptr, ampBlendInvert = nullptr, cabMix = nullptr;
    Raw bassHpf = nullptr, bassHpfHz4 = nullptr, bassHpfHz5 = nullptr;
    Raw bassLpf = nullptr, bassLpfHzFingers = nullptr, bassLpfHzSlap = nullptr;
    Raw octave = nullptr, octaveToneHz = nullptr;
    Raw filter = nullptr, filterMode = nullptr, filterDirection = nullptr, filterResonance = nullptr;
    Raw filterRange = nullptr, filterKeepLows = nullptr, filterKeepHz = nullptr, filterReleaseMs = nullptr;
    Raw chorus = nullptr, chorusRateHz = nullptr, chorusCrossoverHz = nullptr;
    Raw compRatio = nullptr, compThreshold = nullptr, bassHpfOn = nullptr, bassLpfOn = nullptr;

    Raw driveGain = nullptr, driveTone = nullptr, driveVolume = nullptr;
    Raw phaserMix = nullptr, phaserRate = nullptr, phaserDepth = nullptr, phaserFeedback = nullptr;
    Raw phaserStages = nullptr, phaserPlace = nullptr;

    Raw gateThreshold = nullptr, gatePos = nullptr, gateDecay = nullptr;
    Raw delaySync = nullptr, delayTimeMs = nullptr, delayDiv = nullptr, delayBpm = nullptr, delayHostTempo = nullptr;
    Raw delayRepeats = nullptr, delayDark = nullptr, delayOffset = nullptr, delayMix = nullptr;
    Raw reverbType = nullptr, reverbMix = nullptr, reverbDecay = nullptr, reverbPredelay = nullptr;
    Raw delayPlace = nullptr, reverbPlace = nullptr, reverbHpfHz = nullptr, packLevelComp = nullptr;
    Raw preampGain = nullptr;

    /** Looks every id up in `parameters`, in the processor's fixed order. */
    void resolve (juce::AudioProcessorValueTreeState& parameters, const Product& product);

    /** A stage is switched on when its switch and presence values (where present) exceed 0.5. */
    static bool isOn (const Raw p) noexcept { return p == nullptr || p->load (std::memory_order_relaxed) > 0.5f; }
    bool stageOn (int stage) const noexcept
    {
        return isOn (stageSwitches[static_cast<std::size_t> (stage)])
               && isOn (stagePresence[static_cast<std::size_t> (stage)]);
    }
};
} // namespace meridian
