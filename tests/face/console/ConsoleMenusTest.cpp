// The console's menus built unshown through the processor's own editor, walked and acted on.
#include "dsp/tuner/TunerSettings.h"
#include "face/console/Console.h"
#include "face/console/EffectsSection.h"
#include "face/console/LevelsSection.h"
#include "processor/AmpProcessor.h"
#include "processor/DemoLoopTable.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/edition/Product.h"
#include "resources/MidiControllers.h"
#include "resources/ParameterIds.h"
#include "tests/support/CabirIrFiles.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;
using face::Console;

// The text and flags are copies, but item points into the menu itself, so a Line can be used only
// while its menu lives unchanged.
struct Line
{
    juce::String text;
    bool ticked = false, enabled = true, header = false;
    const juce::PopupMenu::Item* item = nullptr;
};

// Walks the top level only, leaving separators out and keeping headings. The lines of a submenu
// need a call of their own on item->subMenu.
std::vector<Line> linesOf (const juce::PopupMenu& menu)
{
    std::vector<Line> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator)
            lines.push_back ({ item.text, item.isTicked, item.isEnabled, item.isSectionHeader, &item });
    }
    return lines;
}

// Returns a pointer into the vector it was given, or null when no text matches exactly. A call
// such as run (find (linesOf (menu), ...)) still works, as the temporary vector lives until the
// whole expression ends.
const Line* find (const std::vector<Line>& lines, const juce::String& text)
{
    for (const auto& line : lines)
        if (line.text == text)
            return &line;
    return nullptr;
}

// For lines that end in a changing value, where the test knows only the beginning.
const Line* startingWith (const std::vector<Line>& lines, const juce::String& start)
{
    for (const auto& line : lines)
        if (line.text.startsWith (start))
            return &line;
    return nullptr;
}

juce::StringArray tickedIn (const juce::PopupMenu& menu)
{
    juce::StringArray ticked;
    for (const auto& line : linesOf (menu))
        if (line.ticked)
            ticked.add (line.text);
    return ticked;
}

// Calls the item's action directly, as a click would, without showing a menu. A failed ASSERT here
// leaves only this function: the test is marked as failed but goes on after the call.
void run (const Line* line)
{
    ASSERT_NE (line, nullptr);
    ASSERT_TRUE (line->item->action != nullptr);
    line->item->action();
}

// The order of the members matters: the home and the artwork are in place before the processor is
// built, and the console, which is the processor's editor, is destroyed before it.
struct ConsoleMenus : ::testing::Test
{
    ::vesper::test::TemporaryHome home;
    meridian::test::GeneratedArtScope art;
    AmpProcessor processor { vesperProduct() };
    std::unique_ptr<Console> console = ::meridian::test::editorAs<Console> (processor);

    void SetUp() override { VESPER_REQUIRE_GENERATED_ART(); }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameterState().getParameter (id); }
    float plain (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }
    // Takes the value in the parameter's own unit and notifies the host, so that listeners hear of
    // it. plain is the way back from the normalised value.
    void set (const char* id, float value) { parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value)); }
    // Returns a reference to a value that does not belong to the fixture, which is why the tests
    // that change it put 440 back at the end. The function passed in stands for the stored
    // settings and just hands back the fallback.
    int& reference() { return tunerReferenceHz (processor.getProduct().keyText(), [] (const juce::String&, const juce::var& f) { return f; }); }
    int& display() { return tunerDisplayMode (processor.getProduct().keyText(), [] (const juce::String&, const juce::var& f) { return f; }); }
};

TEST_F (ConsoleMenus, TunerMenuTicksTheReferenceAndOffersTheTwoDisplays)
{
    ASSERT_NE (console, nullptr);
    set (ids::tunerOn, 0.0f);
    reference() = 440;
    // Mode 2 is Poly, which the menu can name in its title but does not list, so below there are
    // two items and neither is ticked.
    display() = 2;
    juce::PopupMenu menu;
    console->levels().fillTunerMenu (menu);
    const auto lines = linesOf (menu);
    ASSERT_NE (find (lines, "TUNER"), nullptr);
    // With the tuner off there is nothing to mute for, so the line is present but disabled.
    EXPECT_FALSE (find (lines, "Mute the amp")->enabled);
    const auto* refs = find (lines, "Reference  A = 440 Hz");
    ASSERT_NE (refs, nullptr);
    ASSERT_NE (refs->item->subMenu, nullptr);
    juce::StringArray pitches;
    for (const auto& line : linesOf (*refs->item->subMenu))
        pitches.add (line.text);
    // The pitches are not evenly spaced: 432 stands alone, followed by each one from 436 to 445.
    EXPECT_EQ (pitches.joinIntoString (","), "432 Hz,436 Hz,437 Hz,438 Hz,439 Hz,440 Hz,441 Hz,442 Hz,443 Hz,444 Hz,445 Hz");
    EXPECT_EQ (tickedIn (*refs->item->subMenu), juce::StringArray ("440 Hz"));

    const auto* displays = find (lines, "Display  Poly");
    ASSERT_NE (displays, nullptr);
    const auto items = linesOf (*displays->item->subMenu);
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "Needle");
    EXPECT_EQ (items[1].text, "Strobe");
    EXPECT_TRUE (tickedIn (*displays->item->subMenu).isEmpty());

    // The actions change the shared values at once. The lines already read keep their old texts,
    // so the checks look at the values and not at the menu.
    run (&items[1]);
    EXPECT_EQ (display(), 1);
    run (find (linesOf (*refs->item->subMenu), "432 Hz"));
    EXPECT_EQ (reference(), 432);
    run (find (lines, "On"));
    EXPECT_GT (plain (ids::tunerOn), 0.5f);
    display() = 0;
    reference() = 440;
}

TEST_F (ConsoleMenus, AStoredReferenceOutOfRangeTicksTheNearestPitch)
{
    // 500 lies above the highest pitch on offer, 445. Both the title and the tick must show the
    // pitch at the end of the list, so that the menu never opens without a tick.
    reference() = 500;
    juce::PopupMenu menu;
    console->levels().fillTunerMenu (menu);
    const auto lines = linesOf (menu);
    const auto* refs = find (lines, "Reference  A = 445 Hz");
    ASSERT_NE (refs, nullptr);
    EXPECT_EQ (tickedIn (*refs->item->subMenu), juce::StringArray ("445 Hz"));
    reference() = 440;
}

TEST_F (ConsoleMenus, ValuesOutOfTheItemsRangeTickTheNearestItem)
{
    set (ids::limiterOn, 1.0f);
    // 3 dB is above the highest ceiling in the menu and -200 dB is below the lowest threshold. In
    // either case the item at that end is ticked.
    set (ids::limiterCeiling, 3.0f);
    set (ids::gateOn, 1.0f);
    set (ids::gateThreshold, -200.0f);
    juce::PopupMenu output, gate;
    console->levels().fillOutputMenu (output);
    console->levels().fillGateMenu (gate);
    EXPECT_EQ (tickedIn (output), juce::StringArray ({ "On", "-0.1 dB" }));
    const auto gateLines = linesOf (gate);
    const auto* threshold = find (gateLines, "Threshold  -80 dB");
    ASSERT_NE (threshold, nullptr);
    EXPECT_EQ (tickedIn (*threshold->item->subMenu), juce::StringArray ("-80 dB"));
}

TEST_F (ConsoleMenus, OutputMenuTicksTheNearestCeilingAndDisablesItWithTheLimiterOff)
{
    struct Case { float ceiling; bool limiter; const char* ticked; };
    // The first case has the limiter off: -0.98 dB still ticks its nearest item, -1.0 dB, although
    // the item is disabled. Switching the limiter off hides nothing about its setting.
    for (const auto& c : { Case { -0.98f, false, "-1.0 dB" }, Case { -0.3f, true, "-0.3 dB" }, Case { -3.0f, true, "-3.0 dB" } })
    {
        set (ids::limiterOn, c.limiter ? 1.0f : 0.0f);
        set (ids::limiterCeiling, c.ceiling);
        juce::PopupMenu menu;
        console->levels().fillOutputMenu (menu);
        const auto lines = linesOf (menu);
        EXPECT_EQ (find (lines, "On")->ticked, c.limiter);
        juce::StringArray ceilings;
        for (const auto& line : lines)
        {
            // Picks out the ceilings by their unit, as the menu also holds other lines.
            if (! line.text.endsWith (" dB"))
                continue;
            {
                ceilings.add (line.text);
                EXPECT_EQ (line.enabled, c.limiter) << line.text;
                EXPECT_EQ (line.ticked, line.text == c.ticked) << line.text << " at " << c.ceiling;
            }
        }
        EXPECT_EQ (ceilings.joinIntoString (","), "-0.1 dB,-0.3 dB,-0.5 dB,-1.0 dB,-2.0 dB,-3.0 dB");
    }
    set (ids::limiterOn, 1.0f);
    juce::PopupMenu menu;
    console->levels().fillOutputMenu (menu);
    run (find (linesOf (menu), "-2.0 dB"));
    EXPECT_NEAR (plain (ids::limiterCeiling), -2.0f, 0.01f);
}

TEST_F (ConsoleMenus, GateMenuRoundsTheThresholdAndTicksWithinThreeDb)
{
    set (ids::gateOn, 1.0f);
    // The title rounds to whole decibels, giving -42, while the items go in steps of 5. The
    // nearest is -40, only 2.4 dB away.
    set (ids::gateThreshold, -42.4f);
    juce::PopupMenu menu;
    console->levels().fillGateMenu (menu);
    const auto lines = linesOf (menu);
    const auto* threshold = find (lines, "Threshold  -42 dB");
    ASSERT_NE (threshold, nullptr);
    EXPECT_TRUE (threshold->enabled);
    const auto items = linesOf (*threshold->item->subMenu);
    // From -80 to -10 in steps of 5 makes 15 items.
    ASSERT_EQ (items.size(), 15u);
    EXPECT_EQ (items.front().text, "-80 dB");
    EXPECT_EQ (items.back().text, "-10 dB");
    EXPECT_EQ (tickedIn (*threshold->item->subMenu), juce::StringArray ("-40 dB"));
    ASSERT_NE (startingWith (lines, "Closes  "), nullptr);
    ASSERT_NE (startingWith (lines, "Mutes at  "), nullptr);

    run (find (items, "-60 dB"));
    EXPECT_NEAR (plain (ids::gateThreshold), -60.0f, 0.01f);
    run (find (lines, "Learn"));
    EXPECT_TRUE (console->gateLearner.isRunning());

    // A fresh menu is filled with the gate off. Every line that opens a submenu must then be
    // disabled, whichever setting it is for.
    set (ids::gateOn, 0.0f);
    juce::PopupMenu off;
    console->levels().fillGateMenu (off);
    for (const auto& line : linesOf (off))
    {
        if (line.item->subMenu != nullptr)
        {
            EXPECT_FALSE (line.enabled) << line.text;
        }
    }
}

TEST_F (ConsoleMenus, SettingsMenuHasItsSectionsAndDriveTurnsFollowTheSmoothingParameter)
{
    juce::PopupMenu menu;
    console->fillSettingsMenu (menu);
    const auto lines = linesOf (menu);
    // The settings menu gathers lines from the output, gate, stereo and drive parts, so one text
    // from each shows that the part was added.
    for (const char* text : { "OUTPUT", "GATE", "Mono", "Stereo", "Stereo Space", "Learn", "On" })
        EXPECT_NE (find (lines, text), nullptr) << text;
    EXPECT_EQ (find (lines, "MIDI..."), nullptr); // a host, not the stand-alone application
    EXPECT_EQ (find (lines, "DEMO"), nullptr);    // no loop file in this home
    const auto* turns = startingWith (lines, "DRIVE turns  ");
    ASSERT_NE (turns, nullptr);
    run (find (linesOf (*turns->item->subMenu), "In steps"));
    EXPECT_TRUE (console->effects().smoothing.steps());
    // The parameter says smooth, so its sense is the reverse of the choice: in steps is below one
    // half, smoothly is above it.
    EXPECT_LT (parameter (ids::preampSmooth).getValue(), 0.5f);
    console->setDriveSteps (false);
    EXPECT_GT (parameter (ids::preampSmooth).getValue(), 0.5f);
}

TEST_F (ConsoleMenus, TheDemoSectionAppearsWithALoopFileAndPlaysIt)
{
    ::vesper::test::EnvironmentScope environment; // no folder chosen: the Factory folder's loops
    environment.set ("VESPER_FACTORY_DIR", home.get().getChildFile ("Factory").getFullPathName());
    const auto& table = demoLoops (processor.getProduct().isBass());
    ASSERT_FALSE (table.files.isEmpty());
    // The path is put together from the processor's folder and the table's names, and the file
    // must exist before the menu is filled, since that is when the section is added or left out.
    const auto file = home.get().getChildFile (processor.demoLoopsFolder()).getChildFile (table.folder).getChildFile (table.files[0]);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const auto wav = ::vesper::test::makeWav ({ ::vesper::test::decayingNoise (4800, 5) }, { 48000.0, 1, 24, false, false, {}, 0 });
    ASSERT_TRUE (file.replaceWithData (wav.getData(), wav.getSize()));

    juce::PopupMenu menu;
    console->fillSettingsMenu (menu);
    const auto lines = linesOf (menu);
    ASSERT_NE (find (lines, "DEMO"), nullptr);
    const auto* play = find (lines, "Play");
    ASSERT_NE (play, nullptr);
    EXPECT_FALSE (play->ticked);
    ASSERT_NE (find (lines, table.titles[0]), nullptr);
    // The first loop is selected without any choice having been made, so Play has something to
    // play.
    EXPECT_TRUE (find (lines, table.titles[0])->ticked);
    run (play);
    EXPECT_TRUE (processor.getDemoPlayer().isPlaying());
    juce::PopupMenu again;
    console->fillSettingsMenu (again);
    // The same line starts and stops the loop: the first run plays it and the second, from a newly
    // filled menu, stops it.
    run (find (linesOf (again), "Play"));
    EXPECT_FALSE (processor.getDemoPlayer().isPlaying());
}

TEST_F (ConsoleMenus, InputLinesInStereoAreDisabledAndUnticked)
{
    // Two inputs are needed, as the lines speak of a left and a right one.
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    set (ids::stereoMode, 1.0f);
    juce::PopupMenu menu;
    ASSERT_TRUE (console->addInputLines (menu, true));
    const auto lines = linesOf (menu);
    ASSERT_NE (find (lines, "IN  both, in Stereo"), nullptr);
    ASSERT_NE (find (lines, "L+R, combs a DI with a mic"), nullptr);
    for (const auto& line : lines)
    {
        // Headings are skipped, for the rule concerns only the lines that can be chosen.
        if (line.header)
            continue;
        EXPECT_FALSE (line.enabled) << line.text;
        EXPECT_FALSE (line.ticked) << line.text;
    }

    // Back in mono the same lines become a choice again, and the left input is the one ticked.
    set (ids::stereoMode, 0.0f);
    juce::PopupMenu mono;
    console->addInputLines (mono, true);
    const auto monoLines = linesOf (mono);
    ASSERT_NE (find (monoLines, "IN  Left"), nullptr);
    EXPECT_EQ (tickedIn (mono), juce::StringArray ("Left"));
}

TEST_F (ConsoleMenus, MidiControllersReachGainAndTheCabinetCutsAndAMissingBassKnobIgnoresIt)
{
    auto* engine = console->engine;
    ASSERT_NE (engine, nullptr);
    const int channel = engine->channels.activeChannel();
    // A negative index means the active channel's device has no such knob. The test depends on
    // that, for it sends a Bass controller that must find nothing to turn.
    ASSERT_LT (engine->channels.toneKnobIndex (channel, 0), 0) << "this edition's devices have no Bass knob";
    std::vector<float> knobsBefore;
    for (int k = 0; k < 6; ++k)
        if (auto* p = processor.parameterState().getParameter (engine->channels.knobParamId (channel, k)))
            knobsBefore.push_back (p->getValue());
    set (ids::cabHpfOn, 0.0f);

    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer messages;
    // The three messages come in on channels 1, 3 and 1. The two that must take effect are on
    // different channels, so the channel does not matter.
    messages.addEvent (juce::MidiMessage::controllerEvent (1, midi::controllerNumbers[1], 100), 0);
    messages.addEvent (juce::MidiMessage::controllerEvent (3, midi::controllerNumbers[3], 64), 1);
    messages.addEvent (juce::MidiMessage::controllerEvent (1, midi::controllerNumbers[4], 64), 2);
    processor.processBlock (buffer, messages);
    // processBlock only collects the controllers; the parameters change when the console polls, so
    // the two calls have to come in this order.
    console->pollMidi();

    EXPECT_GT (plain (ids::cabHpfOn), 0.5f);
    // A controller value of 64 becomes 64 / 127, about 0.504, as the normalised gain.
    EXPECT_NEAR (parameter (ids::preampGain).getValue(), 64.0f / 127.0f, 1.0e-3f);
    std::vector<float> knobsAfter;
    for (int k = 0; k < 6; ++k)
        if (auto* p = processor.parameterState().getParameter (engine->channels.knobParamId (channel, k)))
            knobsAfter.push_back (p->getValue());
    EXPECT_EQ (knobsAfter, knobsBefore);
    // Polling takes each waiting value away, including the one that had no knob, so a second take
    // finds -1 throughout and nothing is applied later.
    for (int number : midi::controllerNumbers)
        EXPECT_EQ (processor.takeMidiController (number), -1) << number;
    processor.releaseResources();
}
} // namespace
