#pragma once

#include "resources/EditionKind.h"

#include <atomic>
#include <cstdint>

namespace meridian::dsp
{
/** One block's copy of the settings that the effect modules read. Units are the
    parameters' own (percent, dB, Hz, choice indices); the modules convert. */
struct ParameterSnapshot
{
    bool gateOn = false;
    float gateThresholdDb = -50.0f;
    bool gateMuteAtStart = false;
    int gateDecayMetal = 0;
    bool compOn = false;
    float comp = 0.0f;
    float compThreshold = -24.0f;
    float compRatio = 4.0f;
    int compAttack = 1;
    int compRelease = 0;
    int compCharacter = 2;
    bool octaveOn = false;
    float octave = 0.0f;
    float octaveToneHz = 120.0f;
    bool filterOn = false;
    float filter = 0.0f;
    int filterMode = 0;
    int filterDirection = 0;
    float filterResonance = 4.0f;
    int filterRange = 1;
    bool filterKeepLows = true;
    float filterKeepHz = 150.0f;
    float filterReleaseMs = 120.0f;
    bool chorusOn = false;
    float chorus = 0.0f;
    float chorusRateHz = 0.7f;
    float chorusCrossoverHz = 200.0f;
    bool delayPresent = true;
    bool delayOn = true;
    bool delayPost = false;
    bool delaySync = true;
    bool delayHostTempo = true;
    int delayDiv = 5;
    float delayBpm = 120.0f;
    double hostBpm = 0.0;
    float delayTimeMs = 350.0f;
    float delayRepeats = 35.0f;
    float delayDark = 45.0f;
    float delayOffset = 0.0f;
    float delayMix = 0.0f;
    bool reverbPresent = true;
    bool reverbOn = true;
    bool reverbPost = false;
    int reverbType = 3;
    float reverbMix = 30.0f;
    float reverbDecay = 1.0f;
    float reverbPredelay = 0.0f;
    float reverbHpfHz = 120.0f;
    bool cabOn = true;
    float cabMix = 70.0f;
    bool bassHpfOn = false;
    int bassHpf = 0;
    float bassHpfHz4 = 32.0f;
    float bassHpfHz5 = 22.0f;
    bool bassLpfOn = false;
    int bassLpf = 0;
    float bassLpfHzFingers = 4500.0f;
    float bassLpfHzSlap = 9500.0f;
};

/** Where the snapshot reads from: the raw values the parameter tree keeps (null when
    the edition's layout lacks the id) and the product's kind and feature flags.
    Filled once, off the audio thread. */
struct SnapshotSources
{
    using Raw = const std::atomic<float>*;

    EditionKind kind = EditionKind::guitar;
    bool hasCompressor = false;
    bool hasOctave = false;

    Raw gateOn = nullptr, gateThreshold = nullptr, gatePos = nullptr, gateDecay = nullptr;
    Raw compOn = nullptr, compPresent = nullptr, comp = nullptr, compThreshold = nullptr, compRatio = nullptr,
        compAttack = nullptr, compRelease = nullptr, compCharacter = nullptr;
    Raw octaveOn = nullptr, octavePresent = nullptr, octave = nullptr, octaveToneHz = nullptr;
    Raw filterOn = nullptr, filterPresent = nullptr, filter = nullptr, filterMode = nullptr, filterDirection = nullptr,
        filterResonance = nullptr, filterRange = nullptr, filterKeepLows = nullptr, filterKeepHz = nullptr,
        filterReleaseMs = nullptr;
    Raw chorusOn = nullptr, chorusPresent = nullptr, chorus = nullptr, chorusRateHz = nullptr,
        chorusCrossoverHz = nullptr;
    Raw delayOn = nullptr, delayPresent = nullptr, delayPlace = nullptr, delaySync = nullptr,
        delayHostTempo = nullptr, delayDiv = nullptr, delayBpm = nullptr, delayTimeMs = nullptr,
        delayRepeats = nullptr, delayDark = nullptr, delayOffset = nullptr, delayMix = nullptr;
    Raw reverbOn = nullptr, reverbPresent = nullptr, reverbPlace = nullptr, reverbType = nullptr,
        reverbMix = nullptr, reverbDecay = nullptr, reverbPredelay = nullptr, reverbHpfHz = nullptr;
    Raw cabOn = nullptr, cabMix = nullptr;
    Raw bassHpfOn = nullptr, bassHpf = nullptr, bassHpfHz4 = nullptr, bassHpfHz5 = nullptr;
    Raw bassLpfOn = nullptr, bassLpf = nullptr, bassLpfHzFingers = nullptr, bassLpfHzSlap = nullptr;
};

/** Fills a snapshot from the sources; any thread, no allocation, no lock.
    hostBpm is stored as given (0 when the host reports no tempo). */
[[nodiscard]] ParameterSnapshot snapshotParameters (const SnapshotSources& sources, double hostBpm) noexcept;

/** A choice value rounded to the nearest integer, ties to even. */
[[nodiscard]] std::int32_t roundedChoice (float raw) noexcept;
} // namespace meridian::dsp
