/*
 * Fills the struct in one pass by asking the parameter tree for the atomic behind each id. Ids
 * come from literals, from helper functions for the bands and selectors, and from the stage table
 * for switches and presences. The product decides which effect groups are looked up. A skipped
 * group is not assigned at all, so its fields keep the null of a freshly constructed struct. An id
 * the tree does not know also gives null, and nothing here reports it.
 */
#include "processor/parameters/ParameterPointers.h"

#include "processor/parameters/ParameterLayout.h"
#include "processor/edition/Product.h"

namespace meridian
{
void ParameterPointers::resolve (juce::AudioProcessorValueTreeState& parameters, const Product& product)
{
    // The atomics belong to the tree, so these pointers must not be used after it is gone. They
    // hold values in the parameter's own range, not normalised: a choice reads as its index, a
    // switch as 0 or 1.
    auto raw = [&parameters] (const juce::String& id) { return parameters.getRawParameterValue (id); };
    const juce::String eq ("preamp_eq_");

    // The prefix completes each id: eq + "hpf_on" looks up "preamp_eq_hpf_on".
    eqHpfOn = raw (eq + "hpf_on"); eqHpfHz = raw (eq + "hpf_hz"); eqHpfSlope = raw (eq + "hpf_slope");
    eqLoDb = raw (eq + "lo_db"); eqLoHz = raw (eq + "lo_hz"); eqHiDb = raw (eq + "hi_db"); eqHiHz = raw (eq + "hi_hz");
    eqLpfOn = raw (eq + "lpf_on"); eqLpfHz = raw (eq + "lpf_hz"); eqLpfSlope = raw (eq + "lpf_slope");
    eqMode = raw ("preamp_eq_mode"); eqB3On = raw ("preamp_eq_b3_on");
    for (int band = 0; band < 3; ++band)
    {
        const auto b = static_cast<std::size_t> (band);
        eqBandDb[b] = raw (eqBandDbId (band));
        eqBandHz[b] = raw (eqBandHzId (band));
        eqBandQ[b] = raw (eqBandQId (band));
    }

    inTrim = raw ("in_trim"); outTrim = raw ("out_trim"); tunerMute = raw ("tuner_mute"); stereoMode = raw ("stereo_mode");
    preampSmooth = raw ("preamp_smooth");

    cabHpfOn = raw ("cab_hpf_on"); cabHpfHz = raw ("cab_hpf_hz"); cabHpfSlope = raw ("cab_hpf_slope");
    cabLpfOn = raw ("cab_lpf_on"); cabLpfHz = raw ("cab_lpf_hz"); cabLpfSlope = raw ("cab_lpf_slope");
    cabTrimOn = raw ("cab_trim_on"); cabTrim = raw ("cab_trim"); cabPhase = raw ("cab_phase");

    limiterCeiling = raw ("limiter_ceiling"); outBoost = raw ("out_boost"); preampBoost = raw ("preamp_boost");
    preampSel[0] = raw (selectorParamId ("preamp", 0));
    preampSel[1] = raw (selectorParamId ("preamp", 1));

    // Index s is the row in the stage table, and stageOn uses the same index, so the Stage enum
    // and the table must keep one order. Row 3 yields "comp_on" and "comp_present"; row 0 has
    // neither id, so both entries are null and stageOn (0) is true.
    for (std::size_t s = 0; s < stageTable.size(); ++s)
    {
        stageSwitches[s] = stageTable[s].switchId != nullptr ? raw (stageTable[s].switchId) : nullptr;
        stagePresence[s] = stageTable[s].presenceId != nullptr ? raw (stageTable[s].presenceId) : nullptr;
    }
    // Must follow the loop, which has just stored the "tuner_on" pointer. The tuner row has no
    // presence id either, so stageOn then returns true for it whatever that parameter holds.
    if (! product.hasTuner)
        stageSwitches[stageTuner] = nullptr;

    // The bass group is taken whole, without asking hasCompressor or hasOctave. The drive and
    // phaser pointers are not assigned on this path.
    if (product.isBass())
    {
        comp = raw ("comp"); compAttack = raw ("comp_attack"); compRelease = raw ("comp_release");
        compCharacter = raw ("comp_character"); ampBlendWet = raw ("amp_blend_wet"); ampBlendHz = raw ("amp_blend_hz");
        ampBlendInvert = raw ("amp_blend_invert"); cabMix = raw ("cab_mix"); bassHpf = raw ("bass_hpf");
        bassHpfHz4 = raw ("bass_hpf_hz_4"); bassHpfHz5 = raw ("bass_hpf_hz_5"); bassLpf = raw ("bass_lpf");
        bassLpfHzFingers = raw ("bass_lpf_hz_fingers"); bassLpfHzSlap = raw ("bass_lpf_hz_slap");
        octave = raw ("octave"); octaveToneHz = raw ("octave_tone_hz"); filter = raw ("filter");
        filterMode = raw ("filter_mode"); filterDirection = raw ("filter_direction");
        filterResonance = raw ("filter_resonance"); filterRange = raw ("filter_range");
        filterKeepLows = raw ("filter_keep_lows"); filterKeepHz = raw ("filter_keep_hz");
        filterReleaseMs = raw ("filter_release_ms"); chorus = raw ("chorus"); chorusRateHz = raw ("chorus_rate_hz");
        chorusCrossoverHz = raw ("chorus_crossover_hz"); bassHpfOn = raw ("bass_hpf_on"); bassLpfOn = raw ("bass_lpf_on");
        compRatio = raw ("comp_ratio"); compThreshold = raw ("comp_threshold");
    }
    else
    {
        // The four flags are independent, so a group can be resolved without the others. The amp
        // blend, bass filter, envelope filter and chorus pointers are not assigned on this path.
        if (product.hasCompressor)
        {
            comp = raw ("comp"); compAttack = raw ("comp_attack"); compRelease = raw ("comp_release");
            compCharacter = raw ("comp_character"); compRatio = raw ("comp_ratio"); compThreshold = raw ("comp_threshold");
        }
        if (product.hasOctave)
        {
            octave = raw ("octave");
            octaveToneHz = raw ("octave_tone_hz");
        }
        if (product.hasDrive)
        {
            driveGain = raw ("drive_gain"); driveTone = raw ("drive_tone"); driveVolume = raw ("drive_volume");
        }
        if (product.hasPhaser)
        {
            phaserMix = raw ("phaser_mix"); phaserRate = raw ("phaser_rate"); phaserDepth = raw ("phaser_depth");
            phaserFeedback = raw ("phaser_feedback"); phaserStages = raw ("phaser_stages"); phaserPlace = raw ("phaser_place");
        }
    }

    gateThreshold = raw ("gate_threshold"); gatePos = raw ("gate_pos"); gateDecay = raw ("gate_decay");
    delaySync = raw ("delay_sync"); delayTimeMs = raw ("delay_time_ms"); delayDiv = raw ("delay_div");
    delayBpm = raw ("delay_bpm"); delayHostTempo = raw ("delay_host_tempo"); delayRepeats = raw ("delay_repeats");
    delayDark = raw ("delay_dark"); delayOffset = raw ("delay_offset"); delayMix = raw ("delay_mix");
    reverbType = raw ("reverb_type"); reverbMix = raw ("reverb_mix"); reverbDecay = raw ("reverb_decay");
    reverbPredelay = raw ("reverb_predelay"); delayPlace = raw ("delay_place"); reverbPlace = raw ("reverb_place");
    reverbHpfHz = raw ("reverb_hpf_hz"); packLevelComp = raw ("pack_level_comp"); preampGain = raw ("preamp_gain");
}
} // namespace meridian
