/*
 * Feeds taps with made-up times into the tap tempo and checks the tempo it sets and the undo steps
 * it leaves. A run of taps holds one history gesture open from its first tap until it times out,
 * is ended or is undone, so a run that changes the tempo becomes a single step. The tempo goes
 * through a parameter attachment to the delay parameter, and no real clock is involved.
 */
#include "face/console/TapTempo.h"
#include "processor/AmpProcessor.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

#include <vector>

using namespace meridian;

namespace
{
// A processor with the console's "delay_bpm" attachment; history ticks stand in for its timer.
struct TapRig
{
    AmpProcessor p { vesperProduct() };
    juce::RangedAudioParameter& bpm = *p.parameterState().getParameter (ids::delayBpm);
    juce::ParameterAttachment attachment { bpm, [] (float) {} };
    // The lambda captures this, so a rig must stay where it was built. It also uses attachment,
    // which is therefore declared before it.
    face::TapTempo taps { p.getHistory(), [this] (float v) { attachment.setValueAsCompleteGesture (v); } };

    float tempo() const { return bpm.convertFrom0to1 (bpm.getValue()); }
    void ticks (int n = 13)
    {
        for (int i = 0; i < n; ++i)
            p.getHistory().tick();
    }
    void setTempo (float v) { bpm.setValueNotifyingHost (bpm.convertTo0to1 (v)); }
    const WorkspaceHistory::Slot& slot() { return p.getHistory().currentSlot(); }
};
} // namespace

TEST (TapTempo, TapsSetTheMeanOfTheLastFourIntervals)
{
    struct Case { const char* name; std::vector<double> intervalsMs; std::vector<int> bpm; };
    const Case cases[] {
        { "500 ms apart is 120 from the second tap", { 500, 500, 500, 500 }, { 120, 120, 120, 120 } },
        { "a fifth interval pushes the first out", { 1000, 500, 500, 500, 500 }, { 60, 80, 90, 96, 120 } },
        { "faster than 250 ms", { 200, 200, 200 }, { 240, 240, 240 } },
        { "slower than 1500 ms", { 1600, 1900 }, { 40, 40 } },
        { "480 ms is 125", { 480 }, { 125 } },
        { "2.5 s apart sets none", { 2500, 2500, 2500 }, { 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TapRig rig;
        rig.setTempo (100.0f);
        double now = 10000.0;
        EXPECT_EQ (rig.taps.tap (now), 0) << "the first tap sets no tempo";
        std::vector<int> set;
        for (const double interval : c.intervalsMs)
            set.push_back (rig.taps.tap (now += interval));
        EXPECT_EQ (set, c.bpm);
        // Where the last tap set nothing, the tempo must still be the 100 from the start.
        EXPECT_FLOAT_EQ (rig.tempo(), c.bpm.back() != 0 ? static_cast<float> (c.bpm.back()) : 100.0f);
        // Closes the gesture while the processor and its history still exist.
        rig.taps.endRun();
    }
}

TEST (TapTempo, ARunIsOneTapTempoStepThatOneUndoTakesBack)
{
    TapRig rig;
    rig.setTempo (100.0f);
    rig.ticks();
    const auto stepsBefore = rig.slot().undo.size();
    double now = 0.0;
    for (int tap = 0; tap < 5; ++tap)
    {
        rig.taps.tap (now += 500.0);
        // 20 ticks are more than the 13 used elsewhere to settle an edit, yet no step may appear
        // until the run ends.
        rig.ticks (20); // the history's timer runs between taps; the open run holds it
    }
    EXPECT_EQ (rig.slot().undo.size(), stepsBefore);
    EXPECT_TRUE (rig.taps.isRunOpen());
    EXPECT_DOUBLE_EQ (rig.taps.timeoutAtMs(), now + 2000.0);
    // The last tap is at 2500 ms, so the limit is 4500: at 4499 the run is still open and at 4500
    // it ends.
    rig.taps.endRunIfIdle (now + 1999.0);
    EXPECT_TRUE (rig.taps.isRunOpen());
    rig.taps.endRunIfIdle (now + 2000.0);
    EXPECT_FALSE (rig.taps.isRunOpen());

    ASSERT_EQ (rig.slot().undo.size(), stepsBefore + 1);
    EXPECT_EQ (rig.slot().undo.back().label, "Tap tempo");
    EXPECT_EQ (rig.slot().undo.back().kind, 6);
    EXPECT_FLOAT_EQ (rig.tempo(), 120.0f);
    rig.p.getHistory().undo();
    EXPECT_FLOAT_EQ (rig.tempo(), 100.0f);
    rig.p.getHistory().redo();
    EXPECT_FLOAT_EQ (rig.tempo(), 120.0f);
}

TEST (TapTempo, UndoDuringARunUndoesExactlyTheRun)
{
    TapRig rig;
    auto& mix = *rig.p.parameterState().getParameter (ids::delayMix);
    // An earlier, already settled edit that an undo reaching too far would take back.
    mix.setValueNotifyingHost (0.7f);
    const float mixSet = mix.getValue();
    rig.ticks();
    rig.setTempo (90.0f);
    rig.ticks();
    const auto stepsBefore = rig.slot().undo.size();

    rig.taps.tap (0.0);
    rig.taps.tap (500.0);
    rig.taps.tap (1000.0);
    rig.p.getHistory().undo(); // the undo key: the open run becomes its step, then goes
    EXPECT_FLOAT_EQ (rig.tempo(), 90.0f);
    EXPECT_FLOAT_EQ (mix.getValue(), mixSet) << "only the run is undone";
    EXPECT_EQ (rig.slot().undo.size(), stepsBefore);
    ASSERT_EQ (rig.slot().redo.size(), 1u);
    EXPECT_EQ (rig.slot().redo.back().label, "Tap tempo");

    // The run's gesture is gone: the next tap starts a new run rather than setting a tempo.
    EXPECT_EQ (rig.taps.tap (1500.0), 0);
    EXPECT_EQ (rig.taps.tap (2000.0), 120);
    rig.taps.endRun();
    EXPECT_EQ (rig.p.getHistory().gestureDepth, 0);
    EXPECT_EQ (rig.slot().undo.size(), stepsBefore + 1);
}

TEST (TapTempo, ABusyHistoryGetsNoGestureFromTheRun)
{
    TapRig rig;
    rig.p.getHistory().busy = true;
    // The busy history refuses the gesture, but the tap's time is kept, so the tap at 500 still
    // measures an interval and gives 120.
    rig.taps.tap (0.0);
    EXPECT_EQ (rig.p.getHistory().gestureDepth, 0);
    rig.p.getHistory().busy = false;
    EXPECT_EQ (rig.taps.tap (500.0), 120);
    rig.taps.endRun();
    // Ending the run must leave the depth at zero even though its first tap opened no gesture.
    EXPECT_EQ (rig.p.getHistory().gestureDepth, 0);
}
