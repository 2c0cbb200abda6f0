#pragma once

#include "resources/EditionFeatures.h"
#include "resources/StageTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

namespace meridian
{
/** Raw-value pointers of every parameter the chain and the timer read, resolved once at
    construction so the audio thread never looks a parameter up by id; the chain's modules
    take their pointers from here. A pointer is null when the edition's layout lacks the id
    or the edition lacks the stage; a null stage switch or presence counts as on. */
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

    Raw limiterCeiling = nullptr, outBoost = nullptr, preampBoost = nullptr;
    Raw preampDevice = nullptr, cabIr = nullptr;
    std::array<Raw, 2> preampSel {};
    std::array<Raw, 6> preampKnobs {};

    std::array<Raw, stageCount> stageSwitches {};
    std::array<Raw, stageCount> stagePresence {};

    // Compressor, amp blend, bass filters, octave, envelope filter and chorus.
    Raw comp = nullptr, compAttack = nullptr, compRelease = nullptr, compCharacter = nullptr;
    Raw ampBlendWet = nullptr, ampBlendHz = nullptr, cabMix = nullptr;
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

    /** Finds the raw value kept for an id; null when there is none. */
    using Lookup = std::function<Raw (const char* id)>;

    /** Looks every id up in `parameters`, in a fixed order (message thread). */
    void resolve (juce::AudioProcessorValueTreeState& parameters, const EditionFeatures& edition);
    void resolve (const Lookup& find, const EditionFeatures& edition);

    /** A stage is switched on when its switch and presence values (where present) exceed 0.5. */
    static bool isOn (const Raw p) noexcept { return p == nullptr || p->load (std::memory_order_relaxed) > 0.5f; }
    bool stageOn (int stage) const noexcept
    {
        return isOn (stageSwitches[static_cast<std::size_t> (stage)])
               && isOn (stagePresence[static_cast<std::size_t> (stage)]);
    }
};
} // namespace meridian
