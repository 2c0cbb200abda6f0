/*
 * Builds the shared parameter layout, with defaults taken from the device catalogue and the
 * options. layoutDeviceDefaults first picks a default device and turns its catalogue texts into
 * normalised knob values and selector positions; buildParameterLayout then adds the parameters in
 * a fixed order using those results. editionDefault works on a finished parameter instead and
 * returns a normalised default, replacing the layout's own for a few ids.
 */
#include "processor/parameters/ParameterLayout.h"

#include "resources/ChoiceLists.h"
#include "resources/FactoryIrTable.h"
#include "resources/ParameterIds.h"

namespace meridian
{
namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// The 1 is JUCE's version hint; the id string is what identifies the parameter in saved state.
juce::ParameterID pid (const juce::String& id) { return { id, 1 }; }

void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultOn)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (id), name, defaultOn));
}

void addFloat (Layout& layout, const juce::String& id, const juce::String& name, float start, float end,
               float step, float skew, float defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        pid (id), name, juce::NormalisableRange<float> (start, end, step, skew), defaultValue));
}

void addInt (Layout& layout, const juce::String& id, const juce::String& name, int lo, int hi, int defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterInt> (pid (id), name, lo, hi, defaultValue));
}

void addChoice (Layout& layout, const juce::String& id, const juce::String& name, const juce::StringArray& items,
                int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id), name, items, defaultIndex));
}

// Accepts one to six plain digits, so the result fits a long. "7" gives 7, while "7.5", "-3" and
// an empty text give nothing.
std::optional<long> decimalDigits (const juce::String& text)
{
    if (text.isEmpty() || text.length() > 6 || ! text.containsOnly ("0123456789"))
        return std::nullopt;
    return text.getLargeIntValue();
}

float knobDefault (const CatalogueDevice::Knob& knob)
{
    // The reference setting stands in when the knob has no default of its own.
    const juce::String text = knob.defaultValue.isNotEmpty() ? knob.defaultValue : knob.reference;
    if (knob.sweep > 0)
    {
        // The number is scaled by the sweep and limited to 0..1: with a sweep of 10, "5" gives 0.5
        // and "12" gives 1. Text that is not plain digits gives the middle.
        if (const auto n = decimalDigits (text.trim()))
            return static_cast<float> (juce::jlimit (0.0, 1.0, static_cast<double> (*n) / knob.sweep));
        return 0.5f;
    }
    float value = 0.5f;
    const int m = knob.positions.size();
    // Named positions are spread evenly over 0..1, so the fourth of five gives 3/4 = 0.75. A
    // single position gives 0, which avoids dividing by zero; no match leaves 0.5, and among
    // duplicates the last wins.
    for (int i = 0; i < m; ++i)
        if (knob.positions[i] == text)
            value = m == 1 ? 0.0f : static_cast<float> (i) / static_cast<float> (m - 1);
    return value;
}
} // namespace

DeviceDefaults deviceKnobDefaults (const CatalogueDevice& device)
{
    DeviceDefaults defaults;
    // A device without a capture stage keeps the initial values of DeviceDefaults.
    if (! device.hasCaptureStage)
        return defaults;

    // Stops at the shorter list: surplus catalogue knobs are ignored and unfilled entries keep
    // their initial value.
    for (std::size_t k = 0; k < device.knobs.size() && k < defaults.knobs.size(); ++k)
        defaults.knobs[k] = knobDefault (device.knobs[k]);

    // j counts only the selectors kept, not positions in controls. With a gain, a three-way, a
    // one-value and a two-way control, the three-way fills selection 0 and the two-way selection
    // 1.
    std::size_t j = 0;
    for (const auto& control : device.controls)
    {
        if (j >= defaults.selections.size())
            break;
        if (control.role == CatalogueDevice::Control::gain || control.values.size() < 2)
            continue;
        const auto wanted = defaultSelectorOption (control);
        // If the wanted option is not in the list, the selection keeps its initial value, yet j
        // still advances so later selectors stay in place.
        for (int i = 0; i < control.values.size(); ++i)
            if (control.values[i] == wanted)
                defaults.selections[j] = i;
        ++j;
    }
    return defaults;
}

// Finds the wanted id and the reference device in one pass, taking the first match of each. The
// reference device supplies knobs and selections even when another device becomes the default.
DeviceDefaults layoutDeviceDefaults (const DeviceCatalogue& catalogue, const LayoutOptions& options)
{
    DeviceDefaults defaults;
    std::optional<int> idPosition, referencePosition;
    for (int i = 0; i < static_cast<int> (catalogue.size()); ++i)
    {
        const auto& entry = catalogue[static_cast<std::size_t> (i)];
        if (! idPosition && options.defaultDeviceId && entry.id == *options.defaultDeviceId)
            idPosition = i;
        if (! referencePosition && entry.displayName() == referenceDeviceName)
        {
            referencePosition = i;
            const auto fromReference = deviceKnobDefaults (entry);
            defaults.knobs = fromReference.knobs;
            defaults.selections = fromReference.selections;
        }
    }
    // The requested id wins, then the reference device, then position 0, which is also the result
    // for an empty catalogue.
    defaults.device = idPosition ? *idPosition : referencePosition.value_or (0);

    // The bounds check matters for that empty catalogue, where position 0 has no entry. Only the
    // knobs are replaced; the selections stay as they were.
    if (options.knobsFromDefaultDevice && defaults.device >= 0 && defaults.device < static_cast<int> (catalogue.size()))
        defaults.knobs = deviceKnobDefaults (catalogue[static_cast<std::size_t> (defaults.device)]).knobs;
    return defaults;
}

Layout buildParameterLayout (const juce::String& productKey, const LayoutOptions& options)
{
    return buildParameterLayout (scanDeviceCatalogue (productKey), options);
}

Layout buildParameterLayout (const DeviceCatalogue& catalogue, const LayoutOptions& options)
{
    // Worked out once up front, because the selector, device and knob parameters below all draw on
    // it.
    const auto device = layoutDeviceDefaults (catalogue, options);
    Layout layout;

    addBool (layout, ids::tunerOn, "Tuner", true);
    addBool (layout, ids::tunerMute, "Tuner Mute", false);
    addBool (layout, ids::preampOn, "Amp", true);
    addBool (layout, ids::reverbOn, "Reverb", options.reverbOn);

    addFloat (layout, ids::inTrim, "Input Trim", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, ids::outTrim, "Output Trim", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f);
    addBool (layout, ids::limiterOn, "Limiter", true);
    addFloat (layout, ids::limiterCeiling, "Limiter Ceiling", -3.0f, -0.1f, 0.1f, 1.0f, -0.3f);
    addFloat (layout, ids::outBoost, "Boost Level", -3.0f, 9.0f, 1.0f, 1.0f, options.outBoost);

    addBool (layout, ids::gateOn, "Gate", false);
    addFloat (layout, ids::gateThreshold, "Gate Threshold", -80.0f, -10.0f, 1.0f, 1.0f, -50.0f);
    addChoice (layout, ids::gatePos, "Gate Mute At", gatePosChoices, 1);
    addChoice (layout, ids::gateDecay, "Gate Decay", gateDecayChoices, 0);

    const juce::String amp ("Amp");
    addChoice (layout, ids::preampEqMode, amp + " EQ", eqModeChoices, 0);
    addBool (layout, ids::preampSmooth, amp + " Smooth", false);
    // Names count from 1 and arrays from 0, so "Amp Select 1" uses preampSelectors[0]. Positions
    // above 15 are limited to fit the parameter.
    for (int n = 1; n <= 2; ++n)
        addInt (layout, ids::preampSelectors[static_cast<std::size_t> (n - 1)], amp + " Select " + juce::String (n), 0, 15,
                juce::jlimit (0, 15, device.selections[static_cast<std::size_t> (n - 1)]));
    // The default is a catalogue position, so reordering the catalogue changes which device it
    // means. A position beyond 127 becomes 127.
    addInt (layout, ids::preampDevice, amp + " Device", 0, 127, juce::jlimit (0, 127, device.device));
    for (int n = 1; n <= 6; ++n)
        addFloat (layout, ids::preampKnobs[static_cast<std::size_t> (n - 1)], amp + " " + juce::String (n), 0.0f, 1.0f, 0.001f, 1.0f,
                  device.knobs[static_cast<std::size_t> (n - 1)]);
    addFloat (layout, ids::preampGain, "Gain", 0.0f, 10.0f, 0.01f, 1.0f, 5.0f);
    addBool (layout, ids::preampBoost, amp + " Boost", false);

    const juce::String eq ("Amp EQ ");
    addBool (layout, ids::preampEqHpfOn, eq + "HPF", false);
    // This skew puts 80 Hz at mid-travel: 80/1000 raised to 0.2744 is 0.5. Changing the range
    // without recomputing the skew would move that midpoint.
    addFloat (layout, ids::preampEqHpfHz, eq + "HPF Freq", 0.0f, 1000.0f, 0.1f, 0.274434537f, 80.0f);
    addChoice (layout, ids::preampEqHpfSlope, eq + "HPF Slope", slopeChoices, 1);
    addBool (layout, ids::preampEqLpfOn, eq + "LPF", false);
    // Here mid-travel is 8000 Hz, not the default of 10000 Hz.
    addFloat (layout, ids::preampEqLpfHz, eq + "LPF Freq", 1200.0f, 20000.0f, 0.1f, 0.681604683f, 10000.0f);
    addChoice (layout, ids::preampEqLpfSlope, eq + "LPF Slope", slopeChoices, 1);
    addFloat (layout, ids::preampEqLoDb, eq + "Lo", -15.0f, 15.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, ids::preampEqLoHz, eq + "Lo Freq", 30.0f, 500.0f, 0.1f, 0.364002496f, 100.0f);
    addFloat (layout, ids::preampEqHiDb, eq + "Hi", -15.0f, 15.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, ids::preampEqHiHz, eq + "Hi Freq", 1500.0f, 16000.0f, 0.1f, 0.592397392f, 8000.0f);
    addFloat (layout, ids::preampEqBandDb[0], eq + "B1", -15.0f, 15.0f, 0.1f, 1.0f, 0.0f);
    // The default comes from the options, while the skew keeps 400 Hz at mid-travel whatever that
    // default is.
    addFloat (layout, ids::preampEqBandHz[0], eq + "B1 Freq", 60.0f, 3000.0f, 0.1f, 0.32131514f, options.band1Hz);
    addFloat (layout, ids::preampEqBandQ[0], eq + "B1 Q", 0.3f, 6.0f, 0.01f, 0.5f, 1.0f);
    addFloat (layout, ids::preampEqBandDb[1], eq + "B2", -15.0f, 15.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, ids::preampEqBandHz[1], eq + "B2 Freq", 300.0f, 12000.0f, 0.1f, 0.41477716f, 2500.0f);
    addFloat (layout, ids::preampEqBandQ[1], eq + "B2 Q", 0.3f, 6.0f, 0.01f, 0.5f, 1.0f);
    // Unlike the first two bands, the third has its own switch and a narrower, higher Q range.
    addBool (layout, ids::preampEqB3On, eq + "B3", false);
    addFloat (layout, ids::preampEqBandDb[2], eq + "B3", -15.0f, 15.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, ids::preampEqBandHz[2], eq + "B3 Freq", 100.0f, 12000.0f, 0.1f, 0.49095735f, 3000.0f);
    addFloat (layout, ids::preampEqBandQ[2], eq + "B3 Q", 1.0f, 18.0f, 0.01f, 0.5f, 8.0f);

    addBool (layout, ids::cabOn, "Cabinet", true);
    addBool (layout, ids::cabHpfOn, "Cab HPF", false);
    // With a plain 0.5 skew, mid-travel is a quarter of the way up the range: 250 Hz here, and
    // 5900 Hz for the low-pass.
    addFloat (layout, ids::cabHpfHz, "Cab HPF Hz", 0.0f, 1000.0f, 1.0f, 0.5f, 80.0f);
    addChoice (layout, ids::cabHpfSlope, "Cab HPF Slope", slopeChoices, 1);
    addBool (layout, ids::cabLpfOn, "Cab LPF", false);
    addFloat (layout, ids::cabLpfHz, "Cab LPF Hz", 1200.0f, 20000.0f, 10.0f, 0.5f, 7000.0f);
    addChoice (layout, ids::cabLpfSlope, "Cab LPF Slope", slopeChoices, 1);
    addBool (layout, ids::cabTrimOn, "Cab Trim", false);
    addFloat (layout, ids::cabTrim, "Cab Trim Length", 0.001f, 1.0f, 0.001f, 1.0f, 1.0f);
    addBool (layout, ids::cabPhase, "Cab Phase", false);

    addChoice (layout, ids::stereoMode, "Stereo Mode", stereoModeChoices, options.stereoMode);
    addBool (layout, ids::packLevelComp, "Pack Level Comp", true);
    addChoice (layout, ids::cabIr, "Cabinet IR", factoryIrNames, defaultFactoryIr);

    addBool (layout, ids::delayOn, "Delay", options.delayOn);
    addBool (layout, ids::delaySync, "Delay Sync", true);
    addBool (layout, ids::delayHostTempo, "Delay Follows Host", true);
    // Position 5 is the sixth entry, so the list must keep at least six.
    addChoice (layout, ids::delayDiv, "Delay Division", delayDivisionChoices, 5);
    addFloat (layout, ids::delayBpm, "Delay BPM", 40.0f, 240.0f, 0.1f, 1.0f, 120.0f);
    addFloat (layout, ids::delayTimeMs, "Delay Time", 20.0f, 2000.0f, 1.0f, 0.5f, 350.0f);
    addFloat (layout, ids::delayRepeats, "Delay Repeats", 0.0f, 100.0f, 0.1f, 1.0f, 35.0f);
    addFloat (layout, ids::delayDark, "Delay Dark", 0.0f, 100.0f, 0.1f, 1.0f, 45.0f);
    addFloat (layout, ids::delayOffset, "Delay Offset", -30.0f, 30.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, ids::delayMix, "Delay Mix", 0.0f, 100.0f, 0.1f, 1.0f, options.delayMix);
    addChoice (layout, ids::delayPlace, "Delay Place", placeChoices, 0);

    // indexOf gives -1 for an unknown name, which jmax turns into the first entry.
    addChoice (layout, ids::reverbType, "Reverb", reverbTypeChoices, juce::jmax (0, reverbTypeChoices.indexOf (options.reverbType)));
    addFloat (layout, ids::reverbMix, "Mix", 0.0f, 100.0f, 0.1f, 1.0f, options.reverbMix);
    // The skew puts the default of 1.0 at mid-travel, although it is only a third of the way from
    // 0.5 to 2.0.
    addFloat (layout, ids::reverbDecay, "Reverb Decay", 0.5f, 2.0f, 0.01f, 0.630929768f, 1.0f);
    addFloat (layout, ids::reverbPredelay, "Reverb Predelay", 0.0f, 100.0f, 1.0f, 1.0f, 0.0f);
    addFloat (layout, ids::reverbHpfHz, "Reverb HPF Hz", 40.0f, 500.0f, 0.1f, 0.396265298f, 120.0f);
    addChoice (layout, ids::reverbPlace, "Reverb Place", placeChoices, 0);
    return layout;
}

// Results are normalised to match getDefaultValue, so real values pass through convertTo0to1: a
// reverb mix of 30 on 0 to 100 becomes 0.3. The ids tested here ignore the options the layout was
// built with.
float editionDefault (const juce::RangedAudioParameter& parameter, int defaultDevice)
{
    const auto id = parameter.getParameterID();
    if (id == ids::preampDevice)
        return parameter.convertTo0to1 (static_cast<float> (defaultDevice));
    if (id == ids::stereoMode)
        return parameter.convertTo0to1 (0.0f);
    // If the list has no such entry, the first one is used.
    if (id == ids::reverbType)
        return parameter.convertTo0to1 (static_cast<float> (juce::jmax (0, reverbTypeChoices.indexOf ("Plate"))));
    if (id == ids::reverbMix)
        return parameter.convertTo0to1 (30.0f);
    if (id == ids::delayMix)
        return parameter.convertTo0to1 (0.0f);
    return parameter.getDefaultValue();
}
} // namespace meridian
