/*
 * Fills the struct's raw pointers by passing each id to a lookup, so that later reads need only an
 * atomic load. The public overload for the parameter tree wraps it in a lookup and calls the other
 * one, which holds all the rules. That one takes the shared ids first, then the stage table's
 * switches and presences, then the ids that depend on the edition, and last the gate, delay and
 * reverb group. The pointers refer to values the tree owns, so the tree has to outlive their use.
 */
#include "resources/ParameterPointers.h"

#include "resources/ParameterIds.h"

namespace meridian
{
void ParameterPointers::resolve (juce::AudioProcessorValueTreeState& parameters, const EditionFeatures& edition)
{
    // The lambda holds the tree by reference, which is enough because the lookup is used only
    // during this call. JUCE returns null for an id the tree does not have.
    resolve ([&parameters] (const char* id) { return parameters.getRawParameterValue (id); }, edition);
}

// Branches that are not taken leave their fields untouched, so those fields are null only because
// of the default initialisers. Resolving the same object again for another edition would keep
// pointers from the first one; start from a fresh object.
void ParameterPointers::resolve (const Lookup& raw, const EditionFeatures& edition)
{
    eqHpfOn = raw (ids::preampEqHpfOn); eqHpfHz = raw (ids::preampEqHpfHz); eqHpfSlope = raw (ids::preampEqHpfSlope);
    eqLoDb = raw (ids::preampEqLoDb); eqLoHz = raw (ids::preampEqLoHz); eqHiDb = raw (ids::preampEqHiDb); eqHiHz = raw (ids::preampEqHiHz);
    eqLpfOn = raw (ids::preampEqLpfOn); eqLpfHz = raw (ids::preampEqLpfHz); eqLpfSlope = raw (ids::preampEqLpfSlope);
    eqMode = raw (ids::preampEqMode); eqB3On = raw (ids::preampEqB3On);
    // The loops over bands, selectors and knobs are bounded by the pointer arrays, so the matching
    // id arrays need at least as many entries.
    for (std::size_t b = 0; b < eqBandDb.size(); ++b)
    {
        eqBandDb[b] = raw (ids::preampEqBandDb[b]);
        eqBandHz[b] = raw (ids::preampEqBandHz[b]);
        eqBandQ[b] = raw (ids::preampEqBandQ[b]);
    }

    inTrim = raw (ids::inTrim); outTrim = raw (ids::outTrim); tunerMute = raw (ids::tunerMute); stereoMode = raw (ids::stereoMode);
    preampSmooth = raw (ids::preampSmooth);

    limiterCeiling = raw (ids::limiterCeiling); outBoost = raw (ids::outBoost); preampBoost = raw (ids::preampBoost);
    preampDevice = raw (ids::preampDevice); cabIr = raw (ids::cabIr);
    for (std::size_t k = 0; k < preampSel.size(); ++k)
        preampSel[k] = raw (ids::preampSelectors[k]);
    for (std::size_t k = 0; k < preampKnobs.size(); ++k)
        preampKnobs[k] = raw (ids::preampKnobs[k]);

    // Slot s belongs to row s of the stage table, which is also how stageOn indexes it. A row
    // without an id gets null directly, so the lookup is never called with a null id from here.
    for (std::size_t s = 0; s < stageTable.size(); ++s)
    {
        stageSwitches[s] = stageTable[s].switchId != nullptr ? raw (stageTable[s].switchId) : nullptr;
        stagePresence[s] = stageTable[s].presenceId != nullptr ? raw (stageTable[s].presenceId) : nullptr;
    }
    // This has to follow the loop, which would otherwise fill the slot again. Since null reads as
    // on, stageOn does not by itself tell a caller that the edition has no tuner.
    if (! edition.hasTuner)
        stageSwitches[stageTuner] = nullptr;

    // Bass editions ask for the whole group without checking feature flags and rely on the lookup
    // to return null for absent ids. The drive and phaser fields are not filled on this path.
    if (edition.isBass())
    {
        comp = raw (ids::comp); compAttack = raw (ids::compAttack); compRelease = raw (ids::compRelease);
        compCharacter = raw (ids::compCharacter); ampBlendWet = raw (ids::ampBlendWet); ampBlendHz = raw (ids::ampBlendHz);
        cabMix = raw (ids::cabMix); bassHpf = raw (ids::bassHpf);
        bassHpfHz4 = raw (ids::bassHpfHz4); bassHpfHz5 = raw (ids::bassHpfHz5); bassLpf = raw (ids::bassLpf);
        bassLpfHzFingers = raw (ids::bassLpfHzFingers); bassLpfHzSlap = raw (ids::bassLpfHzSlap);
        octave = raw (ids::octave); octaveToneHz = raw (ids::octaveToneHz); filter = raw (ids::filter);
        filterMode = raw (ids::filterMode); filterDirection = raw (ids::filterDirection);
        filterResonance = raw (ids::filterResonance); filterRange = raw (ids::filterRange);
        filterKeepLows = raw (ids::filterKeepLows); filterKeepHz = raw (ids::filterKeepHz);
        filterReleaseMs = raw (ids::filterReleaseMs); chorus = raw (ids::chorus); chorusRateHz = raw (ids::chorusRateHz);
        chorusCrossoverHz = raw (ids::chorusCrossoverHz); bassHpfOn = raw (ids::bassHpfOn); bassLpfOn = raw (ids::bassLpfOn);
        compRatio = raw (ids::compRatio); compThreshold = raw (ids::compThreshold);
    }
    else
    {
        // Other editions take only the groups their flags announce; the amp blend, cabMix,
        // envelope filter, chorus and bass filter pointers stay null.
        if (edition.hasCompressor)
        {
            comp = raw (ids::comp); compAttack = raw (ids::compAttack); compRelease = raw (ids::compRelease);
            compCharacter = raw (ids::compCharacter); compRatio = raw (ids::compRatio); compThreshold = raw (ids::compThreshold);
        }
        if (edition.hasOctave)
        {
            octave = raw (ids::octave);
            octaveToneHz = raw (ids::octaveToneHz);
        }
        if (edition.hasDrive)
        {
            driveGain = raw (ids::driveGain); driveTone = raw (ids::driveTone); driveVolume = raw (ids::driveVolume);
        }
        if (edition.hasPhaser)
        {
            phaserMix = raw (ids::phaserMix); phaserRate = raw (ids::phaserRate); phaserDepth = raw (ids::phaserDepth);
            phaserFeedback = raw (ids::phaserFeedback); phaserStages = raw (ids::phaserStages); phaserPlace = raw (ids::phaserPlace);
        }
    }

    gateThreshold = raw (ids::gateThreshold); gatePos = raw (ids::gatePos); gateDecay = raw (ids::gateDecay);
    delaySync = raw (ids::delaySync); delayTimeMs = raw (ids::delayTimeMs); delayDiv = raw (ids::delayDiv);
    delayBpm = raw (ids::delayBpm); delayHostTempo = raw (ids::delayHostTempo); delayRepeats = raw (ids::delayRepeats);
    delayDark = raw (ids::delayDark); delayOffset = raw (ids::delayOffset); delayMix = raw (ids::delayMix);
    reverbType = raw (ids::reverbType); reverbMix = raw (ids::reverbMix); reverbDecay = raw (ids::reverbDecay);
    reverbPredelay = raw (ids::reverbPredelay); delayPlace = raw (ids::delayPlace); reverbPlace = raw (ids::reverbPlace);
    reverbHpfHz = raw (ids::reverbHpfHz); packLevelComp = raw (ids::packLevelComp); preampGain = raw (ids::preampGain);
}
} // namespace meridian
