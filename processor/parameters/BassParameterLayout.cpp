/*
 * Appends the bass parameters to a layout the caller owns. Small helpers wrap JUCE's parameter
 * classes, and addBassParameters calls them in a fixed order with literal ranges; some defaults
 * come from the options. The delay and reverb get only a presence switch here, as
 * buildParameterLayout adds their other controls.
 */
#include "processor/parameters/BassParameterLayout.h"

#include "resources/ChoiceLists.h"
#include "resources/ParameterIds.h"

namespace meridian
{
namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// The 1 is JUCE's version hint, which Audio Unit builds use when ordering parameters.
juce::ParameterID pid (const char* id) { return { id, 1 }; }

void addBool (Layout& layout, const char* id, const juce::String& name, bool defaultOn)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (id), name, defaultOn));
}

// Values snap to step. A skew below 1 gives the low end more travel: on 40 to 1000 with skew 0.5,
// 120 sits at the square root of 80/960, about 0.29.
void addFloat (Layout& layout, const char* id, const juce::String& name, float start, float end, float step,
               float skew, float defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        pid (id), name, juce::NormalisableRange<float> (start, end, step, skew), defaultValue));
}

void addChoice (Layout& layout, const char* id, const juce::String& name, const juce::StringArray& items, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id), name, items, defaultIndex));
}
} // namespace

void addBassParameters (Layout& layout, const LayoutOptions& options)
{
    addBool (layout, ids::compPresent, "Comp Present", options.compPresent);
    addBool (layout, ids::compOn, "Comp", options.compOn);
    // The amount comes from the options, so it is limited to the range before it serves as a
    // default.
    addFloat (layout, ids::comp, "Comp Amount", 0.0f, 1.0f, 0.01f, 1.0f, juce::jlimit (0.0f, 1.0f, options.compAmount));
    addFloat (layout, ids::compThreshold, "Comp Threshold", -48.0f, 0.0f, 0.1f, 1.0f, -24.0f);
    addFloat (layout, ids::compRatio, "Comp Ratio", 1.5f, 10.0f, 0.1f, 1.0f, 4.0f);
    // Choice defaults are zero-based positions, so 1 picks the second entry; reordering a list
    // changes what its default means.
    addChoice (layout, ids::compAttack, "Comp Attack", compAttackChoices, 1);
    addChoice (layout, ids::compRelease, "Comp Release", compReleaseChoices, 0);
    addChoice (layout, ids::compCharacter, "Comp Character", compCharacterChoices, 2);

    // Presence and on are separate parameters. The octave starts switched on but with amount 0, as
    // do the envelope and the chorus.
    addBool (layout, ids::octavePresent, "Octave Present", options.octavePresent);
    addBool (layout, ids::octaveOn, "Octave", true);
    addFloat (layout, ids::octave, "Octave Amount", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f);
    addFloat (layout, ids::octaveToneHz, "Octave Tone", 40.0f, 1000.0f, 1.0f, 0.5f, 120.0f);

    addBool (layout, ids::filterPresent, "Envelope Present", options.filterPresent);
    addBool (layout, ids::filterOn, "Envelope", true);
    addFloat (layout, ids::filter, "Envelope Amount", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f);
    addChoice (layout, ids::filterMode, "Envelope Mode", filterModeChoices, 0);
    addChoice (layout, ids::filterDirection, "Envelope Direction", filterDirectionChoices, 0);
    addFloat (layout, ids::filterResonance, "Envelope Resonance", 0.5f, 12.0f, 0.01f, 0.5f, 4.0f);
    addChoice (layout, ids::filterRange, "Envelope Range", filterRangeChoices, 1);
    addBool (layout, ids::filterKeepLows, "Envelope Keep Lows", true);
    addFloat (layout, ids::filterKeepHz, "Envelope Keep Freq", 40.0f, 500.0f, 1.0f, 0.5f, 150.0f);
    addFloat (layout, ids::filterReleaseMs, "Envelope Release", 5.0f, 2000.0f, 1.0f, 0.5f, 120.0f);

    // Chorus and delay presence are fixed at true, while the compressor, octave, envelope and
    // reverb take theirs from the options.
    addBool (layout, ids::chorusPresent, "Chorus Present", true);
    addBool (layout, ids::chorusOn, "Chorus", true);
    addFloat (layout, ids::chorus, "Chorus Amount", 0.0f, 1.0f, 0.01f, 1.0f, 0.0f);
    addFloat (layout, ids::chorusRateHz, "Chorus Rate", 0.05f, 10.0f, 0.01f, 0.5f, 0.7f);
    addFloat (layout, ids::chorusCrossoverHz, "Chorus Crossover", 100.0f, 1000.0f, 1.0f, 0.5f, 200.0f);

    addBool (layout, ids::delayPresent, "Delay Present", true);
    addBool (layout, ids::reverbPresent, "Reverb Present", options.reverbPresent);
    // This mix runs from 0 to 100, unlike the pedal amounts above, which run from 0 to 1.
    addFloat (layout, ids::cabMix, "Cab Mix", 0.0f, 100.0f, 0.1f, 1.0f, 70.0f);

    addBool (layout, ids::bassHpfOn, "Bass HPF", false);
    addChoice (layout, ids::bassHpf, "Bass Strings", bassStringChoices, 0);
    // Each string choice has its own cutoff parameter, so changing bassHpf overwrites neither
    // value. The two low-pass styles below work the same way.
    addFloat (layout, ids::bassHpfHz4, "Bass HPF 4 Str", 10.0f, 100.0f, 0.1f, 1.0f, 32.0f);
    addFloat (layout, ids::bassHpfHz5, "Bass HPF 5 Str", 10.0f, 100.0f, 0.1f, 1.0f, 22.0f);
    addBool (layout, ids::bassLpfOn, "Bass LPF", options.bassLpfOn);
    addChoice (layout, ids::bassLpf, "Bass Style", bassStyleChoices, 0);
    addFloat (layout, ids::bassLpfHzFingers, "Bass LPF Fingers", 1000.0f, 20000.0f, 10.0f, 0.5f, 4500.0f);
    addFloat (layout, ids::bassLpfHzSlap, "Bass LPF Slap", 1000.0f, 20000.0f, 10.0f, 0.5f, 9500.0f);
}
} // namespace meridian
