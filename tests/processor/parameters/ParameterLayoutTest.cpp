/*
 * Pins the parameter list a host sees, then the sources its defaults come from. A table of
 * expected rows is walked in step with the parameters of a newly built processor, and bypass,
 * which is not in the table, has to come last. Further tests check choice texts, normalised
 * edition defaults, and the knob and selector defaults derived from catalogue devices put together
 * by hand. The last test goes through the disk: it writes capture files into a temporary home
 * before it builds the processor, which reads them while it sets its defaults.
 */
#include "processor/AmpProcessor.h"
#include "processor/parameters/ParameterLayout.h"
#include "resources/UserFolders.h"
#include "resources/ParameterIds.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace meridian;

namespace
{
// Decides which JUCE parameter class a row must have and which of its numbers are compared.
enum class Kind { boolean, floating, integer, choice };

// One expected parameter. Step and skew are compared for floating rows only, and boolean rows
// compare nothing but the default, so the other numbers there just fill the columns.
struct Row
{
    const char* id;
    Kind kind;
    const char* name;
    // A skew below 1 gives low values more of the travel. JUCE maps the half-way position to start
    // + (end - start) * 0.5^(1 / skew): preamp_eq_hpf_hz with 0.274434537 is at 80 there,
    // cab_hpf_hz with 0.5 at 250, both within 0 to 1000.
    float start, end, step, skew; // floats and ints (start, end); choices: item count in `end`
    float defaultValue;           // real units, or the choice index, or 0/1
};

constexpr auto B = Kind::boolean;
constexpr auto F = Kind::floating;
constexpr auto I = Kind::integer;
constexpr auto C = Kind::choice;

// The whole layout of this edition as a processor outside the stand-alone app builds it
// (stereo input: stereo mode 1), in host order. The ids are spelled out rather than taken from
// the id table: they are the texts saved states hold.
const Row expected[] {
    { "tuner_on", B, "Tuner", 0, 1, 1, 1, 1 },
    { "tuner_mute", B, "Tuner Mute", 0, 1, 1, 1, 0 },
    { "preamp_on", B, "Amp", 0, 1, 1, 1, 1 },
    { "reverb_on", B, "Reverb", 0, 1, 1, 1, 1 },
    { "in_trim", F, "Input Trim", -24, 24, 0.1f, 1, 0 },
    { "out_trim", F, "Output Trim", -24, 24, 0.1f, 1, 0 },
    { "limiter_on", B, "Limiter", 0, 1, 1, 1, 1 },
    { "limiter_ceiling", F, "Limiter Ceiling", -3, -0.1f, 0.1f, 1, -0.3f },
    { "out_boost", F, "Boost Level", -3, 9, 1, 1, 3 },
    { "gate_on", B, "Gate", 0, 1, 1, 1, 0 },
    { "gate_threshold", F, "Gate Threshold", -80, -10, 1, 1, -50 },
    { "gate_pos", C, "Gate Mute At", 0, 2, 1, 1, 1 },
    { "gate_decay", C, "Gate Decay", 0, 2, 1, 1, 0 },
    { "preamp_eq_mode", C, "Amp EQ", 0, 2, 1, 1, 0 },
    { "preamp_smooth", B, "Amp Smooth", 0, 1, 1, 1, 0 },
    { "preamp_sel1", I, "Amp Select 1", 0, 15, 1, 1, 0 },
    { "preamp_sel2", I, "Amp Select 2", 0, 15, 1, 1, 0 },
    { "preamp_device", I, "Amp Device", 0, 127, 1, 1, 0 },
    { "preamp_meas1", F, "Amp 1", 0, 1, 0.001f, 1, 0.5f },
    { "preamp_meas2", F, "Amp 2", 0, 1, 0.001f, 1, 0.5f },
    { "preamp_meas3", F, "Amp 3", 0, 1, 0.001f, 1, 0.5f },
    { "preamp_meas4", F, "Amp 4", 0, 1, 0.001f, 1, 0.5f },
    { "preamp_meas5", F, "Amp 5", 0, 1, 0.001f, 1, 0.5f },
    { "preamp_meas6", F, "Amp 6", 0, 1, 0.001f, 1, 0.5f },
    { "preamp_gain", F, "Gain", 0, 10, 0.01f, 1, 5 },
    { "preamp_boost", B, "Amp Boost", 0, 1, 1, 1, 0 },
    { "preamp_eq_hpf_on", B, "Amp EQ HPF", 0, 1, 1, 1, 0 },
    { "preamp_eq_hpf_hz", F, "Amp EQ HPF Freq", 0, 1000, 0.1f, 0.274434537f, 80 },
    { "preamp_eq_hpf_slope", C, "Amp EQ HPF Slope", 0, 5, 1, 1, 1 },
    { "preamp_eq_lpf_on", B, "Amp EQ LPF", 0, 1, 1, 1, 0 },
    { "preamp_eq_lpf_hz", F, "Amp EQ LPF Freq", 1200, 20000, 0.1f, 0.681604683f, 10000 },
    { "preamp_eq_lpf_slope", C, "Amp EQ LPF Slope", 0, 5, 1, 1, 1 },
    { "preamp_eq_lo_db", F, "Amp EQ Lo", -15, 15, 0.1f, 1, 0 },
    { "preamp_eq_lo_hz", F, "Amp EQ Lo Freq", 30, 500, 0.1f, 0.364002496f, 100 },
    { "preamp_eq_hi_db", F, "Amp EQ Hi", -15, 15, 0.1f, 1, 0 },
    { "preamp_eq_hi_hz", F, "Amp EQ Hi Freq", 1500, 16000, 0.1f, 0.592397392f, 8000 },
    { "preamp_eq_b1_db", F, "Amp EQ B1", -15, 15, 0.1f, 1, 0 },
    { "preamp_eq_b1_hz", F, "Amp EQ B1 Freq", 60, 3000, 0.1f, 0.32131514f, 400 },
    { "preamp_eq_b1_q", F, "Amp EQ B1 Q", 0.3f, 6, 0.01f, 0.5f, 1 },
    { "preamp_eq_b2_db", F, "Amp EQ B2", -15, 15, 0.1f, 1, 0 },
    { "preamp_eq_b2_hz", F, "Amp EQ B2 Freq", 300, 12000, 0.1f, 0.41477716f, 2500 },
    { "preamp_eq_b2_q", F, "Amp EQ B2 Q", 0.3f, 6, 0.01f, 0.5f, 1 },
    { "preamp_eq_b3_on", B, "Amp EQ B3", 0, 1, 1, 1, 0 },
    { "preamp_eq_b3_db", F, "Amp EQ B3", -15, 15, 0.1f, 1, 0 },
    { "preamp_eq_b3_hz", F, "Amp EQ B3 Freq", 100, 12000, 0.1f, 0.49095735f, 3000 },
    { "preamp_eq_b3_q", F, "Amp EQ B3 Q", 1, 18, 0.01f, 0.5f, 8 },
    { "cab_on", B, "Cabinet", 0, 1, 1, 1, 1 },
    { "cab_hpf_on", B, "Cab HPF", 0, 1, 1, 1, 0 },
    { "cab_hpf_hz", F, "Cab HPF Hz", 0, 1000, 1, 0.5f, 80 },
    { "cab_hpf_slope", C, "Cab HPF Slope", 0, 5, 1, 1, 1 },
    { "cab_lpf_on", B, "Cab LPF", 0, 1, 1, 1, 0 },
    { "cab_lpf_hz", F, "Cab LPF Hz", 1200, 20000, 10, 0.5f, 7000 },
    { "cab_lpf_slope", C, "Cab LPF Slope", 0, 5, 1, 1, 1 },
    { "cab_trim_on", B, "Cab Trim", 0, 1, 1, 1, 0 },
    { "cab_trim", F, "Cab Trim Length", 0.001f, 1, 0.001f, 1, 1 },
    { "cab_phase", B, "Cab Phase", 0, 1, 1, 1, 0 },
    { "stereo_mode", C, "Stereo Mode", 0, 3, 1, 1, 1 },
    { "pack_level_comp", B, "Pack Level Comp", 0, 1, 1, 1, 1 },
    { "cab_ir", C, "Cabinet IR", 0, 31, 1, 1, 29 },
    { "delay_on", B, "Delay", 0, 1, 1, 1, 1 },
    { "delay_sync", B, "Delay Sync", 0, 1, 1, 1, 1 },
    { "delay_host_tempo", B, "Delay Follows Host", 0, 1, 1, 1, 1 },
    { "delay_div", C, "Delay Division", 0, 13, 1, 1, 5 },
    { "delay_bpm", F, "Delay BPM", 40, 240, 0.1f, 1, 120 },
    { "delay_time_ms", F, "Delay Time", 20, 2000, 1, 0.5f, 350 },
    { "delay_repeats", F, "Delay Repeats", 0, 100, 0.1f, 1, 35 },
    { "delay_dark", F, "Delay Dark", 0, 100, 0.1f, 1, 45 },
    { "delay_offset", F, "Delay Offset", -30, 30, 0.1f, 1, 0 },
    { "delay_mix", F, "Delay Mix", 0, 100, 0.1f, 1, 15 },
    { "delay_place", C, "Delay Place", 0, 2, 1, 1, 0 },
    { "reverb_type", C, "Reverb", 0, 6, 1, 1, 3 },
    { "reverb_mix", F, "Mix", 0, 100, 0.1f, 1, 20 },
    { "reverb_decay", F, "Reverb Decay", 0.5f, 2, 0.01f, 0.630929768f, 1 },
    { "reverb_predelay", F, "Reverb Predelay", 0, 100, 1, 1, 0 },
    { "reverb_hpf_hz", F, "Reverb HPF Hz", 40, 500, 0.1f, 0.396265298f, 120 },
    { "reverb_place", C, "Reverb Place", 0, 2, 1, 1, 0 },
    { "vesper_channel", C, "Channel", 0, 4, 1, 1, 0 },
};

// JUCE keeps defaults normalised, so this converts back to the units of the table: 30/70 for
// gate_threshold becomes -50, and a choice becomes its index.
float realDefault (const juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getDefaultValue()); }
} // namespace

TEST (ParameterLayout, EveryParameterHasItsIdRangeAndDefaultInHostOrder)
{
    AmpProcessor processor (vesperProduct());
    const auto& params = processor.getParameters();
    // One more than the table, for bypass. This has to be an ASSERT, since the loop below indexes
    // the parameters by table row.
    ASSERT_EQ (params.size(), static_cast<int> (std::size (expected)) + 1);

    for (int i = 0; i < static_cast<int> (std::size (expected)); ++i)
    {
        const auto& row = expected[i];
        // Adds the id to every failure in this round, as the checks themselves would only show
        // numbers.
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        // 100 is a length limit, well above the longest name, so nothing is cut off before the
        // comparison.
        EXPECT_EQ (p->getName (100), row.name);
        // JUCE orders Audio Unit parameters by this hint, so a parameter with a different one
        // could move within that list.
        EXPECT_EQ (p->getVersionHint(), 1);
        const auto& range = p->getNormalisableRange();
        switch (row.kind)
        {
            case Kind::boolean:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
                EXPECT_EQ (realDefault (*p), row.defaultValue);
                break;
            case Kind::floating:
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
                EXPECT_FLOAT_EQ (range.start, row.start);
                EXPECT_FLOAT_EQ (range.end, row.end);
                EXPECT_FLOAT_EQ (range.interval, row.step);
                EXPECT_FLOAT_EQ (range.skew, row.skew);
                // The default has been through the skewed 0 to 1 mapping and back, which rounds,
                // so it gets a margin instead of an exact comparison.
                EXPECT_NEAR (realDefault (*p), row.defaultValue, 1e-4f);
                break;
            case Kind::integer:
                ASSERT_NE (dynamic_cast<juce::AudioParameterInt*> (p), nullptr);
                // Whole numbers of this size are exact in a float, so plain equality holds.
                EXPECT_EQ (range.start, row.start);
                EXPECT_EQ (range.end, row.end);
                EXPECT_EQ (realDefault (*p), row.defaultValue);
                break;
            case Kind::choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
                ASSERT_NE (choice, nullptr);
                // The end column is an item count, not the last index: cab_ir has 31 items with
                // indexes 0 to 30, and its default is 29.
                EXPECT_EQ (choice->choices.size(), static_cast<int> (row.end));
                EXPECT_EQ (choice->getIndex(), static_cast<int> (row.defaultValue));
                break;
            }
        }
    }

    auto* bypass = dynamic_cast<juce::AudioParameterBool*> (params.getLast());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getParameterID(), "bypass");
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_FALSE (bypass->get());
    // The host's bypass and the listed parameter must be one object, or the two could disagree.
    EXPECT_EQ (processor.getBypassParameter(), bypass);
}

TEST (ParameterLayout, ChoiceItemsAndEditionDefaults)
{
    AmpProcessor processor (vesperProduct());
    auto& state = processor.parameterState();
    // The id has to name a choice parameter: the cast gives null for anything else, and the
    // callers use the result directly.
    auto choice = [&] (const char* id) { return dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)); };

    // The table pins indexes and counts; the texts here pin what those indexes mean. Reordering a
    // list would pass the table but fail here, for example if index 29 of the responses were no
    // longer this name.
    EXPECT_EQ (choice (ids::cabIr)->getCurrentChoiceName(), "RED GIANT");
    EXPECT_EQ (choice (ids::delayDiv)->getCurrentChoiceName(), "1/4");
    EXPECT_EQ (choice (ids::reverbType)->getCurrentChoiceName(), "Plate");
    EXPECT_EQ (choice (ids::gatePos)->getCurrentChoiceName(), "End");
    for (const char* id : { ids::preampEqHpfSlope, ids::preampEqLpfSlope, ids::cabHpfSlope, ids::cabLpfSlope })
        EXPECT_EQ (choice (id)->getCurrentChoiceName(), "12") << id;
    EXPECT_EQ (choice (ids::vesperChannel)->choices, juce::StringArray ({ "Clean", "Edge", "Crunch", "Hi-Gain" }));

    // expected is normalised, 0 to 1, unlike the real units in the table above.
    struct Case { const char* id; int device; float expected; };
    // The first four differ from the layout's own defaults: reverb mix is 0.3 here against 20 of
    // 100, delay mix 0 against 15 of 100, stereo mode 0 against 1 of 3, and reverb type 0.6
    // against 3 of 6. The device row is the device argument over 127. The gate threshold matches
    // the layout: (-50 + 80) / 70 = 30/70.
    const Case cases[] {
        { ids::reverbMix, 0, 0.3f }, { ids::delayMix, 0, 0.0f }, { ids::stereoMode, 0, 0.0f },
        { ids::reverbType, 0, 0.6f }, { ids::preampDevice, 5, 5.0f / 127.0f }, { ids::gateThreshold, 0, 30.0f / 70.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (editionDefault (*state.getParameter (c.id), c.device), c.expected, 1e-6f) << c.id;
}

namespace
{
// Builds an entry that has a capture stage; the one test that needs an entry without it clears the
// flag on a copy.
CatalogueDevice device (const char* name, const char* id = "")
{
    CatalogueDevice d;
    d.name = name;
    d.id = id;
    d.hasCaptureStage = true;
    return d;
}

// A knob with a numeric sweep and no named positions. Its default is text that still has to be
// parsed, and reference is the fallback for an empty default.
CatalogueDevice::Knob dial (int sweep, const char* defaultText, const char* reference = "")
{
    CatalogueDevice::Knob k;
    k.sweep = sweep;
    k.defaultValue = defaultText;
    k.reference = reference;
    return k;
}
} // namespace

TEST (ParameterLayout, DefaultDeviceAndKnobsComeFromTheCatalogue)
{
    DeviceCatalogue catalogue;
    // Nine entries with the interesting ones at 4, 7 and 8, so that a found index cannot be
    // mistaken for the fallback 0.
    for (int i = 0; i < 9; ++i)
        catalogue.push_back (device ("Other", "other"));
    catalogue[4] = device ("Clean Amp", "x88-ir-normal-bae8");
    catalogue[7] = device (referenceDeviceName);
    // Each text is divided by the sweep of 10. "3" gives 0.3, " 7 " is trimmed to 0.7, "12" is
    // held at 1.0 and "007" reads as 7. "4.5" gives 0.5 and not 0.45, and the empty default falls
    // back to its reference "4", so 0.4. The seventh dial goes beyond the six knobs that are
    // compared.
    catalogue[7].knobs = { dial (10, "3"), dial (10, " 7 "), dial (10, "12"), dial (10, "007"), dial (10, "4.5"),
                           dial (10, "", "4"), dial (10, "9") };
    catalogue[8] = device (referenceDeviceName); // a second reference entry is ignored
    catalogue[8].knobs = { dial (10, "1") };

    LayoutOptions options;
    // The id decides only the device index. Entry 4 has no knobs of its own, and the values
    // expected below are those of the reference entry at 7.
    options.defaultDeviceId = juce::String ("x88-ir-normal-bae8");
    const auto defaults = layoutDeviceDefaults (catalogue, options);
    EXPECT_EQ (defaults.device, 4);
    const std::array<float, 6> knobs { 0.3f, 0.7f, 1.0f, 0.7f, 0.5f, 0.4f };
    for (std::size_t k = 0; k < knobs.size(); ++k)
        EXPECT_FLOAT_EQ (defaults.knobs[k], knobs[k]) << k;

    // Without an id the reference device is the default: the first entry with that name, 7 and not
    // 8. An empty catalogue gives 0.
    options.defaultDeviceId.reset();
    EXPECT_EQ (layoutDeviceDefaults (catalogue, options).device, 7);
    EXPECT_EQ (layoutDeviceDefaults ({}, options).device, 0);

    // The reference device is also found by its alias when the name does not match, and its "2" of
    // 10 then gives 0.2.
    DeviceCatalogue aliasOnly { device ("") };
    aliasOnly[0].alias = referenceDeviceName;
    aliasOnly[0].knobs = { dial (10, "2") };
    EXPECT_FLOAT_EQ (layoutDeviceDefaults (aliasOnly, options).knobs[0], 0.2f);
}

TEST (ParameterLayout, NamedPositionsAndSelectorsSetDefaults)
{
    auto reference = device (referenceDeviceName);
    CatalogueDevice::Knob named;
    // A named position counts by its place in the list: "c" has index 2 of 0 to 4, so 2/4 = 0.5.
    named.positions = { "a", "b", "c", "d", "e" };
    named.defaultValue = "c";
    CatalogueDevice::Knob single;
    // With one position the last index is 0, so there is no span to divide by and the knob has to
    // be 0. No default is set here, so the reference text is used.
    single.positions = { "only" };
    single.reference = "only";
    reference.knobs = { named, single };

    // The gain control takes no selection slot, so the boost comes first in selections. It starts
    // at "Off", index 1, even though "On" is listed first, while the generic control after it
    // starts at its first option.
    CatalogueDevice::Control gain { "Gain", CatalogueDevice::Control::gain, 0, { "1", "2", "3" } };
    CatalogueDevice::Control boost { "Boost", CatalogueDevice::Control::boost, 0, { "On", "Off" } };
    CatalogueDevice::Control voice { "Voice", CatalogueDevice::Control::generic, 0, { "Bright", "Dark" } };
    CatalogueDevice::Control third { "Third", CatalogueDevice::Control::generic, 0, { "x", "y" } };
    reference.controls = { gain, boost, voice, third };

    const auto defaults = deviceKnobDefaults (reference);
    EXPECT_FLOAT_EQ (defaults.knobs[0], 0.5f);
    EXPECT_FLOAT_EQ (defaults.knobs[1], 0.0f);
    EXPECT_EQ (defaults.selections[0], 1); // the boost's "Off"
    EXPECT_EQ (defaults.selections[1], 0);

    CatalogueDevice noCapture = reference;
    noCapture.hasCaptureStage = false;
    EXPECT_FLOAT_EQ (deviceKnobDefaults (noCapture).knobs[0], 0.5f);
}

TEST (ParameterLayout, GainSelectorDefaultsToTheMiddleOption)
{
    // The third field is the sweep. Half of 10 is 5, which is one of the options.
    CatalogueDevice::Control gain { "Gain", CatalogueDevice::Control::gain, 10, { "0", "3", "5", "6", "10" } };
    EXPECT_EQ (defaultSelectorOption (gain), "5");
    gain.sweep = 0;
    // With the sweep cleared, the middle comes from the values themselves: "4" is 1 away from 5,
    // while "2" and "8" are 3 away.
    gain.values = { "2", "4", "8" }; // middle of 2 … 8 is 5: "4" is the first nearest
    EXPECT_EQ (defaultSelectorOption (gain), "4");
    // Texts without a number have no middle, so the first option is taken.
    gain.values = { "low", "high" };
    EXPECT_EQ (defaultSelectorOption (gain), "low");
}

TEST (ParameterLayout, TheProcessorTakesItsDeviceDefaultsFromTheUsersDevicesFolder)
{
    // Declared first, so that every user folder looked up below resolves inside it and it is
    // destroyed last.
    const vesper::test::TemporaryHome home;
    const auto devices = userFolder ("VesperAmp").getChildFile ("Devices");
    ASSERT_TRUE (devices.createDirectory().wasOk());
    // Writes a small JSON capture in which only the model name varies, and returns whether the
    // write worked.
    auto capture = [&devices] (const char* file, const char* model)
    {
        return devices.getChildFile (file).replaceWithText (
            juce::String ("{\"version\": \"0.5.4\", \"architecture\": \"Linear\", \"metadata\": {\"gear_model\": \"") + model + "\"}}");
    };
    ASSERT_TRUE (capture ("a.nam", "Another Amp"));
    ASSERT_TRUE (capture ("b.nam", referenceDeviceName));

    // Stays -1 if the scan does not find the reference device, which the ASSERT_GE below reports.
    // The index is looked up instead of written down because it depends on what else the catalogue
    // lists.
    int expected = -1;
    {
        const auto catalogue = scanDeviceCatalogue ("VesperAmp");
        for (int i = 0; i < static_cast<int> (catalogue.size()); ++i)
            if (catalogue[static_cast<std::size_t> (i)].displayName() == referenceDeviceName)
                expected = i;
    }
    // Has to come after both captures are on disk, since the device default is settled while the
    // processor is being built.
    AmpProcessor processor (vesperProduct());
    // The raw value is in real units, so it is the device index itself. It is read and the folder
    // deleted before the assertions, because a failing ASSERT leaves the test at once.
    const auto device = processor.parameterState().getRawParameterValue (ids::preampDevice)->load();
    devices.deleteRecursively();

    ASSERT_GE (expected, 0);
    EXPECT_EQ (static_cast<int> (device), expected);
}
