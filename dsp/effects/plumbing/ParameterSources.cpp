#include "dsp/effects/plumbing/ParameterSources.h"

namespace meridian::dsp
{
SnapshotSources snapshotSourcesFor (const ParameterLookup& find, const ProductFlags& product)
{
    SnapshotSources s;
    s.kind = product.kind;
    s.hasCompressor = product.hasCompressor;
    s.hasOctave = product.hasOctave;
    s.gateOn = find ("gate_on");
    s.gateThreshold = find ("gate_threshold");
    s.gatePos = find ("gate_pos");
    s.gateDecay = find ("gate_decay");
    s.compOn = find ("comp_on");
    s.compPresent = find ("comp_present");
    s.comp = find ("comp");
    s.compThreshold = find ("comp_threshold");
    s.compRatio = find ("comp_ratio");
    s.compAttack = find ("comp_attack");
    s.compRelease = find ("comp_release");
    s.compCharacter = find ("comp_character");
    s.octaveOn = find ("octave_on");
    s.octavePresent = find ("octave_present");
    s.octave = find ("octave");
    s.octaveToneHz = find ("octave_tone_hz");
    s.filterOn = find ("filter_on");
    s.filterPresent = find ("filter_present");
    s.filter = find ("filter");
    s.filterMode = find ("filter_mode");
    s.filterDirection = find ("filter_direction");
    s.filterResonance = find ("filter_resonance");
    s.filterRange = find ("filter_range");
    s.filterKeepLows = find ("filter_keep_lows");
    s.filterKeepHz = find ("filter_keep_hz");
    s.filterReleaseMs = find ("filter_release_ms");
    s.chorusOn = find ("chorus_on");
    s.chorusPresent = find ("chorus_present");
    s.chorus = find ("chorus");
    s.chorusRateHz = find ("chorus_rate_hz");
    s.chorusCrossoverHz = find ("chorus_crossover_hz");
    s.delayOn = find ("delay_on");
    s.delayPresent = find ("delay_present");
    s.delayPlace = find ("delay_place");
    s.delaySync = find ("delay_sync");
    s.delayHostTempo = find ("delay_host_tempo");
    s.delayDiv = find ("delay_div");
    s.delayBpm = find ("delay_bpm");
    s.delayTimeMs = find ("delay_time_ms");
    s.delayRepeats = find ("delay_repeats");
    s.delayDark = find ("delay_dark");
    s.delayOffset = find ("delay_offset");
    s.delayMix = find ("delay_mix");
    s.reverbOn = find ("reverb_on");
    s.reverbPresent = find ("reverb_present");
    s.reverbPlace = find ("reverb_place");
    s.reverbType = find ("reverb_type");
    s.reverbMix = find ("reverb_mix");
    s.reverbDecay = find ("reverb_decay");
    s.reverbPredelay = find ("reverb_predelay");
    s.reverbHpfHz = find ("reverb_hpf_hz");
    s.cabOn = find ("cab_on");
    s.cabMix = find ("cab_mix");
    s.bassHpfOn = find ("bass_hpf_on");
    s.bassHpf = find ("bass_hpf");
    s.bassHpfHz4 = find ("bass_hpf_hz_4");
    s.bassHpfHz5 = find ("bass_hpf_hz_5");
    s.bassLpfOn = find ("bass_lpf_on");
    s.bassLpf = find ("bass_lpf");
    s.bassLpfHzFingers = find ("bass_lpf_hz_fingers");
    s.bassLpfHzSlap = find ("bass_lpf_hz_slap");
    return s;
}

DelayParameterSources delayParameterSourcesFor (const ParameterLookup& find)
{
    return { find ("delay_sync"), find ("delay_host_tempo"), find ("delay_div"), find ("delay_bpm"), find ("delay_time_ms"),
             find ("delay_repeats"), find ("delay_dark"), find ("delay_offset"), find ("delay_mix") };
}

ReverbParameterSources reverbParameterSourcesFor (const ParameterLookup& find)
{
    return { find ("reverb_type"), find ("reverb_mix"), find ("reverb_decay"), find ("reverb_predelay"), find ("reverb_hpf_hz") };
}

EqParameterSources eqParameterSourcesFor (const ParameterLookup& find)
{
    EqParameterSources s;
    s.hpOn = find ("preamp_eq_hpf_on");
    s.hpHz = find ("preamp_eq_hpf_hz");
    s.hpSlope = find ("preamp_eq_hpf_slope");
    s.lpOn = find ("preamp_eq_lpf_on");
    s.lpHz = find ("preamp_eq_lpf_hz");
    s.lpSlope = find ("preamp_eq_lpf_slope");
    s.loDb = find ("preamp_eq_lo_db");
    s.loHz = find ("preamp_eq_lo_hz");
    s.hiDb = find ("preamp_eq_hi_db");
    s.hiHz = find ("preamp_eq_hi_hz");
    s.b1Db = find ("preamp_eq_b1_db");
    s.b1Hz = find ("preamp_eq_b1_hz");
    s.b1Q = find ("preamp_eq_b1_q");
    s.b2Db = find ("preamp_eq_b2_db");
    s.b2Hz = find ("preamp_eq_b2_hz");
    s.b2Q = find ("preamp_eq_b2_q");
    s.b3On = find ("preamp_eq_b3_on");
    s.b3Db = find ("preamp_eq_b3_db");
    s.b3Hz = find ("preamp_eq_b3_hz");
    s.b3Q = find ("preamp_eq_b3_q");
    return s;
}
} // namespace meridian::dsp
