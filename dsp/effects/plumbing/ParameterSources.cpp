/*
 * Copies entries of one resolved pointer table into the smaller records that the effect modules
 * read. For the snapshot, the table's per-stage arrays are flattened into named fields, with the
 * edition's kind and feature flags alongside. Pointers are copied rather than values, so later
 * parameter changes show through the records, and the parameters must outlive them.
 */
#include "dsp/effects/plumbing/ParameterSources.h"

namespace meridian::dsp
{
SnapshotSources snapshotSourcesFor (const ParameterPointers& p, const EditionFeatures& edition)
{
    // The stage constants index both arrays, and the cast does no range check, so a constant must
    // lie within the array's size.
    const auto stageSwitch = [&p] (int stage) { return p.stageSwitches[static_cast<std::size_t> (stage)]; };
    const auto stagePresence = [&p] (int stage) { return p.stagePresence[static_cast<std::size_t> (stage)]; };

    SnapshotSources s;
    // These three are copied by value, so a later change to the edition needs a new record.
    // snapshotParameters uses them to keep on states false for stages the edition doesn't offer.
    s.kind = edition.kind;
    s.hasCompressor = edition.hasCompressor;
    s.hasOctave = edition.hasOctave;
    // No presence pointer is copied for the gate or the cabinet, because SnapshotSources has no
    // field for one.
    s.gateOn = stageSwitch (stageGate);
    s.gateThreshold = p.gateThreshold;
    s.gatePos = p.gatePos;
    s.gateDecay = p.gateDecay;
    s.compOn = stageSwitch (stageCompressor);
    s.compPresent = stagePresence (stageCompressor);
    s.comp = p.comp;
    s.compThreshold = p.compThreshold;
    s.compRatio = p.compRatio;
    s.compAttack = p.compAttack;
    s.compRelease = p.compRelease;
    s.compCharacter = p.compCharacter;
    s.octaveOn = stageSwitch (stageOctave);
    s.octavePresent = stagePresence (stageOctave);
    s.octave = p.octave;
    s.octaveToneHz = p.octaveToneHz;
    // The filter's switch and presence sit under the envelope stage's index, while its settings
    // use filter names.
    s.filterOn = stageSwitch (stageEnvelope);
    s.filterPresent = stagePresence (stageEnvelope);
    s.filter = p.filter;
    s.filterMode = p.filterMode;
    s.filterDirection = p.filterDirection;
    s.filterResonance = p.filterResonance;
    s.filterRange = p.filterRange;
    s.filterKeepLows = p.filterKeepLows;
    s.filterKeepHz = p.filterKeepHz;
    s.filterReleaseMs = p.filterReleaseMs;
    s.chorusOn = stageSwitch (stageChorus);
    s.chorusPresent = stagePresence (stageChorus);
    s.chorus = p.chorus;
    s.chorusRateHz = p.chorusRateHz;
    s.chorusCrossoverHz = p.chorusCrossoverHz;
    s.delayOn = stageSwitch (stageDelay);
    s.delayPresent = stagePresence (stageDelay);
    // Ends up in the snapshot as delayPost, where a value above 0.5 means true; reverbPlace
    // likewise becomes reverbPost.
    s.delayPlace = p.delayPlace;
    s.delaySync = p.delaySync;
    s.delayHostTempo = p.delayHostTempo;
    s.delayDiv = p.delayDiv;
    s.delayBpm = p.delayBpm;
    s.delayTimeMs = p.delayTimeMs;
    s.delayRepeats = p.delayRepeats;
    s.delayDark = p.delayDark;
    s.delayOffset = p.delayOffset;
    s.delayMix = p.delayMix;
    s.reverbOn = stageSwitch (stageReverb);
    s.reverbPresent = stagePresence (stageReverb);
    s.reverbPlace = p.reverbPlace;
    s.reverbType = p.reverbType;
    s.reverbMix = p.reverbMix;
    s.reverbDecay = p.reverbDecay;
    s.reverbPredelay = p.reverbPredelay;
    s.reverbHpfHz = p.reverbHpfHz;
    s.cabOn = stageSwitch (stageCabinet);
    s.cabMix = p.cabMix;
    // The bass high-pass and low-pass switches are plain table entries, not stage switches, and
    // have no presence pointer.
    s.bassHpfOn = p.bassHpfOn;
    s.bassHpf = p.bassHpf;
    s.bassHpfHz4 = p.bassHpfHz4;
    s.bassHpfHz5 = p.bassHpfHz5;
    s.bassLpfOn = p.bassLpfOn;
    s.bassLpf = p.bassLpf;
    s.bassLpfHzFingers = p.bassLpfHzFingers;
    s.bassLpfHzSlap = p.bassLpfHzSlap;
    return s;
}

DelayParameterSources delayParameterSourcesFor (const ParameterPointers& p)
{
    // The braces bind by position, so this order must follow the declaration of
    // DelayParameterSources. Swapping two entries of the same type would still compile and feed
    // one setting from another's parameter.
    return { p.delaySync, p.delayHostTempo, p.delayDiv, p.delayBpm, p.delayTimeMs,
             p.delayRepeats, p.delayDark, p.delayOffset, p.delayMix };
}

ReverbParameterSources reverbParameterSourcesFor (const ParameterPointers& p)
{
    // Positional as well: type, mix, decay, pre-delay, then high-pass frequency.
    return { p.reverbType, p.reverbMix, p.reverbDecay, p.reverbPredelay, p.reverbHpfHz };
}

EqParameterSources eqParameterSourcesFor (const ParameterPointers& p)
{
    EqParameterSources s;
    s.hpOn = p.eqHpfOn;
    s.hpHz = p.eqHpfHz;
    s.hpSlope = p.eqHpfSlope;
    s.lpOn = p.eqLpfOn;
    s.lpHz = p.eqLpfHz;
    s.lpSlope = p.eqLpfSlope;
    s.loDb = p.eqLoDb;
    s.loHz = p.eqLoHz;
    s.hiDb = p.eqHiDb;
    s.hiHz = p.eqHiHz;
    // The table counts bands from 0 and the record from 1, so b1 reads index 0 and b3 reads index
    // 2.
    s.b1Db = p.eqBandDb[0];
    s.b1Hz = p.eqBandHz[0];
    s.b1Q = p.eqBandQ[0];
    s.b2Db = p.eqBandDb[1];
    s.b2Hz = p.eqBandHz[1];
    s.b2Q = p.eqBandQ[1];
    // Band 3 is the only one of the three bands that gets a switch here.
    s.b3On = p.eqB3On;
    s.b3Db = p.eqBandDb[2];
    s.b3Hz = p.eqBandHz[2];
    s.b3Q = p.eqBandQ[2];
    return s;
}
} // namespace meridian::dsp
