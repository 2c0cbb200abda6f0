// The console's side of the history on a real processor: the repair of a state an undo brought
// back, the undo keys at the list's limit, and the gate key's flash.
#include "cabinets/UserIrFolder.h"
#include "face/console/ConsoleHost.h"
#include "face/console/EffectsSection.h"
#include "face/console/HistorySection.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/ParameterIds.h"
#include "tests/face/console/ConsoleRig.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/CabirIrFiles.h"
#include "tests/support/ProductWithFileCabinets.h"

using namespace meridian;
using ::vesper::test::dispatchPendingMessages;

namespace
{
struct RepairRig : test::ConsoleRig
{
    // Bound after the base class is built, so the processor it refers to already exists; it stays
    // valid for the whole test.
    WorkspaceHistory& history = processor.getHistory();

    void ticks()
    {
        // The tests rely on this many ticks being enough for a pending change to become an undo
        // step of its own.
        for (int i = 0; i < 13; ++i)
            history.tick();
    }
    // Reaches through console and engine without a check, so a test asserts that both exist before
    // calling it.
    bool hasChannelSection() { return console->engine->channels.existingChannelTree().isValid(); }
    void undoKey() { console->history().keys[0]->onClick(); }
};
} // namespace

TEST_F (RepairRig, UndoToAStateWithoutTheChannelSectionRepairsItOnceWithoutAStep)
{
    ASSERT_NE (console, nullptr);
    ASSERT_NE (console->engine, nullptr);
    // Delivers whatever opening the console has posted, so that the copy below is taken from a
    // settled state.
    dispatchPendingMessages();
    // copyState gives a tree of its own, so removing the child leaves the live state with its
    // channel section. The null undo manager keeps the removal out of any undo record.
    auto old = processor.parameterState().copyState();
    old.removeChild (old.getChildWithName ("vesper"), nullptr);
    // A sound from before channels existed, changed once before anything repaired it.
    history.storeSnap (history.active, old, "Old");
    set (ids::delayMix, 40.0f);
    // Turns the mix change into a step at once, without ticks. Its "before" is the snapshot stored
    // above, which lacks the channel section, and that is what the undo key returns to.
    history.commitPending();
    dispatchPendingMessages();
    ASSERT_TRUE (hasChannelSection());
    // Counted before the undo: the undo takes one step off, so steps - 1 afterwards means the
    // repair added none.
    const auto steps = history.currentSlot().undo.size();

    undoKey();
    EXPECT_FALSE (hasChannelSection());
    // The repair is posted and not run inside the undo. Until messages are dispatched the section
    // is missing and this flag is set.
    EXPECT_TRUE (console->history().resyncPending);
    console->refreshHistory(); // a change while the repair waits posts no second one
    dispatchPendingMessages();
    EXPECT_TRUE (hasChannelSection());
    EXPECT_FALSE (console->history().resyncPending);
    EXPECT_EQ (history.currentSlot().undo.size(), steps - 1) << "the repair records no step";

    set (ids::delayOn, 0.0f); // a value the repair's defaults set
    // Gives a second repair, or a late step, the chance to appear. The count goes from steps - 1
    // back to steps through the player's change alone.
    ticks();
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (plain (ids::delayOn), 0.0f) << "a repaired sound is left alone";
    EXPECT_EQ (history.currentSlot().undo.size(), steps) << "the player's change is a step of its own";
}

TEST_F (RepairRig, UndoPastADriveTurnsSwitchBringsTheSmoothingBackInLine)
{
    ASSERT_NE (console, nullptr);
    dispatchPendingMessages();
    // The parameter is the opposite of this flag: turning in steps means no smoothing. With steps
    // false, smoothing() must be true.
    const bool steps = console->effects().smoothing.steps();
    auto smoothing = [this] { return plain (ids::preampSmooth) > 0.5f; };
    ASSERT_NE (smoothing(), steps) << "the knob turns smoothly exactly when it is smoothed";
    const float mix = plain (ids::delayMix);
    // Makes a step whose earlier state still holds the present smoothing, so that undoing it after
    // the switch brings the two out of line.
    set (ids::delayMix, mix + 10.0f);
    ticks();
    console->setDriveSteps (! steps);
    // The flag has just been inverted, so smoothing() now equals the old value of steps; that
    // equality is the "in line" state for the rest of the test.
    ASSERT_EQ (smoothing(), steps);
    const auto undoSteps = history.currentSlot().undo.size();

    undoKey(); // the step holds the smoothing of before the switch
    EXPECT_FLOAT_EQ (plain (ids::delayMix), mix);
    EXPECT_NE (smoothing(), steps);
    dispatchPendingMessages();
    EXPECT_EQ (smoothing(), steps) << "in line with the turns the player chose";
    EXPECT_FLOAT_EQ (plain (ids::delayMix), mix);
    EXPECT_EQ (history.currentSlot().undo.size(), undoSteps - 1);
    // A change made by the repair could also be recorded on a later tick, so the count is checked
    // again after enough of them.
    ticks();
    EXPECT_EQ (history.currentSlot().undo.size(), undoSteps - 1) << "nor a step later";

    // A repair still posted when the console closes does nothing.
    set (ids::preampSmooth, steps ? 0.0f : 1.0f);
    // The value set above contradicts the chosen turns, so this refresh posts a repair that is
    // still waiting when the console is destroyed.
    console->refreshHistory();
    ASSERT_TRUE (console->history().resyncPending);
    console.reset();
    dispatchPendingMessages();
    // Still out of line: the message was delivered after the console had gone and changed nothing.
    EXPECT_NE (smoothing(), steps);
}

TEST_F (RepairRig, SixtyFiveUndoKeysKeepSixtyFourRedoSteps)
{
    ASSERT_NE (console, nullptr);
    // The 66 changes leave the "before" states start, 1, 2 ... 65. With 64 kept, the oldest one
    // left is 2.
    for (int i = 1; i <= 66; ++i)
    {
        set (ids::delayMix, static_cast<float> (i));
        ticks();
    }
    ASSERT_EQ (history.currentSlot().undo.size(), 64u);
    // One press more than there are steps. The first 64 lead back to 2; the last finds the list
    // empty and must not disturb the redo list.
    for (int i = 0; i < 65; ++i)
        undoKey();
    EXPECT_EQ (history.currentSlot().redo.size(), 64u);
    EXPECT_FLOAT_EQ (plain (ids::delayMix), 2.0f) << "the oldest steps fell off";
    EXPECT_FALSE (console->picture->canUndo);
    EXPECT_TRUE (console->picture->canRedo);
    // keys[1] is redo: one step forward from 2 gives 3, and there is something to undo again.
    console->history().keys[1]->onClick();
    EXPECT_FLOAT_EQ (plain (ids::delayMix), 3.0f);
    EXPECT_TRUE (console->picture->canUndo);
}

TEST_F (RepairRig, TheGateKeyFlashesItsStateForOneAndAHalfSeconds)
{
    ASSERT_NE (console, nullptr);
    // Starts with the gate on, because the loop expects the first press to switch it off and the
    // second to switch it on.
    set (ids::gateOn, 1.0f);
    const juce::KeyPress g ('g', {}, 'g');
    for (const auto* said : { "GATE OFF", "GATE ON" })
    {
        SCOPED_TRACE (said);
        ASSERT_TRUE (console->keyPressed (g));
        EXPECT_EQ (plain (ids::gateOn) > 0.5f, juce::String (said) == "GATE ON");
        EXPECT_EQ (console->nameTag.getText(), said);
        EXPECT_TRUE (console->host().bubbleTimeout.isTimerRunning());
        EXPECT_EQ (console->host().bubbleTimeout.getTimerInterval(), 1500);
        // The timeout is fired by hand instead of waiting 1.5 seconds; the running timer and its
        // interval were checked just before.
        console->host().bubbleTimeout.timerCallback();
        EXPECT_TRUE (console->nameTag.getText().isEmpty());
    }
}

TEST_F (RepairRig, TheGateKeyEndsATapRunSoEachIsItsOwnStep)
{
    ASSERT_NE (console, nullptr);
    set (ids::gateOn, 1.0f);
    set (ids::delayBpm, 100.0f);
    // Settles 100 BPM as a step, so the last undo has a state to return to.
    ticks();
    double now = 1000.0;
    // The tap clock reads this local variable in milliseconds, so the interval is exact: 500 ms
    // between two taps gives 60000 / 500 = 120 BPM.
    console->effects().tapClock = [&now] { return now; };
    console->effects().delayTitle.onClick();
    now += 500.0;
    console->effects().delayTitle.onClick();
    ASSERT_FLOAT_EQ (plain (ids::delayBpm), 120.0f);

    // No ticks come between the taps and this key. If the key did not close the tap run, both
    // changes could share one step and the first undo would bring back 100 BPM as well.
    ASSERT_TRUE (console->keyPressed (juce::KeyPress ('g', {}, 'g')));
    ticks();
    undoKey();
    EXPECT_GT (plain (ids::gateOn), 0.5f) << "the gate's step";
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 120.0f) << "the tap run stays";
    undoKey();
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 100.0f);
}

TEST_F (RepairRig, AChannelChangeBringsTheSmoothingInLineWithoutAStep)
{
    ASSERT_NE (console, nullptr);
    ASSERT_NE (console->engine, nullptr);
    dispatchPendingMessages();
    const auto steps = history.currentSlot().undo.size();
    history.beginTransaction(); // a sound that came in out of line, recorded as it is
    // Set to the opposite of what the turns call for: smoothing on when the knob moves in steps,
    // off when it does not.
    set (ids::preampSmooth, console->effects().smoothing.steps() ? 1.0f : 0.0f);
    history.endTransaction();

    // Called directly, and the value is checked without dispatching messages, so the correction
    // has to happen within this call.
    console->engine->onChannelChanged();
    EXPECT_NE (plain (ids::preampSmooth) > 0.5f, console->effects().smoothing.steps());
    ticks();
    // The count was taken before the transaction, so neither the incoming sound nor its correction
    // may leave an undo step.
    EXPECT_EQ (history.currentSlot().undo.size(), steps);
}

namespace
{
// Two response files in the user's IR folder, made before the processor that lists them.
struct StaleCabinetRig : ::testing::Test
{
    ::vesper::test::TemporaryHome home;
    // Members are built in the order they are declared: the temporary home first, then this path
    // and the files, and then the processor. Moving one of them breaks that chain.
    const juce::File folder = userIrFolder (::vesper::test::productWithFileCabinets().keyText());
    const bool written = [this]
    {
        bool ok = folder.createDirectory().wasOk();
        for (const auto& [name, seed] : { std::pair { "01-alpha.wav", 1u }, std::pair { "02-beta.wav", 2u } })
        {
            const auto bytes = ::vesper::test::makeWav ({ ::vesper::test::decayingNoise (2400, seed) }, {});
            // The write stands before "&& ok" so that the second file is written even when the
            // first failed; ok still remembers the failure. The two seeds make files with
            // different contents.
            ok = folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()) && ok;
        }
        return ok;
    }();
    test::GeneratedArtScope art;
    AmpProcessor processor { ::vesper::test::productWithFileCabinets() };
    std::unique_ptr<face::Console> console = ::meridian::test::editorAs<face::Console> (processor);

    void SetUp() override { VESPER_REQUIRE_GENERATED_ART(); }
    channels::Channels& channels() { return console->engine->channels; }
    // Looks a file up by its name without extension, so tests need not know the list's order.
    // Gives -1 when the name is not listed.
    int position (const juce::String& stem)
    {
        const auto& files = channels().irLibrary.files();
        for (int i = 0; i < files.size(); ++i)
            if (files.getReference (i).getFileNameWithoutExtension() == stem)
                return i;
        return -1;
    }
    void ticks()
    {
        for (int i = 0; i < 13; ++i)
            processor.getHistory().tick();
    }
    // The name as the state stores it, which can differ from the file on disk until the repair has
    // run.
    juce::String recordedName() { return processor.parameterState().state.getProperty (keys::cabIrName).toString(); }
};
} // namespace

TEST_F (StaleCabinetRig, UndoToACabinetFileRenamedSinceFindsItUnderItsNewName)
{
    ASSERT_TRUE (written);
    ASSERT_NE (console, nullptr);
    ASSERT_NE (console->engine, nullptr);
    dispatchPendingMessages();
    // Beta is loaded before alpha, each followed by ticks, so one undo leads from alpha back to
    // beta.
    ASSERT_TRUE (channels().loadIrFile (position ("02-beta")));
    ticks();
    ASSERT_TRUE (channels().loadIrFile (position ("01-alpha")));
    ticks();
    auto& history = processor.getHistory();
    const auto steps = history.currentSlot().undo.size();

    ASSERT_TRUE (folder.getChildFile ("02-beta.wav").moveFileTo (folder.getChildFile ("renamed.wav")));
    // The library has to be read again after the move; from here on it knows "renamed" and no
    // longer "02-beta", while the undo step still holds the old name.
    channels().rescanIrFiles();
    console->history().keys[0]->onClick();
    // Straight after the undo the state still has the old name, as the repair waits for its
    // message.
    EXPECT_EQ (recordedName(), "02-beta");
    dispatchPendingMessages();
    EXPECT_EQ (recordedName(), "renamed") << "the same bytes under their new name";
    EXPECT_FALSE (channels().userIrStale());
    ticks();
    EXPECT_EQ (history.currentSlot().undo.size(), steps - 1) << "the repair records no step";
}
