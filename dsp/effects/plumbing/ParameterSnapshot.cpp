/*
 * Turns the raw float atomics into one plain struct of settings for a block. Each field starts at
 * its struct default, and the read helpers replace it only if its source pointer is set, whereas
 * an on state comes from onRule, which treats a missing switch as on. The loads are relaxed and
 * independent, so a snapshot taken during a change can mix old and new values.
 */
#include "dsp/effects/plumbing/ParameterSnapshot.h"

#include <cmath>

namespace meridian::dsp
{
namespace
{
using Raw = SnapshotSources::Raw;

// Exactly 0.5 counts as off, and so does NaN, because the comparison is then false.
bool isSet (float raw) noexcept { return raw > 0.5f; }

void readValue (Raw source, float& field) noexcept
{
    if (source != nullptr)
        field = source->load (std::memory_order_relaxed);
}

void readSwitch (Raw source, bool& field) noexcept
{
    if (source != nullptr)
        field = isSet (source->load (std::memory_order_relaxed));
}

void readChoice (Raw source, int& field) noexcept
{
    if (source != nullptr)
        field = roundedChoice (source->load (std::memory_order_relaxed));
}

// A missing switch counts as true.
bool switchOrTrue (Raw source) noexcept
{
    return source == nullptr || isSet (source->load (std::memory_order_relaxed));
}

// On needs both the stage's presence and its own switch. A null source can't turn a stage off, so
// a stage that the edition lacks must be excluded by the caller.
bool onRule (Raw on, Raw present) noexcept
{
    const bool isPresent = switchOrTrue (present);
    const bool isOn = switchOrTrue (on);
    return isPresent && isOn;
}
} // namespace

std::int32_t roundedChoice (float raw) noexcept
{
    // Converting NaN, an infinity or an out-of-range float to an integer is undefined; this test
    // catches the first two, and finite values must already fit. In the default rounding mode 2.5
    // gives 2 and 3.5 gives 4.
    if (! std::isfinite (raw))
        return 0;
    return static_cast<std::int32_t> (std::nearbyint (raw));
}

ParameterSnapshot snapshotParameters (const SnapshotSources& s, double hostBpm) noexcept
{
    ParameterSnapshot p;
    const bool isBass = s.kind == EditionKind::bass;

    // The gate has no presence source, so its switch alone decides.
    p.gateOn = onRule (s.gateOn, nullptr);
    readValue (s.gateThreshold, p.gateThresholdDb);
    // Choice 0 means mute at the start; without a source the default false stays.
    if (s.gatePos != nullptr)
        p.gateMuteAtStart = roundedChoice (s.gatePos->load (std::memory_order_relaxed)) == 0;
    // Folds the choice to two values: 0 or below gives 0, and 1, 2 or more give 1.
    if (s.gateDecay != nullptr)
        p.gateDecayMetal = roundedChoice (s.gateDecay->load (std::memory_order_relaxed)) > 0 ? 1 : 0;

    // The edition test is essential: with both pointers null, onRule returns true and would switch
    // on a compressor the edition doesn't have.
    p.compOn = (isBass || s.hasCompressor) && onRule (s.compOn, s.compPresent);
    readValue (s.comp, p.comp);
    readValue (s.compThreshold, p.compThreshold);
    readValue (s.compRatio, p.compRatio);
    readChoice (s.compAttack, p.compAttack);
    readChoice (s.compRelease, p.compRelease);
    readChoice (s.compCharacter, p.compCharacter);

    p.octaveOn = (isBass || s.hasOctave) && onRule (s.octaveOn, s.octavePresent);
    readValue (s.octave, p.octave);
    readValue (s.octaveToneHz, p.octaveToneHz);

    // Only the bass edition can turn this on, whatever the switches say; the values below are
    // still read.
    p.filterOn = isBass && onRule (s.filterOn, s.filterPresent);
    readValue (s.filter, p.filter);
    readChoice (s.filterMode, p.filterMode);
    readChoice (s.filterDirection, p.filterDirection);
    readValue (s.filterResonance, p.filterResonance);
    readChoice (s.filterRange, p.filterRange);
    readSwitch (s.filterKeepLows, p.filterKeepLows);
    readValue (s.filterKeepHz, p.filterKeepHz);
    readValue (s.filterReleaseMs, p.filterReleaseMs);

    p.chorusOn = isBass && onRule (s.chorusOn, s.chorusPresent);
    readValue (s.chorus, p.chorus);
    readValue (s.chorusRateHz, p.chorusRateHz);
    readValue (s.chorusCrossoverHz, p.chorusCrossoverHz);

    // Presence is also kept on its own, so a reader can tell an absent delay from one that is
    // present but off.
    readSwitch (s.delayPresent, p.delayPresent);
    p.delayOn = onRule (s.delayOn, s.delayPresent);
    readSwitch (s.delayPlace, p.delayPost);
    readSwitch (s.delaySync, p.delaySync);
    readSwitch (s.delayHostTempo, p.delayHostTempo);
    readChoice (s.delayDiv, p.delayDiv);
    readValue (s.delayBpm, p.delayBpm);
    p.hostBpm = hostBpm;
    readValue (s.delayTimeMs, p.delayTimeMs);
    readValue (s.delayRepeats, p.delayRepeats);
    readValue (s.delayDark, p.delayDark);
    readValue (s.delayOffset, p.delayOffset);
    readValue (s.delayMix, p.delayMix);

    readSwitch (s.reverbPresent, p.reverbPresent);
    p.reverbOn = onRule (s.reverbOn, s.reverbPresent);
    readSwitch (s.reverbPlace, p.reverbPost);
    readChoice (s.reverbType, p.reverbType);
    readValue (s.reverbMix, p.reverbMix);
    readValue (s.reverbDecay, p.reverbDecay);
    readValue (s.reverbPredelay, p.reverbPredelay);
    readValue (s.reverbHpfHz, p.reverbHpfHz);

    p.cabOn = onRule (s.cabOn, nullptr);
    readValue (s.cabMix, p.cabMix);

    // Read with readSwitch rather than onRule, so a missing switch leaves this filter off, the
    // opposite of the stages above.
    readSwitch (s.bassHpfOn, p.bassHpfOn);
    readChoice (s.bassHpf, p.bassHpf);
    readValue (s.bassHpfHz4, p.bassHpfHz4);
    readValue (s.bassHpfHz5, p.bassHpfHz5);
    readSwitch (s.bassLpfOn, p.bassLpfOn);
    readChoice (s.bassLpf, p.bassLpf);
    readValue (s.bassLpfHzFingers, p.bassLpfHzFingers);
    readValue (s.bassLpfHzSlap, p.bassLpfHzSlap);
    return p;
}
} // namespace meridian::dsp
