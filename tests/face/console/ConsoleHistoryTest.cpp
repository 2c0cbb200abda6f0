// The register keys' menu and copies, through the console and the processor's own history.
#include "face/console/HistorySection.h"
#include "resources/ParameterIds.h"
#include "tests/face/console/ConsoleRig.h"

using namespace meridian;
using HistoryRig = meridian::test::ConsoleRig;

TEST_F (HistoryRig, TheRegisterMenuOfBCopiesBIntoEachOtherRegister)
{
    ASSERT_NE (console, nullptr);
    juce::PopupMenu menu;
    // Registers are numbered from A = 0, as in history.active, so 1 is B. A register is not
    // offered as its own target.
    console->history().fillRegisterMenu (menu, 1);
    EXPECT_EQ (lines (menu), (juce::StringArray { "Copy B to A", "Copy B to C", "Copy B to D" }));
}

// Key 0 is undo, key 2 register A and key 3 register B. The ticks before each change of register
// let the edit settle as a step where it was made.
TEST_F (HistoryRig, CopyingBToAIsOneUndoableStep)
{
    ASSERT_NE (console, nullptr);
    auto& history = processor.getHistory();
    auto ticks = [&history] { for (int i = 0; i < 13; ++i) history.tick(); };

    set (ids::delayBpm, 90.0f);
    ticks();
    console->history().keys[3]->onClick(); // B
    ASSERT_EQ (history.active, 1);
    set (ids::delayBpm, 150.0f);
    ticks();
    console->history().keys[2]->onClick(); // back to A
    ASSERT_EQ (history.active, 0);
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 90.0f);

    juce::PopupMenu menu;
    // The menu is filled for B while A is active: the source comes from the argument, not from the
    // active register.
    console->history().fillRegisterMenu (menu, 1);
    ASSERT_TRUE (choose (menu, "Copy B to A"));
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 150.0f) << "A is live: the copy is the live sound";
    console->history().keys[0]->onClick();
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 90.0f) << "one undo takes the copy back";
}

// Each register keeps its own undo steps. B's change to 150 happens between A's two edits, yet
// undo on A goes from 95 to 90.
TEST_F (HistoryRig, UndoOnARegisterUndoesItsOwnChangeAfterAThenBThenA)
{
    ASSERT_NE (console, nullptr);
    auto& history = processor.getHistory();
    auto ticks = [&history] { for (int i = 0; i < 13; ++i) history.tick(); };

    set (ids::delayBpm, 90.0f);
    ticks();
    console->history().keys[3]->onClick();
    set (ids::delayBpm, 150.0f);
    ticks();
    console->history().keys[2]->onClick();
    set (ids::delayBpm, 95.0f);
    ticks();
    console->history().keys[0]->onClick();
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 90.0f) << "A's last change, not B's";
    // The picture is what the console draws from, so the undone step must show there as ready to
    // redo.
    EXPECT_TRUE (console->picture->canRedo);
}
