/*
 * Runs the channel engine inside a whole AmpProcessor and checks what a channel switch stores,
 * restores and reports. The tests edit parameters with set(), switch by selectChannel() or by a
 * request that poll() picks up, then read the result from the parameters and engine.channels. The
 * active channel stands in the "vesper" child tree, in a host parameter and in the engine's own
 * index, which must agree after a switch. Two tests call the knob helpers directly, and the last
 * measures the audio across switches.
 */
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/channels/KnobDefault.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/ParameterIds.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/BlockDevices.h"

#include <gtest/gtest.h>

using namespace meridian;

namespace
{
channels::Engine& engineOf (AmpProcessor& p)
{
    auto* engine = dynamic_cast<channels::Engine*> (p.getEngine());
    if (engine == nullptr)
        throw std::runtime_error ("the edition has no channel engine");
    return *engine;
}

// getValue() is the normalised 0 to 1 position, so it is converted back to the parameter's own
// range. The id must belong to a registered parameter, since getParameter() returns null for
// others.
float value (AmpProcessor& p, const char* id)
{
    auto* parameter = p.parameterState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

void set (AmpProcessor& p, const char* id, float v)
{
    auto* parameter = p.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (v));
}

// Looked up afresh on every call because some tests remove the child; getChildWithName() then
// returns an invalid tree, which isValid() reports.
juce::ValueTree channelTree (AmpProcessor& p) { return p.parameterState().state.getChildWithName ("vesper"); }
} // namespace

TEST (ChannelEngine, AFreshProcessorStartsOnCleanWithItsDefaults)
{
    AmpProcessor p (vesperProduct());
    auto& engine = engineOf (p);
    ASSERT_TRUE (channelTree (p).isValid());
    EXPECT_EQ (engine.channels.activeChannel(), 0);
    EXPECT_EQ (value (p, ids::vesperChannel), 0.0f);
    EXPECT_EQ (value (p, ids::reverbType), 3.0f);
    EXPECT_EQ (value (p, ids::reverbMix), 20.0f);
    EXPECT_EQ (value (p, ids::delayMix), 15.0f);
    EXPECT_EQ (value (p, ids::cabHpfHz), 80.0f);
    EXPECT_EQ (value (p, ids::cabLpfHz), 7000.0f);
    EXPECT_FALSE (engine.blendOverride().has_value());
}

// Each step switches by one route and leaves the values listed.
TEST (ChannelEngine, ATableOfSwitchesLeavesEachChannelsValues)
{
    AmpProcessor p (vesperProduct());
    p.prepareToPlay (48000.0, 64);
    auto& engine = engineOf (p);
    int changed = 0;
    engine.onChannelChanged = [&changed] { ++changed; };

    enum class Route { call, parameter, tree, program };
    // target is what the route is given and active is the channel that must result; they differ
    // where the input is out of range, as with 9 giving 3.
    struct Step
    {
        const char* name;
        Route route;
        int target;
        int active;
        float reverbMix, delayMix, reverbType;
    };
    // Both edits are still unsaved when the first step leaves Clean. The later steps that return
    // to Clean expect 33 and 5, which shows that leaving a channel stores its live values.
    set (p, ids::reverbMix, 33.0f); // the player's edit on Clean
    set (p, ids::delayMix, 5.0f);
    // The rows form one sequence, each starting from what the row before left. In the tree row
    // Hi-Gain's 10 and 0 stay although channel 2 becomes active; a restore would have brought back
    // Crunch's 12.
    const Step steps[] {
        { "first switch to Crunch: its defaults", Route::call, 2, 2, 12.0f, 0.0f, 3.0f },
        { "host moves the parameter back to Clean: its stored values", Route::parameter, 0, 0, 33.0f, 5.0f, 3.0f },
        { "program change 1: Edge defaults", Route::program, 1, 1, 15.0f, 8.0f, 3.0f },
        { "program change 9 clamps to Hi-Gain", Route::program, 9, 3, 10.0f, 0.0f, 3.0f },
        { "the tree changes under the parameter: the tree wins, nothing restored", Route::tree, 2, 2, 10.0f, 0.0f, 3.0f },
        { "selecting -2 selects Clean", Route::call, -2, 0, 33.0f, 5.0f, 3.0f },
        { "selecting 7 selects Hi-Gain", Route::call, 7, 3, 10.0f, 0.0f, 3.0f },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        switch (step.route)
        {
            case Route::call: engine.selectChannel (step.target); break;
            // This route and the next two leave a request; poll() is the tick that acts on it, so
            // it comes after the write.
            case Route::parameter: set (p, ids::vesperChannel, static_cast<float> (step.target)); engine.poll(); break;
            case Route::tree: channelTree (p).setProperty (keys::activeChannel, step.target, nullptr); engine.poll(); break;
            case Route::program:
            {
                juce::AudioBuffer<float> buffer (2, 64);
                buffer.clear();
                juce::MidiBuffer midi;
                // The first argument is the MIDI channel, counted from 1. Program numbers count
                // from 0, so program 1 is the second channel.
                midi.addEvent (juce::MidiMessage::programChange (1, step.target), 0);
                p.processBlock (buffer, midi);
                engine.poll();
                break;
            }
        }
        EXPECT_EQ (engine.channels.activeChannel(), step.active);
        EXPECT_EQ (value (p, ids::vesperChannel), static_cast<float> (step.active));
        EXPECT_EQ (engine.knownChannelIndex(), step.active);
        EXPECT_FLOAT_EQ (value (p, ids::reverbMix), step.reverbMix);
        EXPECT_FLOAT_EQ (value (p, ids::delayMix), step.delayMix);
        EXPECT_FLOAT_EQ (value (p, ids::reverbType), step.reverbType);
    }
    // The parameter row, the two program rows and the tree row go through poll() and make four;
    // the three direct selectChannel() calls do not fire the callback.
    EXPECT_EQ (changed, 4) << "one call per tick that switched or re-synchronised";
}

TEST (ChannelEngine, SelectingTheActiveChannelOnlyMovesTheParameter)
{
    AmpProcessor p (vesperProduct());
    auto& engine = engineOf (p);
    set (p, ids::reverbMix, 44.0f);
    const auto before = channelTree (p).createCopy();
    // Channel 0 is already active. Restoring its stored values would undo the unsaved 44, and
    // storing the live ones would change the tree; neither may happen.
    engine.selectChannel (0);
    EXPECT_TRUE (channelTree (p).isEquivalentTo (before));
    EXPECT_EQ (value (p, ids::reverbMix), 44.0f);
}

TEST (ChannelEngine, ToneSwitchesAndCabinetSlotTravelWithTheirChannel)
{
    AmpProcessor p (vesperProduct());
    auto& engine = engineOf (p);
    auto& ch = engine.channels;
    // ch acts on whichever channel is active, so the same calls read another channel's values
    // after a switch. Here channel 0 gets switches 1 and 3 and slot 4.
    ch.setToneSwitch (1, true);
    ch.setToneSwitch (3, true);
    ch.selectCabinetSlot (4);
    engine.selectChannel (1);
    EXPECT_FALSE (ch.toneSwitch (1));
    EXPECT_FALSE (ch.toneSwitch (3));
    EXPECT_EQ (ch.activeCabinetSlot(), 0);
    ch.setToneSwitch (0, true);
    engine.selectChannel (0);
    EXPECT_TRUE (ch.toneSwitch (1));
    EXPECT_TRUE (ch.toneSwitch (3));
    EXPECT_FALSE (ch.toneSwitch (0));
    EXPECT_EQ (ch.activeCabinetSlot(), 4);
    engine.selectChannel (1);
    EXPECT_TRUE (ch.toneSwitch (0));
}

TEST (ChannelEngine, AStateRoundTripBringsBackEveryChannel)
{
    juce::MemoryBlock saved;
    {
        AmpProcessor p (vesperProduct());
        auto& engine = engineOf (p);
        set (p, ids::reverbMix, 31.0f);
        engine.channels.setToneSwitch (2, true);
        engine.channels.selectCabinetSlot (7);
        // The switch puts Clean's 31, tone switch 2 and slot 7 into storage. The edits that follow
        // on channel 2 are still live when the state is saved, so both stored and unsaved values
        // are covered.
        engine.selectChannel (2);
        set (p, ids::delayMix, 22.0f);
        set (p, ids::preampSelectors[0], 1.0f);
        engine.channels.setToneSwitch (0, true);
        engine.channels.selectCabinetSlot (9);
        p.getStateInformation (saved);
    }
    AmpProcessor q (vesperProduct());
    q.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    // The restore may still be pending when setStateInformation() returns, so messages are pumped
    // for up to 5000 ms before anything is read.
    vesper::test::pumpMessagesUntil ([&q] { return ! q.isRestorePending(); }, 5000);
    auto& engine = engineOf (q);
    engine.poll();
    EXPECT_EQ (engine.channels.activeChannel(), 2);
    EXPECT_EQ (value (q, ids::vesperChannel), 2.0f);
    EXPECT_EQ (value (q, ids::delayMix), 22.0f);
    EXPECT_EQ (value (q, ids::preampSelectors[0]), 1.0f);
    EXPECT_TRUE (engine.channels.toneSwitch (0));
    EXPECT_EQ (engine.channels.activeCabinetSlot(), 9);
    engine.selectChannel (0);
    EXPECT_EQ (value (q, ids::reverbMix), 31.0f);
    EXPECT_TRUE (engine.channels.toneSwitch (2));
    EXPECT_FALSE (engine.channels.toneSwitch (0));
    EXPECT_EQ (engine.channels.activeCabinetSlot(), 7);
}

// Opening an editor, or a repair of a tree that exists, never resets the player's sound.
TEST (ChannelEngine, OpeningAnEditorKeepsThePlayersSound)
{
    meridian::test::GeneratedArtScope art;
    AmpProcessor p (vesperProduct());
    auto& engine = engineOf (p);
    set (p, ids::delayOn, 0.0f);
    set (p, ids::reverbOn, 0.0f);
    set (p, ids::cabHpfHz, 120.0f);
    set (p, ids::tunerOn, 0.0f);
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    engine.prepareForEditor(); // what the console runs when it opens
    engine.poll();
    editor.reset();
    EXPECT_EQ (value (p, ids::delayOn), 0.0f);
    EXPECT_EQ (value (p, ids::reverbOn), 0.0f);
    EXPECT_EQ (value (p, ids::cabHpfHz), 120.0f);
    EXPECT_EQ (value (p, ids::tunerOn), 0.0f);

    // Only a channel tree that had to be made gets the defaults.
    p.parameterState().state.removeChild (channelTree (p), nullptr);
    engine.prepareForEditor();
    EXPECT_TRUE (channelTree (p).isValid());
    EXPECT_EQ (value (p, ids::tunerOn), 1.0f);
    EXPECT_EQ (value (p, ids::delayOn), 1.0f);
}

TEST (ChannelEngine, ALostChannelTreeIsRebuiltFreshOnTheNextTick)
{
    AmpProcessor p (vesperProduct());
    auto& engine = engineOf (p);
    // Starting away from Clean leaves the parameter at 3 when the tree goes. The rebuilt tree must
    // win with channel 0, and the tuner's return to 1 shows that the defaults were applied too.
    engine.selectChannel (3);
    set (p, ids::tunerOn, 0.0f);
    auto& state = p.parameterState().state;
    state.removeChild (channelTree (p), nullptr);
    engine.poll();
    EXPECT_TRUE (channelTree (p).isValid());
    EXPECT_EQ (engine.channels.activeChannel(), 0);
    EXPECT_EQ (value (p, ids::vesperChannel), 0.0f);
    EXPECT_EQ (value (p, ids::tunerOn), 1.0f);
}

TEST (ChannelEngine, ResetWithoutAFreshTreeOnlyPinsTheFixedSettings)
{
    AmpProcessor p (vesperProduct());
    auto& engine = engineOf (p);
    struct Kept { const char* id; float v; };
    const Kept kept[] { { ids::tunerOn, 0.0f }, { ids::reverbType, 1.0f }, { ids::reverbMix, 40.0f }, { ids::cabOn, 0.0f },
                        { ids::preampBoost, 1.0f }, { ids::delayMix, 30.0f }, { ids::preampSelectors[1], 1.0f } };
    for (const auto& k : kept)
        set (p, k.id, k.v);
    for (const char* id : { ids::preampOn, ids::delayOn, ids::delaySync, ids::delayHostTempo, ids::reverbOn })
        set (p, id, 0.0f);
    set (p, ids::preampEqLoDb, 4.0f);
    set (p, ids::cabLpfHz, 5000.0f);
    // With false, the settings in kept stay as the player left them. The five switches go from 0
    // back to 1, the equaliser band from 4 to 0 dB and the low-pass from 5000 to 7000 Hz.
    engine.resetToDefaults (false);
    for (const auto& k : kept)
    {
        SCOPED_TRACE (k.id);
        EXPECT_EQ (value (p, k.id), k.v);
    }
    for (const char* id : { ids::preampOn, ids::delayOn, ids::delaySync, ids::delayHostTempo, ids::reverbOn })
        EXPECT_EQ (value (p, id), 1.0f) << id;
    EXPECT_EQ (value (p, ids::preampEqLoDb), 0.0f);
    EXPECT_EQ (value (p, ids::preampEqMode), 0.0f);
    EXPECT_EQ (value (p, ids::cabLpfHz), 7000.0f);
}

TEST (ChannelKnobs, DefaultPositionsFromTheKnobsText)
{
    struct Case { const char* name; int sweep; const char* reference; const char* secondary; juce::StringArray positions; float expected; };
    // Digits are divided by the sweep: 5 over 10 gives 0.5, and 11 is clamped to 1.0. Seven digits
    // would clamp to 1.0 too if read as a number, so 0.5 shows the fall back to the middle. A
    // named position gives its index over the count minus one: "Hi" is index 2 of three, so 2 / 2
    // = 1.0. A single position gives 0, where that division would be by zero.
    const Case cases[] {
        { "digits over the scale", 10, " 5 ", "", {}, 0.5f },
        { "clamped to the end", 10, "11", "", {}, 1.0f },
        { "seven digits are not a number", 10, "1234567", "", {}, 0.5f },
        { "the secondary text wins", 10, "2", "8", {}, 0.8f },
        { "not digits", 10, "4.5", "", {}, 0.5f },
        { "a named position", 0, "Hi", "", { "Lo", "Mid", "Hi" }, 1.0f },
        { "an unknown name", 0, "Med", "", { "Lo", "Mid", "Hi" }, 0.5f },
        { "a single position", 0, "On", "", { "On" }, 0.0f },
        { "no positions", 0, "x", "", {}, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CatalogueDevice::Knob knob;
        knob.sweep = c.sweep;
        knob.reference = c.reference;
        knob.defaultValue = c.secondary;
        knob.positions = c.positions;
        EXPECT_FLOAT_EQ (channels::knobDefaultPosition (knob), c.expected);
    }
}

TEST (ChannelKnobs, ToneKnobsAreFoundByLabel)
{
    // Tone numbers 0, 1 and 2 ask for bass, middle and treble. The result is the place in the
    // label list, so the leading "Gain" shifts these answers by one. Case is ignored, "Middle"
    // counts as "Mid", and -1 means no such label.
    const juce::StringArray labels { "Gain", "BASS", "Mid", "Treble" };
    EXPECT_EQ (channels::toneKnobIndexIn (labels, 0), 1);
    EXPECT_EQ (channels::toneKnobIndexIn (labels, 1), 2);
    EXPECT_EQ (channels::toneKnobIndexIn (labels, 2), 3);
    EXPECT_EQ (channels::toneKnobIndexIn ({ "Middle" }, 1), 0);
    EXPECT_EQ (channels::toneKnobIndexIn ({}, 0), -1);
    EXPECT_EQ (channels::toneKnobIndexIn ({ "Gain" }, 2), -1);
}

// A switch while audio runs changes the effect mixes by ramps, not steps: the largest
// sample-to-sample move around the switch stays near that of the steady sine.
TEST (ChannelEngine, ASwitchWhileAudioRunsHasNoClick)
{
    AmpProcessor p (vesperProduct());
    p.prepareToPlay (48000.0, 64);
    auto& engine = engineOf (p);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Kept outside the lambda so the sine runs on from one call to the next; a restart would be a
    // jump in the input itself.
    double phase = 0.0;
    auto run = [&] (int blocks)
    {
        float largestStep = 0.0f;
        float last = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            // At 220 Hz and 48 kHz the phase moves about 0.0288 per sample, so at 0.3 amplitude
            // the input changes by at most about 0.0086 from one sample to the next.
            for (int i = 0; i < 64; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / 48000.0)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.3f * static_cast<float> (std::sin (phase)));
            p.processBlock (buffer, midi);
            for (int i = 0; i < 64; ++i)
            {
                const float y = buffer.getSample (0, i);
                EXPECT_TRUE (std::isfinite (y));
                largestStep = std::max (largestStep, std::abs (y - last));
                last = y;
            }
        }
        return largestStep;
    };
    // The channel's drawn cabinet arrives before the sound is measured.
    ASSERT_TRUE (vesper::test::pumpMessagesUntil ([&p]
    { return p.parameterState().state.getProperty (keys::cabIrUser).toString().isNotEmpty(); }, 60000));
    p.applySettings();
    (void) run (400); // the delay and reverb fill up
    const float steady = run (100);
    ASSERT_GT (steady, 0.0f);
    for (int target : { 3, 1, 2, 0 })
    {
        SCOPED_TRACE (target);
        // The switch falls between two blocks, so the 100 measured blocks begin with the
        // transition. Targets 3, 1 and 2 are first visits, while 0 returns to a channel with
        // stored values.
        engine.selectChannel (target);
        p.applySettings();
        EXPECT_LT (run (100), steady * 1.5f);
    }
}
