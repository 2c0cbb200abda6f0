// The console's drive knob, DELAY row, REVERB legend and boost levels, through the console itself.
#include "appkit/SettingsStore.h"
#include "face/console/EffectsSection.h"
#include "face/console/HistorySection.h"
#include "resources/ParameterIds.h"
#include "resources/SettingsKeys.h"
#include "tests/face/console/ConsoleRig.h"

using namespace meridian;
using ControlsRig = meridian::test::ConsoleRig;

namespace
{
// The history turns parameter changes into undo steps as it ticks. The tests call it by hand, and
// 13 ticks are what they rely on for a change to become a step of its own.
void ticks (AmpProcessor& p, int n = 13)
{
    for (int i = 0; i < n; ++i)
        p.getHistory().tick();
}
} // namespace

TEST_F (ControlsRig, ClickingDelayTapsTheTempoOnTheConsolesClockAndUndoTakesBackTheWholeRun)
{
    ASSERT_NE (console, nullptr);
    set (ids::delayBpm, 100.0f);
    ticks (processor);
    // Counted once the change to 100 BPM has settled, so that any further step comes from the
    // taps.
    const auto before = processor.getHistory().currentSlot().undo.size();

    double now = 50000.0;
    // Replaces the clock with a number the test moves on itself. It counts milliseconds: taps 500
    // apart give 60000 / 500 = 120 BPM.
    console->effects().tapClock = [&now] { return now; };
    console->effects().delayTitle.onClick();
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 100.0f) << "the first tap sets no tempo";
    for (int i = 0; i < 3; ++i)
    {
        now += 500.0;
        console->effects().delayTitle.onClick();
        EXPECT_FLOAT_EQ (plain (ids::delayBpm), 120.0f);
    }
    ticks (processor);
    // Key 0 is undo. One press must go back over all the taps to 100 BPM and leave a single redo
    // step, not one for each tap.
    console->history().keys[0]->onClick(); // undo during the run
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 100.0f) << "the run is one step";
    const auto& slot = processor.getHistory().currentSlot();
    EXPECT_EQ (slot.undo.size(), before);
    ASSERT_EQ (slot.redo.size(), 1u);
    EXPECT_EQ (slot.redo.back().label, "Tap tempo");
}

TEST_F (ControlsRig, TheDriveMenuSwitchesTheTurnsAndKeepsTheSetting)
{
    ASSERT_NE (console, nullptr);
    juce::PopupMenu menu;
    console->effects().fillDriveMenu (menu);
    // In these lists a leading "* " marks a ticked item, "x " a disabled one and "--" a separator.
    EXPECT_EQ (lines (menu), (juce::StringArray { "DRIVE TURNS", "* Smoothly", "In steps", "--", "Save the nearest capture as .nam..." }));

    ASSERT_TRUE (choose (menu, "In steps"));
    EXPECT_TRUE (console->effects().smoothing.steps());
    // The choice is read from the store of the product key, which shows that it was written to the
    // settings and not just held by the console.
    auto& store = quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText());
    EXPECT_TRUE ((bool) store.get (consoleKeys::drive_steps, false));

    // A menu keeps the state it was filled with, so a new one is filled to see the tick move. The
    // wording of the save line depends on the choice as well.
    juce::PopupMenu again;
    console->effects().fillDriveMenu (again);
    EXPECT_EQ (lines (again)[2], "* In steps");
    EXPECT_EQ (lines (again)[4], "Save the current sound as .nam...");
    EXPECT_TRUE (choose (again, "Save the current sound as .nam...")) << "without a device it saves nothing and asks nothing";
}

TEST_F (ControlsRig, TheReverbMenuSetsTypeAndPlaceAndTheLegendFollows)
{
    ASSERT_NE (console, nullptr);
    set (ids::reverbType, 1.0f);
    EXPECT_EQ (console->effects().reverbLegend.label, "REVERB");
    EXPECT_EQ (console->effects().reverbLegend.value, "Room");

    juce::PopupMenu menu;
    console->effects().fillReverbMenu (menu);
    const auto texts = lines (menu);
    EXPECT_EQ (texts.size(), 10);
    EXPECT_EQ (texts[1], "* Room");
    EXPECT_EQ (texts[6], "--");
    EXPECT_EQ (texts[7], "PLACE");
    // The place is not set by this test, so the expected ticks follow its present value, and the
    // choice below takes the other one to be sure that something changes.
    const auto post = processor.parameterState().getParameter (ids::reverbPlace)->getValue() > 0.5f;
    EXPECT_EQ (texts[8], juce::String (post ? "" : "* ") + "PRE, before the cabinet");
    EXPECT_EQ (texts[9], juce::String (post ? "* " : "") + "POST, after the cabinet");

    ASSERT_TRUE (choose (menu, post ? "PRE, before the cabinet" : "POST, after the cabinet"));
    EXPECT_EQ (processor.parameterState().getParameter (ids::reverbPlace)->getValue() > 0.5f, ! post);
    ASSERT_TRUE (choose (menu, "Modulated"));
    EXPECT_FLOAT_EQ (plain (ids::reverbType), 5.0f);
    EXPECT_EQ (console->effects().reverbLegend.value, "Modulated");
}

TEST_F (ControlsRig, TurboOutputOffersMinusThreeToPlusNineDecibels)
{
    ASSERT_NE (console, nullptr);
    set (ids::outBoost, 3.0f);
    juce::PopupMenu menu;
    console->addBoostLevels (menu);
    // Positive levels carry a plus sign, and zero has none. The two choices below are the ends of
    // the list.
    EXPECT_EQ (lines (menu), (juce::StringArray { "TURBO OUTPUT", "-3 dB", "0 dB", "* +3 dB", "+6 dB", "+9 dB" }));
    ASSERT_TRUE (choose (menu, "+9 dB"));
    EXPECT_FLOAT_EQ (plain (ids::outBoost), 9.0f);
    ASSERT_TRUE (choose (menu, "-3 dB"));
    EXPECT_FLOAT_EQ (plain (ids::outBoost), -3.0f);
}

TEST_F (ControlsRig, TheDelayRowShowsDivisionAndTempoAndItsMenuSetsTheDivision)
{
    ASSERT_NE (console, nullptr);
    set (ids::delayDiv, 5.0f);
    set (ids::delayBpm, 128.0f);
    EXPECT_EQ (console->effects().delayDivision.value, "1/4");
    EXPECT_EQ (console->effects().delayBpm.value, "128 BPM");
    // Title, division and tempo stand in this order from left to right without touching.
    EXPECT_LT (console->effects().delayTitle.getRight(), console->effects().delayDivision.getX());
    EXPECT_LT (console->effects().delayDivision.getRight(), console->effects().delayBpm.getX());

    juce::PopupMenu menu;
    console->effects().fillDelayDivisionMenu (menu);
    // This menu has no heading, so a line's index is the value of the parameter: 5 is 1/4 and 9 is
    // 1/8T.
    const auto texts = lines (menu);
    EXPECT_EQ (texts[0], "1/1");
    EXPECT_EQ (texts[5], "* 1/4");
    EXPECT_EQ (texts[12], "1/16T");
    // A plug-in without a host tempo ends on the host line, disabled.
    EXPECT_EQ (texts[texts.size() - 1], "x HOST  (no tempo)");
    ASSERT_TRUE (choose (menu, "1/8T"));
    EXPECT_FLOAT_EQ (plain (ids::delayDiv), 9.0f);
    EXPECT_EQ (console->effects().delayDivision.value, "1/8T");
}

TEST_F (ControlsRig, DraggingTheTempoMovesOneBpmPerThreePixelsAndADoubleClickResets)
{
    ASSERT_NE (console, nullptr);
    set (ids::delayBpm, 100.0f);
    auto& legend = console->effects().delayBpm;
    legend.onGestureStart();
    // The drag arrives one pixel at a time, so the fractions have to add up: six pixels make 2
    // BPM, while rounding each third away would leave the tempo at 100.
    for (int i = 0; i < 6; ++i)
        legend.onAdjust (1.0f);
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 102.0f);
    for (int i = 0; i < 3; ++i)
        legend.onAdjust (-1.0f);
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 101.0f);
    // 900 pixels ask for 300 BPM more, and the tempo stops at its upper end of 240.
    legend.onAdjust (900.0f);
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 240.0f);
    legend.onGestureEnd();

    double now = 1000.0;
    console->effects().tapClock = [&now] { return now; };
    console->effects().delayTitle.onClick(); // a run is open
    legend.onDoubleClick();
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 120.0f);
    now += 500.0;
    console->effects().delayTitle.onClick();
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 120.0f) << "the double click closed the run: this tap opens a new one";
}
