/*
 * Names the parameters' id texts as compile-time constants, with arrays where code walks a
 * numbered family by index. ParameterPointers::resolve hands these texts to a lookup that yields
 * null for an id it does not find, so a wrong text still compiles and shows only at run time as a
 * missing parameter. An Id is a bare pointer, so == compares addresses; compare the characters
 * instead. The constants are inline, so each stays a single object however many translation units
 * include the header.
 */
#pragma once

#include <array>

/** Every parameter id of every edition, each text written once. The texts are saved in
    states and presets: never change one. */
namespace meridian::ids
{
using Id = const char*;

// Host and edition
inline constexpr Id bypass = "bypass";
// ParameterPointers::resolve does not name this id, so that struct has no field of its own for it.
inline constexpr Id vesperChannel = "vesper_channel";

// Input, output and limiter
inline constexpr Id inTrim = "in_trim";
inline constexpr Id outTrim = "out_trim";
inline constexpr Id outBoost = "out_boost";
inline constexpr Id limiterOn = "limiter_on";
inline constexpr Id limiterCeiling = "limiter_ceiling";
inline constexpr Id stereoMode = "stereo_mode";
inline constexpr Id packLevelComp = "pack_level_comp";

// Tuner and gate
inline constexpr Id tunerOn = "tuner_on";
inline constexpr Id tunerMute = "tuner_mute";
inline constexpr Id gateOn = "gate_on";
inline constexpr Id gateThreshold = "gate_threshold";
inline constexpr Id gatePos = "gate_pos";
inline constexpr Id gateDecay = "gate_decay";

// Amp
inline constexpr Id preampOn = "preamp_on";
inline constexpr Id preampDevice = "preamp_device";
inline constexpr Id preampGain = "preamp_gain";
inline constexpr Id preampBoost = "preamp_boost";
inline constexpr Id preampSmooth = "preamp_smooth";
// ParameterPointers takes the wet and Hz ids for bass editions only; in other editions both of its
// pointers stay null.
inline constexpr Id ampBlendWet = "amp_blend_wet";
inline constexpr Id ampBlendHz = "amp_blend_hz";
inline constexpr Id ampBlendInvert = "amp_blend_invert";
// Position matters: index k holds the text ending in k + 1, so preampKnobs[0] is "preamp_meas1",
// and ParameterPointers stores the pointer for it at the same index. With fewer texts than the
// declared size the remaining entries would be null pointers, which the lookup would then receive
// as ids.
inline constexpr std::array<Id, 6> preampKnobs { "preamp_meas1", "preamp_meas2", "preamp_meas3",
                                                 "preamp_meas4", "preamp_meas5", "preamp_meas6" };
// Indexed like the knobs: entry 0 is "preamp_sel1" and entry 1 is "preamp_sel2".
inline constexpr std::array<Id, 2> preampSelectors { "preamp_sel1", "preamp_sel2" };

// Amp EQ
inline constexpr Id preampEqMode = "preamp_eq_mode";
inline constexpr Id preampEqHpfOn = "preamp_eq_hpf_on";
inline constexpr Id preampEqHpfHz = "preamp_eq_hpf_hz";
inline constexpr Id preampEqHpfSlope = "preamp_eq_hpf_slope";
inline constexpr Id preampEqLpfOn = "preamp_eq_lpf_on";
inline constexpr Id preampEqLpfHz = "preamp_eq_lpf_hz";
inline constexpr Id preampEqLpfSlope = "preamp_eq_lpf_slope";
inline constexpr Id preampEqLoDb = "preamp_eq_lo_db";
inline constexpr Id preampEqLoHz = "preamp_eq_lo_hz";
inline constexpr Id preampEqHiDb = "preamp_eq_hi_db";
inline constexpr Id preampEqHiHz = "preamp_eq_hi_hz";
// Only the third band has a switch id; it belongs to index 2 of the three band arrays below.
inline constexpr Id preampEqB3On = "preamp_eq_b3_on";
// The gain, frequency and Q arrays run in parallel, and one index means the same band in each of
// them. Index 1, for example, gives "preamp_eq_b2_db", "preamp_eq_b2_hz" and "preamp_eq_b2_q".
// Reordering one array alone would mix the settings of different bands without any error.
inline constexpr std::array<Id, 3> preampEqBandDb { "preamp_eq_b1_db", "preamp_eq_b2_db", "preamp_eq_b3_db" };
inline constexpr std::array<Id, 3> preampEqBandHz { "preamp_eq_b1_hz", "preamp_eq_b2_hz", "preamp_eq_b3_hz" };
inline constexpr std::array<Id, 3> preampEqBandQ { "preamp_eq_b1_q", "preamp_eq_b2_q", "preamp_eq_b3_q" };

// Cabinet
inline constexpr Id cabOn = "cab_on";
inline constexpr Id cabIr = "cab_ir";
inline constexpr Id cabMix = "cab_mix";
// The amp EQ, cabinet and bass groups have similar cut filter ids, and only the prefix keeps them
// apart: "preamp_eq_hpf_on", "cab_hpf_on" and "bass_hpf_on" are three separate parameters.
inline constexpr Id cabHpfOn = "cab_hpf_on";
inline constexpr Id cabHpfHz = "cab_hpf_hz";
inline constexpr Id cabHpfSlope = "cab_hpf_slope";
inline constexpr Id cabLpfOn = "cab_lpf_on";
inline constexpr Id cabLpfHz = "cab_lpf_hz";
inline constexpr Id cabLpfSlope = "cab_lpf_slope";
inline constexpr Id cabTrimOn = "cab_trim_on";
inline constexpr Id cabTrim = "cab_trim";
inline constexpr Id cabPhase = "cab_phase";

// Compressor
inline constexpr Id compOn = "comp_on";
inline constexpr Id compPresent = "comp_present";
// This text is a whole id and also the start of the group's other ids, so code has to match
// complete texts, not prefixes. The same holds for "octave", "filter", "chorus", "bass_hpf" and
// "bass_lpf".
inline constexpr Id comp = "comp";
inline constexpr Id compThreshold = "comp_threshold";
inline constexpr Id compRatio = "comp_ratio";
inline constexpr Id compAttack = "comp_attack";
inline constexpr Id compRelease = "comp_release";
inline constexpr Id compCharacter = "comp_character";

// Octave
inline constexpr Id octaveOn = "octave_on";
inline constexpr Id octavePresent = "octave_present";
inline constexpr Id octave = "octave";
inline constexpr Id octaveToneHz = "octave_tone_hz";

// Envelope filter
inline constexpr Id filterOn = "filter_on";
inline constexpr Id filterPresent = "filter_present";
inline constexpr Id filter = "filter";
inline constexpr Id filterMode = "filter_mode";
inline constexpr Id filterDirection = "filter_direction";
inline constexpr Id filterResonance = "filter_resonance";
inline constexpr Id filterRange = "filter_range";
inline constexpr Id filterKeepLows = "filter_keep_lows";
inline constexpr Id filterKeepHz = "filter_keep_hz";
inline constexpr Id filterReleaseMs = "filter_release_ms";

// Drive
inline constexpr Id driveOn = "drive_on";
inline constexpr Id drivePresent = "drive_present";
inline constexpr Id driveGain = "drive_gain";
inline constexpr Id driveTone = "drive_tone";
inline constexpr Id driveVolume = "drive_volume";

// Chorus
inline constexpr Id chorusOn = "chorus_on";
inline constexpr Id chorusPresent = "chorus_present";
inline constexpr Id chorus = "chorus";
inline constexpr Id chorusRateHz = "chorus_rate_hz";
inline constexpr Id chorusCrossoverHz = "chorus_crossover_hz";

// Phaser
inline constexpr Id phaserOn = "phaser_on";
// Unlike the drive, chorus, delay and reverb groups, the phaser has no presence id here.
inline constexpr Id phaserMix = "phaser_mix";
inline constexpr Id phaserRate = "phaser_rate";
inline constexpr Id phaserDepth = "phaser_depth";
inline constexpr Id phaserFeedback = "phaser_feedback";
inline constexpr Id phaserStages = "phaser_stages";
inline constexpr Id phaserPlace = "phaser_place";

// Delay
inline constexpr Id delayOn = "delay_on";
inline constexpr Id delayPresent = "delay_present";
inline constexpr Id delayPlace = "delay_place";
inline constexpr Id delaySync = "delay_sync";
inline constexpr Id delayHostTempo = "delay_host_tempo";
inline constexpr Id delayDiv = "delay_div";
inline constexpr Id delayBpm = "delay_bpm";
inline constexpr Id delayTimeMs = "delay_time_ms";
inline constexpr Id delayRepeats = "delay_repeats";
inline constexpr Id delayDark = "delay_dark";
inline constexpr Id delayOffset = "delay_offset";
inline constexpr Id delayMix = "delay_mix";

// Reverb
inline constexpr Id reverbOn = "reverb_on";
inline constexpr Id reverbPresent = "reverb_present";
inline constexpr Id reverbPlace = "reverb_place";
inline constexpr Id reverbType = "reverb_type";
inline constexpr Id reverbMix = "reverb_mix";
inline constexpr Id reverbDecay = "reverb_decay";
inline constexpr Id reverbPredelay = "reverb_predelay";
inline constexpr Id reverbHpfHz = "reverb_hpf_hz";

// Bass cut filters
inline constexpr Id bassHpfOn = "bass_hpf_on";
inline constexpr Id bassHpf = "bass_hpf";
// The last digit is part of the saved text and not an array index, so this pair has no array and
// each id is looked up by its own name.
inline constexpr Id bassHpfHz4 = "bass_hpf_hz_4";
inline constexpr Id bassHpfHz5 = "bass_hpf_hz_5";
inline constexpr Id bassLpfOn = "bass_lpf_on";
inline constexpr Id bassLpf = "bass_lpf";
inline constexpr Id bassLpfHzFingers = "bass_lpf_hz_fingers";
inline constexpr Id bassLpfHzSlap = "bass_lpf_hz_slap";

} // namespace meridian::ids
