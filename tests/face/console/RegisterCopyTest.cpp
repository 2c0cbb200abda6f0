/*
 * Checks copying one sound register into another, where registers are numbered from 0 and shown as
 * letters from A. The menu half turns a source register into a list of targets; the copy half
 * works through the workspace history, which keeps separate undo steps for each register.
 * RegisterRig changes one parameter, the reverb mix, and selectSnap() switches registers, so that
 * a register's content can be read from the live value.
 */
#include "face/console/RegisterCopy.h"
#include "processor/AmpProcessor.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

using namespace meridian;

namespace
{
struct RegisterRig
{
    AmpProcessor p { vesperProduct() };
    WorkspaceHistory& history = p.getHistory();
    juce::RangedAudioParameter& mix = *p.parameterState().getParameter (ids::reverbMix);

    float value() const { return mix.convertFrom0to1 (mix.getValue()); }
    // The ticks after the change let the history record it in the selected register before the
    // test switches or counts steps.
    void set (float v)
    {
        mix.setValueNotifyingHost (mix.convertTo0to1 (v));
        for (int i = 0; i < 13; ++i)
            history.tick();
    }
};
} // namespace

TEST (RegisterCopy, TheMenuOfAKeyListsTheOtherRegisters)
{
    const auto menu = face::RegisterCopy::menuFor (1, 4);
    ASSERT_EQ (menu.items.size(), 3u);
    const char* texts[] { "Copy B to A", "Copy B to C", "Copy B to D" };
    // Ids are the target's index plus one, so A is 1 and B, the source, leaves a gap at 2. That
    // keeps 0 free for a dismissed menu.
    const int ids[] { 1, 3, 4 };
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (menu.items[i].text, texts[i]);
        EXPECT_EQ (menu.items[i].id, ids[i]);
        EXPECT_TRUE (menu.items[i].enabled);
    }
}

TEST (RegisterCopy, CopyingBIntoTheActiveAIsOneUndoableStep)
{
    RegisterRig rig;
    rig.set (20.0f);
    rig.history.selectSnap (1);
    rig.set (60.0f);
    rig.history.selectSnap (0);
    ASSERT_FLOAT_EQ (rig.value(), 20.0f);
    const auto steps = rig.history.currentSlot().undo.size();

    face::RegisterCopy::copy (rig.history, 1, 0);
    EXPECT_FLOAT_EQ (rig.value(), 60.0f);
    EXPECT_EQ (rig.history.currentSlot().undo.size(), steps + 1);
    rig.history.undo();
    EXPECT_FLOAT_EQ (rig.value(), 20.0f);
    EXPECT_TRUE (rig.history.currentSlot().undo.size() == steps);
}

TEST (RegisterCopy, CopyingTheActiveAIntoBKeepsBsEarlierSoundForUndo)
{
    RegisterRig rig;
    rig.set (30.0f);
    rig.history.selectSnap (1);
    rig.set (70.0f);
    rig.history.selectSnap (0);

    face::RegisterCopy::copy (rig.history, 0, 1);
    EXPECT_FLOAT_EQ (rig.value(), 30.0f) << "the live sound stays";
    rig.history.selectSnap (1);
    EXPECT_FLOAT_EQ (rig.value(), 30.0f);
    // B is selected, so this undoes the copy in B's own history and leaves A alone.
    rig.history.undo();
    EXPECT_FLOAT_EQ (rig.value(), 70.0f);

    const auto revision = rig.history.revision;
    // With four registers, -1 and 4 lie just outside the valid 0 to 3, and 2 was never selected,
    // so it holds nothing to copy.
    for (const auto& [source, target] : { std::pair { 1, 1 }, std::pair { -1, 0 }, std::pair { 4, 0 }, std::pair { 2, 0 } })
        face::RegisterCopy::copy (rig.history, source, target); // itself, out of range, an empty register
    rig.history.busy = true;
    face::RegisterCopy::copy (rig.history, 0, 1);
    rig.history.busy = false;
    // One unchanged revision covers the four refused pairs and the copy tried while the history
    // was busy.
    EXPECT_EQ (rig.history.revision, revision);
}

TEST (RegisterCopy, AnOpenTapRunIsCommittedBeforeTheCopy)
{
    RegisterRig rig;
    rig.set (10.0f);
    rig.history.selectSnap (1);
    rig.set (50.0f);
    rig.history.selectSnap (0);
    rig.history.beginGesture ("Tap tempo");
    // Set without ticks, so the value is still inside the open gesture when the copy starts.
    rig.mix.setValueNotifyingHost (rig.mix.convertTo0to1 (15.0f));
    face::RegisterCopy::copy (rig.history, 1, 0);
    EXPECT_EQ (rig.history.gestureDepth, 0);
    const auto& undo = rig.history.currentSlot().undo;
    ASSERT_GE (undo.size(), 2u);
    // The copy's own step is last and the run's is just before it. Undoing once therefore returns
    // to the tapped 15, not to the 10 from before the run.
    EXPECT_EQ (undo[undo.size() - 2].label, "Tap tempo");
    rig.history.undo();
    EXPECT_FLOAT_EQ (rig.value(), 15.0f);
}
