// Every parameter write of the cockpit and its console, by control or menu item: the host sees
// the value arrive with the gesture the control calls for (one begin/end pair, or none).
#include "face/console/ChannelSection.h"
#include "face/console/ConsoleBindings.h"
#include "face/console/EffectsSection.h"
#include "face/console/LevelsSection.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/edition/Product.h"
#include "resources/MidiControllers.h"
#include "resources/ParameterIds.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/FaceKit.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/ParameterHost.h"
#include "tests/support/ProductOfBassKind.h"
#include "tests/support/TemporaryHome.h"
#include "vesper/VesperEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
using namespace meridian;
using meridian::vesper::VesperEditor;

/** What the host hears of each parameter, by parameter index. */
struct HostLog : juce::AudioProcessorParameter::Listener
{
    // Counts are read back with operator[], which inserts a zero for an index not yet heard, so a
    // parameter that stayed silent compares as 0 and needs no lookup check.
    std::map<int, int> begins, ends, values;
    void parameterValueChanged (int index, float) override { ++values[index]; }
    // The conditional picks the map and the increment then lands in it: a starting gesture counts
    // in begins, an ending one in ends. An unbalanced pair therefore shows as two different
    // counts.
    void parameterGestureChanged (int index, bool starting) override { ++(starting ? begins : ends)[index]; }
    void clear() { begins.clear(), ends.clear(), values.clear(); }
    // Sums over the whole set of parameters. Compared with one parameter's own count, it shows
    // whether a gesture went to some other parameter.
    static int total (const std::map<int, int>& counts)
    {
        int sum = 0;
        for (const auto& [index, n] : counts)
            sum += n;
        return sum;
    }
};

/** Runs the action of the first item reading `text`, sub-menus included; false when there is none. */
bool choose (const juce::PopupMenu& menu, const juce::String& text)
{
    // The second argument makes the iterator descend into sub-menus. The text must match exactly,
    // and an item that carries no action is passed over, so a heading or sub-menu title with the
    // same words does not stop the search.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().action)
        {
            // The action is called directly, with no menu on screen, so whatever it does
            // synchronously has happened by the time choose returns.
            it.getItem().action();
            return true;
        }
    return false;
}

// Member order matters here. The home and the art scope are in place before the processor and
// editor are built, and destruction runs backwards: the log goes first, then the editor, then the
// processor it was made from.
struct WriteRoute : ::testing::Test
{
    ::vesper::test::TemporaryHome home;
    meridian::test::GeneratedArtScope art;
    // The bass kind gives the channel tone knobs of its own (Bass, Middle, Treble) without devices.
    AmpProcessor processor { ::vesper::test::productOfBassKind() };
    // Declared after the processor so that it is destroyed before it; an editor must not outlive
    // its processor.
    std::unique_ptr<VesperEditor> editor = ::meridian::test::editorAs<VesperEditor> (processor);
    HostLog log;

    void SetUp() override
    {
        VESPER_REQUIRE_GENERATED_ART();
        ASSERT_NE (editor, nullptr);
        // Listening starts once the editor exists, so parameter changes made while it was being
        // built are not in the log.
        for (auto* p : processor.getParameters())
            p->addListener (&log);
    }
    void TearDown() override
    {
        // The parameters hold a plain pointer to the log, which dies before the processor does, so
        // it is taken off here. GoogleTest runs TearDown even after a failed SetUp; removing a
        // listener that was never added does nothing.
        for (auto* p : processor.getParameters())
            p->removeListener (&log);
    }

    // Dereferences the lookup without a check, so it is for ids the processor is known to have; an
    // unknown id would be a null dereference.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameterState().getParameter (id); }
    // Takes a value in the parameter's own units and converts it, because setValueNotifyingHost
    // expects 0 to 1. No gesture is opened around it, so it suits setting a starting value.
    void set (const juce::String& id, float plain) { parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (plain)); }
    // Turns a control position into the plain value a row expects, so a row can say 0.4 of the way
    // without repeating the parameter's range.
    float plainAt (const juce::String& id, float normalised) { return parameter (id).convertFrom0to1 (normalised); }

    /** A block carrying one controller, then the console's MIDI poll. */
    void sendController (int index, int value)
    {
        // 64 samples, the block size the test gives prepareToPlay; a larger block would break that
        // promise to the processor.
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 64);
        buffer.clear();
        juce::MidiBuffer messages;
        // The index is a position in midi::controllerNumbers, not a controller number. The message
        // sits at sample 0 on MIDI channel 1.
        messages.addEvent (juce::MidiMessage::controllerEvent (1, midi::controllerNumbers[(size_t) index], value), 0);
        processor.processBlock (buffer, messages);
        // The poll comes after the block: the processor has to have seen the controller before the
        // console can pick it up and write the parameter.
        editor->pollMidi();
    }
};

// One case of the table: bring the parameter to a known start, act on a control, then compare the
// gesture count and the final value.
struct Row
{
    const char* name;
    juce::String id;
    // The two steps are kept apart because the log is cleared between them: what setUp writes is
    // not counted, what act writes is.
    std::function<void()> setUp, act;
    // The number of begins and, equally, of ends expected from act; 0 marks a bare write with no
    // gesture.
    int gestures;
    // The expected end value in the parameter's own units, such as -40 for a threshold in dB or
    // 130 for a tempo.
    float plain;
};

// Builds a table of cases and runs them in order on one processor and one editor. State carries
// over from row to row, so a row that depends on a starting value sets it itself, and a new row
// should not count on what an earlier one left.
TEST_F (WriteRoute, EachControlAndMenuItemWritesItsParameterWithItsGesture)
{
    auto& e = *editor;
    double tapNow = 1000.0;
    // Replaces the tap clock with a local number, so the tempo row can place its taps exactly. The
    // lambda refers to that local, so it is valid only while this test body runs.
    e.effects().tapClock = [&tapNow] { return tapNow; };
    // The MIDI rows call processBlock, which needs a prepared processor; releaseResources at the
    // end is its counterpart.
    processor.prepareToPlay (48000.0, 64);

    // Calls the widget's callbacks in the order a mouse drag would, with one change between start
    // and end, so the host should hear one begin and one end. The argument is a position from 0 to
    // 1, not a plain value.
    auto drag = [] (auto& widget, float to)
    {
        widget.onGestureStart();
        widget.onChange (to);
        widget.onGestureEnd();
    };
    // Picks the item of the menu that `fill` of `owner` (the console or one of its sections) makes.
    auto pick = [&] (auto& owner, auto fill, const char* text)
    {
        // Returns a closure instead of picking now, so the menu is filled when the row runs and
        // reflects the state its setUp has just made. The owner is held by reference and must
        // outlive the table.
        return [&owner, fill, text]
        {
            juce::PopupMenu menu;
            (owner.*fill) (menu);
            // A missing or inactive item fails here with its text; otherwise the row would only
            // report that no value arrived.
            EXPECT_TRUE (choose (menu, text)) << "no item " << text;
        };
    };
    // A callable that does nothing, since calling an empty std::function would throw.
    auto none = [] {};
    using C = face::Console;

    std::vector<Row> rows {
        // The console's own controls.
        { "drive knob drag", ids::preampGain, none, [&] { drag (e.effects().driveKnob, 0.4f); }, 1, plainAt (ids::preampGain, 0.4f) },
        { "reverb slider drag", ids::reverbMix, none, [&] { drag (*e.effects().reverbSlider, 0.3f); }, 1, plainAt (ids::reverbMix, 0.3f) },
        { "delay slider drag", ids::delayMix, none, [&] { drag (*e.effects().delaySlider, 0.6f); }, 1, plainAt (ids::delayMix, 0.6f) },
        { "input fader drag", ids::inTrim, none, [&] { drag (e.levels().inFader, 0.25f); }, 1, plainAt (ids::inTrim, 0.25f) },
        { "output fader drag", ids::outTrim, none, [&] { drag (e.levels().outFader, 0.75f); }, 1, plainAt (ids::outTrim, 0.75f) },
        { "high-pass key", ids::cabHpfOn, [&] { set (ids::cabHpfOn, 0.0f); }, [&] { e.channelFace().keys[0]->onToggle (true); }, 1, 1.0f },
        { "low-pass key", ids::cabLpfOn, [&] { set (ids::cabLpfOn, 1.0f); }, [&] { e.channelFace().keys[1]->onToggle (false); }, 1, 0.0f },
        { "device switch", ids::preampSelectors[0], [&] { set (ids::preampSelectors[0], 0.0f); },
          [&]
          {
              // The key is given its assignment just before it is toggled, in the same step, so
              // the row does not depend on what the active channel put there.
              e.channelFace().switchAssignment = { { 2, 0, 0, 1, "Bright", "Bright", {}, false } };
              // The key is toggled to false, yet the selector is expected to go from 0 to 1: for a
              // device switch the key's state is not simply the parameter's value.
              e.channelFace().keys[2]->onToggle (false);
          },
          1, 1.0f },
        { "tuner click", ids::tunerOn, [&] { set (ids::tunerOn, 0.0f); },
          [&] { e.mouseDown (test::mouseAt (e.board, e.places.tuner.getCentre())); }, 1, 1.0f },
        { "G key", ids::gateOn, [&] { set (ids::gateOn, 1.0f); }, [&] { EXPECT_TRUE (e.keyPressed (juce::KeyPress ('g', {}, 'g'))); }, 0, 0.0f },
        { "BPM drag", ids::delayBpm, [&] { set (ids::delayBpm, 120.0f); },
          [&]
          {
              // Two moves of 15 inside one gesture are expected to take 120 BPM to 130, so 30
              // units of movement make 10 BPM. Both moves share the single begin and end.
              e.effects().delayBpm.onGestureStart();
              e.effects().delayBpm.onAdjust (15.0f);
              e.effects().delayBpm.onAdjust (15.0f);
              e.effects().delayBpm.onGestureEnd();
          },
          1, 130.0f },
        { "BPM double click", ids::delayBpm, [&] { set (ids::delayBpm, 100.0f); }, [&] { e.effects().delayBpm.onDoubleClick(); }, 1, 120.0f },
        { "tap tempo", ids::delayBpm, [&] { set (ids::delayBpm, 90.0f); },
          [&]
          {
              // The taps fall at 1000 and 1500 on the test clock. A gap of 500 ms is 60000 / 500 =
              // 120 BPM, away from the 90 set before. One gesture is expected for both taps
              // together, as the first has no interval to measure.
              e.effects().delayTitle.onClick();
              tapNow += 500.0;
              e.effects().delayTitle.onClick();
          },
          1, 120.0f },
        // The console's menus.
        { "tuner menu On", ids::tunerOn, [&] { set (ids::tunerOn, 0.0f); }, pick (e.levels(), &face::LevelsSection::fillTunerMenu, "On"), 1, 1.0f },
        { "tuner menu Mute the amp", ids::tunerMute, [&]
          {
              // The tuner is switched on first and the mute off, so a pick that reached the wrong
              // one of the two would leave the mute at 0 and fail.
              set (ids::tunerOn, 1.0f);
              set (ids::tunerMute, 0.0f);
          },
          pick (e.levels(), &face::LevelsSection::fillTunerMenu, "Mute the amp"), 1, 1.0f },
        { "output menu On", ids::limiterOn, [&] { set (ids::limiterOn, 1.0f); }, pick (e.levels(), &face::LevelsSection::fillOutputMenu, "On"), 1, 0.0f },
        { "output menu ceiling", ids::limiterCeiling, [&]
          {
              set (ids::limiterOn, 1.0f);
              // Starts at -0.1, the value the limiter corner fader row expects at its top, so
              // picking -1.0 has to move the ceiling.
              set (ids::limiterCeiling, -0.1f);
          },
          pick (e.levels(), &face::LevelsSection::fillOutputMenu, "-1.0 dB"), 1, -1.0f },
        { "gate menu On", ids::gateOn, [&] { set (ids::gateOn, 0.0f); }, pick (e.levels(), &face::LevelsSection::fillGateMenu, "On"), 1, 1.0f },
        { "gate menu threshold", ids::gateThreshold, [&]
          {
              set (ids::gateOn, 1.0f);
              // Starts well below the picked -40, so the row cannot pass on a threshold that was
              // there already.
              set (ids::gateThreshold, -80.0f);
          },
          pick (e.levels(), &face::LevelsSection::fillGateMenu, "-40 dB"), 1, -40.0f },
        { "gate menu closes", ids::gateDecay, [&] { set (ids::gateDecay, 0.0f); }, pick (e.levels(), &face::LevelsSection::fillGateMenu, "Metal"), 1, 1.0f },
        { "gate menu mutes at", ids::gatePos, [&] { set (ids::gatePos, 0.0f); }, pick (e.levels(), &face::LevelsSection::fillGateMenu, "End"), 1, 1.0f },
        { "settings menu output", ids::stereoMode, [&] { set (ids::stereoMode, 0.0f); }, pick (e, &C::fillSettingsMenu, "Stereo Space"), 1, 2.0f },
        { "settings menu gate On", ids::gateOn, [&] { set (ids::gateOn, 1.0f); }, pick (e, &C::fillSettingsMenu, "On"), 1, 0.0f },
        { "drive menu In steps", ids::preampSmooth, none, pick (e.effects(), &face::EffectsSection::fillDriveMenu, "In steps"), 0, 0.0f },
        { "settings menu DRIVE turns Smoothly", ids::preampSmooth, none, pick (e, &C::fillSettingsMenu, "Smoothly"), 0, 1.0f },
        { "division menu", ids::delayDiv, [&] { set (ids::delayDiv, 0.0f); }, pick (e.effects(), &face::EffectsSection::fillDelayDivisionMenu, "1/8"), 1, 8.0f },
        { "reverb menu type", ids::reverbType, [&] { set (ids::reverbType, 0.0f); }, pick (e.effects(), &face::EffectsSection::fillReverbMenu, "Hall"), 1, 2.0f },
        { "reverb menu POST", ids::reverbPlace, [&] { set (ids::reverbPlace, 0.0f); }, pick (e.effects(), &face::EffectsSection::fillReverbMenu, "POST, after the cabinet"), 1, 1.0f },
        { "reverb menu PRE", ids::reverbPlace, [&] { set (ids::reverbPlace, 1.0f); }, pick (e.effects(), &face::EffectsSection::fillReverbMenu, "PRE, before the cabinet"), 1, 0.0f },
        // MIDI controllers, polled by the console: bare writes.
        { "MIDI low cut", ids::cabHpfOn, [&] { set (ids::cabHpfOn, 0.0f); }, [&] { sendController (1, 127); }, 0, 1.0f },
        { "MIDI high cut", ids::cabLpfOn, [&] { set (ids::cabLpfOn, 1.0f); }, [&] { sendController (2, 0); }, 0, 0.0f },
        { "MIDI gain", ids::preampGain, [&] { set (ids::preampGain, plainAt (ids::preampGain, 0.0f)); }, [&] { sendController (3, 127); }, 0,
          plainAt (ids::preampGain, 1.0f) },
        { "MIDI turbo", ids::preampBoost, [&] { set (ids::preampBoost, 0.0f); }, [&] { sendController (0, 127); }, 0, 1.0f },
        // The cockpit's own controls and menu.
        { "turbo on", ids::preampBoost, [&] { set (ids::preampBoost, 0.0f); }, [&] { e.turbo.onToggle (true); }, 1, 1.0f },
        { "turbo off", ids::preampBoost, [&] { set (ids::preampBoost, 1.0f); }, [&] { e.turbo.onToggle (false); }, 1, 0.0f },
        { "turbo menu level", ids::outBoost, [&] { set (ids::outBoost, 0.0f); },
          [&] { EXPECT_TRUE (choose (e.turboMenu(), "+6 dB")); }, 0, 6.0f },
        { "gate corner fader", ids::gateThreshold, [&] { set (ids::gateThreshold, -55.0f); }, [&] { drag (e.gateFader, 0.0f); }, 1, -70.0f },
        { "limiter corner fader", ids::limiterCeiling, [&] { set (ids::limiterCeiling, -1.0f); }, [&] { drag (e.limiterFader, 1.0f); }, 1, -0.1f },
    };

    // A tone knob and its MIDI controller.
    auto& channels = e.engine->channels;
    const int channel = channels.activeChannel();
    const int bass = channels.toneKnobIndex (channel, 0);
    // toneKnobIndex can come back negative when there is no such knob. The check must precede the
    // casts to size_t below, which would turn -1 into a huge index.
    ASSERT_GE (bass, 0) << "the channel has no Bass knob";
    // Confirms that the face shows the same parameter on this knob as the engine names; if the two
    // disagreed, the drag would be judged against the wrong parameter.
    ASSERT_EQ (e.channelFace().knobIds[(size_t) bass], channels.knobParamId (channel, bass));
    const auto bassId = channels.knobParamId (channel, bass);
    rows.push_back ({ "tone knob drag", bassId, none, [&e, &drag, bass] { drag (*e.channelFace().toneKnobs[(size_t) bass], 0.7f); }, 1, plainAt (bassId, 0.7f) });
    // Controller value 64 is expected to reach the middle, 0.5. Plain division gives 64 / 127 =
    // 0.504, which is further off than the 0.001 tolerance allows, so the centre has to come out
    // exact along the way.
    rows.push_back ({ "MIDI bass", bassId, [this, bassId] { set (bassId, plainAt (bassId, 0.0f)); }, [this] { sendController (4, 64); }, 0,
                      plainAt (bassId, 0.5f) });

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Looked up and checked by hand instead of through parameter(), so a wrong id in the table
        // stops the test with its name and not with a crash.
        auto* found = processor.parameterState().getParameter (row.id);
        ASSERT_NE (found, nullptr) << row.id;
        auto& p = *found;
        row.setUp();
        ::vesper::test::dispatchPendingMessages();
        // Cleared only after the pending messages have run, so a late notification from setUp
        // cannot be counted as the control's own.
        log.clear();
        row.act();
        ::vesper::test::dispatchPendingMessages();
        const int index = p.getParameterIndex();
        EXPECT_EQ (log.begins[index], row.gestures) << row.id;
        EXPECT_EQ (log.ends[index], row.gestures) << row.id;
        // The row's parameter already has exactly this many begins, so an equal total proves that
        // no other parameter heard one.
        EXPECT_EQ (HostLog::total (log.begins), row.gestures) << "gestures on other parameters";
        // At least one, not exactly one: a control may send several values in a gesture, as the
        // BPM drag does with its two moves.
        EXPECT_GE (log.values[index], 1) << row.id;
        // Compared on the 0 to 1 scale so one tolerance serves decibels, tempo and switches alike;
        // the message gives the plain value for reading.
        EXPECT_NEAR (p.getValue(), p.convertTo0to1 (row.plain), 1.0e-3f) << row.id << " reads " << p.convertFrom0to1 (p.getValue());
    }
    processor.releaseResources();
}

// Runs each way of writing, dragging and attaching against an id the host lacks, then writes the
// one known id to show that the same bindings do work.
TEST (WriteRouteBindings, AnUnknownIdWritesAndBindsNothing)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The range of -10 to 10 is not 0 to 1, so a plain value and a normalised one give different
    // results and cannot be confused.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level", -10.0f, 10.0f, 0.0f));
    ::vesper::test::ParameterHost host (std::move (layout));
    face::ConsoleBindings bindings (host.parameters);

    bindings.write ("nothing", 1.0f);
    bindings.writeBare ("nothing", 1.0f);
    bindings.writeBareNormalised ("nothing", 1.0f);
    bindings.beginDrag ("nothing");
    bindings.drag ("nothing", 1.0f);
    bindings.endDrag ("nothing");
    // Starts empty, so it can be seen below that a refused attach installs no callback.
    std::function<void (bool)> toggle;
    face::ColumnFader fader { juce::Image() };
    EXPECT_FALSE (bindings.attachToggle (toggle, "nothing", [] (bool) {}));
    EXPECT_FALSE (bindings.attach (fader, "nothing", 0.0f, 1.0f));
    EXPECT_FALSE (toggle);
    EXPECT_FALSE (fader.onChange);
    // A refused attach must not leave a watcher behind either, as it would have no parameter to
    // follow.
    EXPECT_TRUE (bindings.watchers.empty());
    // The known parameter keeps its default, so no write aimed at the unknown id strayed onto it.
    EXPECT_EQ (host.raw ("level"), 0.0f);

    // The known id takes each form: plain values, or a normalised one as given.
    bindings.write ("level", 5.0f);
    EXPECT_FLOAT_EQ (host.raw ("level"), 5.0f);
    // Taken as a position in the range: -10 + 0.25 * 20 = -5. Read as a plain value it would have
    // left 0.25.
    bindings.writeBareNormalised ("level", 0.25f);
    EXPECT_FLOAT_EQ (host.raw ("level"), -5.0f);
}
} // namespace
