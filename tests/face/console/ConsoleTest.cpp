// The console as a user gets it: built through the processor's own editor maker, unshown.
#include "app/StandaloneHolder.h"
#include "app/inputs/Picker.h"
#include "appkit/SettingsStore.h"
#include "face/cabinets/CabinetSection.h"
#include "face/console/ArtPicture.h"
#include "face/console/ChannelSection.h"
#include "face/console/Console.h"
#include "face/console/ConsoleKeys.h"
#include "face/console/ConsoleStage.h"
#include "face/console/ConsoleStatus.h"
#include "face/console/EffectsSection.h"
#include "face/console/HistorySection.h"
#include "face/console/LevelsSection.h"
#include "face/console/StatusSection.h"
#include "face/export/GpuLog.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "resources/ParameterIds.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/FaceKit.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/ProductWithFileCabinets.h"
#include "tests/support/TemporaryHome.h"
#include "vesper/CockpitPlaces.h"
#include "vesper/VesperEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace meridian;
using face::Console;

// Has a processor but no console: each test calls open() when it wants one, so it can prepare the
// state first or open several in turn. A console must be destroyed before the processor, which
// holds for local variables of a test.
struct ConsoleFixture : ::testing::Test
{
    ::vesper::test::TemporaryHome home;
    meridian::test::GeneratedArtScope art;
    AmpProcessor processor { vesperProduct() };

    void SetUp() override { VESPER_REQUIRE_GENERATED_ART(); }

    std::unique_ptr<Console> open()
    {
        auto console = ::meridian::test::editorAs<Console> (processor);
        return console;
    }

    // Gives the value in the parameter's own units; getValue() alone is the normalised 0 to 1 that
    // a host sees.
    float plain (const char* id) { return processor.parameterState().getParameter (id)->convertFrom0to1 (processor.parameterState().getParameter (id)->getValue()); }
    void set (const char* id, float value)
    {
        auto* p = processor.parameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
};

TEST_F (ConsoleFixture, TheProcessorOpensTheCockpitConsoleWithEveryControlInItsPlace)
{
    auto console = open();
    ASSERT_NE (console, nullptr);
    // The type shows that the product's own editor class was made and not merely the shared
    // Console base.
    EXPECT_NE (dynamic_cast<meridian::vesper::VesperEditor*> (console.get()), nullptr);
    EXPECT_EQ (console->getWidth(), meridian::face::ConsoleSize::startWidth);
    EXPECT_EQ (console->getHeight(), meridian::face::ConsoleSize::startHeight);

    const auto& places = console->places;
    // Both sides are in the units of the 1672 × 941 stage, not in window pixels, so the comparison
    // does not depend on the opening size.
    EXPECT_EQ (console->effects().driveKnob.getBounds(), face::stageBounds (places.drive));
    EXPECT_EQ (console->levels().inFader.getBounds(), face::stageBounds (places.inFader));
    EXPECT_EQ (console->levels().outMeter.getBounds(), face::stageBounds (places.outMeter));
    EXPECT_EQ (console->levels().tunerFace.getBounds(), face::stageBounds (places.tuner));
    EXPECT_EQ (console->cabSlider->getBounds(), face::stageBounds (places.sliders[2]));
    EXPECT_EQ (console->levels().limiterLamp.getBounds(), face::stageBounds (places.lamps[3]));
    // The register keys sit on their centres at 40 × 40: 834 − 20 = 814.
    EXPECT_EQ (console->history().keys[2]->getBounds(), juce::Rectangle<int> (814, 40, 40, 40));
    // The load read-out (1246, 908, 126, 26) and the high-pass key (1117.7833 ± 41.25, 573 ± 33).
    EXPECT_EQ (console->status().loadLegend.getBounds(), juce::Rectangle<int> (1246, 908, 126, 26));
    // Left is 1117.7833 - 41.25 = 1076.53, rounded to 1077. The width of 82.5 goes to the even 82,
    // as stageBounds rounds halves to even; top and height, 540 and 66, are whole already.
    EXPECT_EQ (console->channelFace().keys[0]->getBounds(), juce::Rectangle<int> (1077, 540, 82, 66));
    EXPECT_EQ (console->status().versionLegend.value, "v1.0.0");
    EXPECT_EQ (console->picture->makerName, "TOLLAND ROOK");
    EXPECT_EQ (console->picture->modelName, "Vesper Amp");
    for (int k = 0; k < 6; ++k)
    {
        // Hidden knobs may have no parameter, so an id is demanded of the visible ones alone.
        if (console->channelFace().toneKnobs[(size_t) k]->isVisible())
        {
            EXPECT_TRUE (console->channelFace().knobIds[(size_t) k].isNotEmpty()) << k;
        }
    }
    // Without factory devices here the channel may have no knobs; the face shows what it has.
    const auto& channels = console->engine->channels;
    // The face has room for six knobs, so a channel with more labels still gets six places.
    EXPECT_EQ ((int) console->picture->layout.knobPlaces.size(), std::min (6, channels.knobLabels (channels.activeChannel()).size()));
}

TEST_F (ConsoleFixture, OpeningTheEditorLeavesTheHistoryAndTheSoundAsTheyWere)
{
    // Two values set beforehand, so that an editor which wrote its own values while opening would
    // be noticed.
    set (ids::reverbOn, 0.0f);
    set (ids::cabHpfHz, 120.0f);
    auto& history = processor.getHistory();
    // Records these changes now; otherwise the first commit in the loop would move the revision
    // and hide what the editor did.
    history.commitPending();
    const auto revision = history.revision;
    const auto undoSteps = history.currentSlot().undo.size();
    for (int i = 0; i < 3; ++i)
    {
        auto console = open();
        ASSERT_NE (console, nullptr);
        console.reset();
        // Brings out any change that opening or closing left pending, since it would only show in
        // the revision once committed.
        history.commitPending();
    }
    EXPECT_EQ (plain (ids::reverbOn), 0.0f);
    EXPECT_NEAR (plain (ids::cabHpfHz), 120.0f, 0.5f);
    EXPECT_EQ (history.revision, revision);
    EXPECT_EQ (history.currentSlot().undo.size(), undoSteps);
}

TEST_F (ConsoleFixture, AKnobDragIsOneGestureAndAHostChangeMovesTheKnobWithoutItsSlots)
{
    auto console = open();
    auto& knob = console->effects().driveKnob;
    auto* gain = processor.parameterState().getParameter (ids::preampGain);

    // Listens at the parameter, where a host does: a drag has to arrive as one begin, its values,
    // and one end, or automation would be recorded in pieces.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int begins = 0, ends = 0, values = 0;
        void parameterValueChanged (int, float) override { ++values; }
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    } counter;
    gain->addListener (&counter);
    // The knob's callbacks are called as a drag would call them, so no mouse events are needed.
    knob.onGestureStart();
    for (float v : { 0.2f, 0.3f, 0.4f })
        knob.onChange (v);
    knob.onGestureEnd();
    // Taken off before the host change below, which would otherwise count as a fourth value, and
    // before the counter goes out of scope.
    gain->removeListener (&counter);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.values, 3);
    EXPECT_NEAR (gain->getValue(), 0.4f, 1e-4f);

    int echoed = 0;
    // Replaces the knob's link to the parameter with a counter. A host change must move the knob
    // without calling this slot, or it would be sent back to the parameter as if the player had
    // turned it.
    knob.onChange = [&echoed] (float) { ++echoed; };
    gain->setValueNotifyingHost (0.75f);
    ::vesper::test::dispatchPendingMessages();
    EXPECT_NEAR (knob.value, 0.75f, 1e-4f);
    EXPECT_EQ (echoed, 0);
}

TEST_F (ConsoleFixture, TheTunerClickSwitchesTheTunerAndItsFaceFollows)
{
    auto console = open();
    set (ids::tunerOn, 0.0f);
    ::vesper::test::dispatchPendingMessages();
    EXPECT_FALSE (console->levels().tunerFace.isOn);
    const auto centre = console->places.tuner.getCentre();
    // The click goes to the console itself, at the tuner's place in the board's coordinates, so
    // the console has to find out what was hit.
    console->mouseDown (test::mouseAt (console->board, centre));
    ::vesper::test::dispatchPendingMessages();
    EXPECT_GT (plain (ids::tunerOn), 0.5f);
    EXPECT_TRUE (console->levels().tunerFace.isOn);
}

TEST_F (ConsoleFixture, RegisterKeysAndUndoKeysReachTheHistory)
{
    auto console = open();
    auto press = [&console] (int code, juce::juce_wchar ch, juce::ModifierKeys mods = {}) { return console->keyPressed (juce::KeyPress (code, mods, ch)); };
    // The key code decides, not the character typed: code D selects register 3, counted from A as
    // 0, although the layout produces a Cyrillic letter.
    EXPECT_TRUE (press ('D', 0x0412)); // В on a Russian layout
    EXPECT_EQ (processor.getHistory().active, 3);
    EXPECT_TRUE (press ('a', 'a'));
    EXPECT_EQ (processor.getHistory().active, 0);
    // Returning false leaves the key to whoever comes next, such as the host. The registers end at
    // D, so E is not taken.
    EXPECT_FALSE (press ('e', 'e'));
    EXPECT_FALSE (press ('x', 'x'));
    // The first two keys are undo and redo, so register A, selected last, is keys[2].
    EXPECT_TRUE (console->history().keys[2]->lit);
    EXPECT_FALSE (press (juce::KeyPress::escapeKey, 0)); // not full screen
}

TEST_F (ConsoleFixture, ASettingTheStoreCouldNotKeepIsSaidSo)
{
    auto console = open();
    EXPECT_TRUE (console->keepSetting ("drive_steps", true));
    auto& store = quillmark::appkit::SettingsStore::forProductKey ("VesperAmp");
    EXPECT_TRUE ((bool) store.get ("drive_steps", false));

    std::atomic<bool> held { false }, release { false };
    // A second thread keeps the store's lock, so the write below cannot get it. The two flags make
    // the order certain: held says the lock is taken, release lets it go.
    std::thread holder ([&]
    {
        const quillmark::appkit::SettingsStore::Lock lock (store);
        held = true;
        while (! release)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    });
    // Without this wait keepSetting could reach the lock before the thread does, and the write
    // would succeed.
    while (! held)
        std::this_thread::yield();
    // EXPECT and not ASSERT: a fatal failure would return before join(), and destroying a thread
    // that is still joinable ends the whole program.
    EXPECT_FALSE (console->keepSetting ("drive_steps", false)); // waits out the store's 2 s lock
    release = true;
    holder.join();
    EXPECT_EQ (console->nameTag.getText(), "SETTING NOT KEPT");
    // The refused write left the earlier value, true, in place.
    EXPECT_TRUE ((bool) store.get ("drive_steps", false));
    ASSERT_TRUE (store.update ([] (juce::DynamicObject& o) { o.removeProperty ("drive_steps"); }));
}

TEST_F (ConsoleFixture, ADamagedDriveStepsSettingReadsAsItsDefault)
{
    auto& store = quillmark::appkit::SettingsStore::forProductKey ("VesperAmp");
    // None of these is a boolean, yet each would turn into true under JUCE's plain conversion.
    // Reading false therefore shows that the type is checked before the value is used.
    for (const juce::var& bad : { juce::var ("yes"), juce::var (7), juce::var (-1.5) })
    {
        ASSERT_TRUE (store.set ("drive_steps", bad));
        EXPECT_FALSE (open()->effects().smoothing.steps()) << bad.toString();
    }
    // The counterpart: a real boolean is accepted, so the default above did not come from ignoring
    // the setting altogether.
    ASSERT_TRUE (store.set ("drive_steps", true));
    EXPECT_TRUE (open()->effects().smoothing.steps());
    ASSERT_TRUE (store.update ([] (juce::DynamicObject& o) { o.removeProperty ("drive_steps"); }));
}

TEST (ConsoleStandalone, TheFirstRunSetsTheStereoSpaceOnce)
{
    VESPER_REQUIRE_GENERATED_ART();
    meridian::test::GeneratedArtScope art;
    ::vesper::test::TemporaryFolder folder;
    juce::PropertiesFile settings (folder.get().getChildFile ("standalone.settings"), juce::PropertiesFile::Options());
    StandaloneHolder holder (&settings);
    struct PickerGone // the console installs the process's input picker: it goes before the holder
    {
        // Deleting a null pointer does nothing, so this also holds if the test ends before an
        // editor has installed the picker.
        ~PickerGone() { delete standaloneInputs::Picker::instance; }
    } pickerGone;
    // Casting to a reference throws if the holder made some other processor, so the test cannot go
    // on with a wrong one.
    auto& state = dynamic_cast<AmpProcessor&> (*holder.processor).parameterState();
    auto stereo = [&state] { return state.getParameter (ids::stereoMode)->convertFrom0to1 (state.getParameter (ids::stereoMode)->getValue()); };
    // Declared last, so it is destroyed before the picker and the holder it depends on.
    std::unique_ptr<juce::AudioProcessorEditor> editor (holder.processor->createEditor());
    EXPECT_NE (standaloneInputs::Picker::instance, nullptr);
    EXPECT_EQ (stereo(), 2.0f);
    // This flag is what makes the change happen once; it is kept in the settings and not in the
    // sound.
    EXPECT_TRUE (settings.getBoolValue ("stereoSpaceSet"));
    editor.reset();

    // The player goes back to mode 0. The second editor finds the flag set and has to leave that
    // choice alone.
    state.getParameter (ids::stereoMode)->setValueNotifyingHost (0.0f);
    editor.reset (holder.processor->createEditor());
    EXPECT_EQ (stereo(), 0.0f);
}

TEST_F (ConsoleFixture, TheFacePictureIsCachedAtTheDisplaysPixelScale)
{
    auto console = open();
    // At the stage's own size the scale is 1, so the cache width shows the display's factor
    // directly: 1672 × 2 = 3344.
    console->setSize (1672, 941);
    (void) test::paintComponent (*console, 2.0f);
    EXPECT_EQ (console->picture->cacheImage().getWidth(), 3344);
    (void) test::paintComponent (*console, 1.0f);
    // Going back to scale 1 has to make a new, smaller image; the larger one is not kept and
    // shrunk.
    EXPECT_EQ (console->picture->cacheImage().getWidth(), 1672);
}

TEST_F (ConsoleFixture, CtrlZUndoesAndCtrlYRedoesAndTheHistoryKeysFollow)
{
    auto console = open();
    auto& history = processor.getHistory();
    const float before = plain (ids::outTrim);
    set (ids::outTrim, -6.0f);
    // A change becomes an undo step when it is committed, so without this call there might be
    // nothing for Ctrl+Z to undo.
    history.commitPending();
    ASSERT_FALSE (history.currentSlot().undo.empty());
    EXPECT_TRUE (console->picture->canUndo);
    // In JUCE commandModifier is Ctrl on Windows and Linux and Cmd on macOS, so one test covers
    // the shortcut everywhere.
    EXPECT_TRUE (console->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 'z')));
    EXPECT_NEAR (plain (ids::outTrim), before, 0.01f);
    EXPECT_TRUE (console->picture->canRedo);
    EXPECT_TRUE (console->keyPressed (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 'y')));
    EXPECT_NEAR (plain (ids::outTrim), -6.0f, 0.01f);
}

TEST_F (ConsoleFixture, DeviceSwitchSlotsSendTheirValueAsOneGesture)
{
    auto console = open();
    // A two-valued On/Off switch in slot 2 and a lit radio member of 1/2/3 in slot 3.
    // (A change of the selectors refreshes the face, so each case is set up after the value.)
    set (ids::preampSelectors[0], 0.0f);
    // Joins keys[2] to selector 0, which stands at 0; toggling the key has to send the other
    // value, 1.
    console->channelFace().switchAssignment = { { 2, 0, 0, 1, "Bright", "Bright", {}, false } };
    console->channelFace().keys[2]->onToggle (false);
    EXPECT_EQ (plain (ids::preampSelectors[0]), 1.0f);

    console->channelFace().switchAssignment = { { 3, 1, 1, -1, "Mode", "2", "Mode", false } };
    // Lit by hand to stand for the member that is already chosen. Pressing it again must neither
    // put it out nor change the selector, since a radio group always keeps one choice.
    console->channelFace().keys[3]->setLit (true);
    const float mode = plain (ids::preampSelectors[1]);
    console->channelFace().keys[3]->onToggle (false);
    EXPECT_TRUE (console->channelFace().keys[3]->lit);
    EXPECT_EQ (plain (ids::preampSelectors[1]), mode);
}

TEST_F (ConsoleFixture, HoverCaptionsNameTheKeyAndItsState)
{
    auto console = open();
    auto& hpf = *console->channelFace().keys[0];
    hpf.onHover (true);
    // The state is read from the key itself, because the high-pass filter may be on or off in the
    // opening sound.
    EXPECT_EQ (console->nameTag.getText(), juce::String ("HIGHPASS  ") + (hpf.lit ? "ON" : "OFF"));
    hpf.onHover (false);
    EXPECT_FALSE (console->nameTag.isVisible());
    console->channelFace().toneKnobs[5]->onHover (true); // no sixth knob place: nothing shows
    EXPECT_FALSE (console->nameTag.isVisible());
}

TEST (ConsoleKeys, CtrlStandsForTheCommandKey)
{
    using K = face::ConsoleKeyCommand;
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    struct Case { juce::KeyPress key; bool fullScreen; K::Kind kind; int reg; };
    // Each row gives the key, whether the window fills the screen, and the expected command, with
    // -1 where no register is meant. Escape appears twice, as it means something only in full
    // screen. The Cyrillic rows keep the Latin key code, so 'c' still selects register 2.
    const Case cases[] = {
        { juce::KeyPress ('z', ctrl, 'z'), false, K::undo, -1 },
        { juce::KeyPress ('z', juce::ModifierKeys (ctrl | shift), 'Z'), false, K::redo, -1 },
        { juce::KeyPress ('y', ctrl, 'y'), false, K::redo, -1 },
        { juce::KeyPress (juce::KeyPress::F11Key), false, K::fullScreen, -1 },
        { juce::KeyPress (juce::KeyPress::F11Key), true, K::fullScreen, -1 },
        { juce::KeyPress (juce::KeyPress::escapeKey), true, K::leaveFullScreen, -1 },
        { juce::KeyPress (juce::KeyPress::escapeKey), false, K::plain, -1 },
        { juce::KeyPress ('b', shift, 'B'), false, K::modified, -1 },
        { juce::KeyPress ('c', {}, 0x0441), false, K::selectRegister, 2 }, // с
        { juce::KeyPress ('g', {}, 'g'), false, K::toggleGate, -1 },
        { juce::KeyPress ('g', {}, 0x043f), false, K::toggleGate, -1 }, // п
        { juce::KeyPress ('q', {}, 'q'), false, K::plain, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        const auto got = K::of (c.key, c.fullScreen);
        EXPECT_EQ (got.kind, c.kind);
        EXPECT_EQ (got.registerIndex, c.reg);
    }
}

TEST (ConsoleStage, ScalesByTheSideThatBindsAndBarsTheRest)
{
    // Width would allow 2000 / 1672 = 1.196 and height 1000 / 941 = 1.063, so the height binds.
    // The stage is then 1776.8 wide, and half of the remaining 223.2 is 111.6, rounded to 112.
    const auto tall = face::StageFit::of (2000, 1000);
    EXPECT_FLOAT_EQ (tall.scale, 1000.0f / 941.0f);
    EXPECT_EQ (tall.marginX, 112);
    EXPECT_EQ (tall.marginY, 0);
    EXPECT_TRUE (tall.hasBars (2000, 1000));
    // Scaled by width the stage is 1080.57 high, less than a pixel over the window's 1080. Such a
    // near match is expected to fill the window without bars.
    const auto hd = face::StageFit::of (1920, 1080);
    EXPECT_FLOAT_EQ (hd.scale, 1920.0f / 1672.0f);
    EXPECT_FALSE (hd.hasBars (1920, 1080));
    const auto start = face::StageFit::of (1024, 576);
    EXPECT_FALSE (start.hasBars (1024, 576));
    // Position and size are rounded separately: 0.5 to 0, 1.5 to 2, 2.5 to 2 and 3.5 to 4.
    // Rounding the right edge, 3.0, would have given a width of 3.
    EXPECT_EQ (face::stageBounds ({ 0.5f, 1.5f, 2.5f, 3.5f }), juce::Rectangle<int> (0, 2, 2, 4)); // halves to even
}

TEST_F (ConsoleFixture, SizesStayWithinTheWindowRules)
{
    auto console = open();
    auto* constrainer = console->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // A request far below or above the limits ends at the smallest or largest size. The height
    // follows the stage's ratio: 960 × 941 / 1672 = 540.3 and 2048 × 941 / 1672 = 1152.6, hence
    // the tolerance of one pixel.
    for (auto [w, h, ew, eh] : { std::tuple { -1, -1, 960, 540 }, std::tuple { 1000000000, 1000000000, 2048, 1153 } })
    {
        console->setBoundsConstrained ({ 0, 0, w, h });
        EXPECT_EQ (console->getWidth(), ew);
        EXPECT_NEAR (console->getHeight(), eh, 1);
    }
}

TEST_F (ConsoleFixture, PaintsBlackBarsOnlyOutsideTheStage)
{
    auto console = open();
    console->setSize (2000, 1000);
    // The image starts out white, so a white pixel would be one that nobody painted. The bars here
    // are 112 wide: x = 50 lies in the left one and x = 1000 on the stage.
    const auto shot = test::paintComponent (*console, 1.0f, juce::Colours::white);
    EXPECT_EQ (shot.getPixelAt (50, 500), juce::Colours::black);
    EXPECT_NE (shot.getPixelAt (1000, 500), juce::Colours::white);
    console->setSize (1024, 576);
    test::shotIfAsked (test::paintComponent (*console), "console-1024");
}

TEST (ConsoleStatus, ReadsLoadAndMemoryAsThePlayerSeesThem)
{
    face::ConsoleInk ink;
    EXPECT_EQ (face::consoleStatus::loadColour (81.0f, {}, ink), ink.state);
    // The warning colour begins above 80, not at it. The empty colour passed here means that the
    // look has no reading colour of its own.
    EXPECT_EQ (face::consoleStatus::loadColour (80.0f, {}, ink), ink.values);
    EXPECT_EQ (face::consoleStatus::loadColour (50.0f, {}, ink), ink.words.withAlpha (0.85f));
    const juce::Colour reading { 0xff204060u };
    // With a reading colour the change is gradual: at 60 it stands half way to the warning colour,
    // and at 10 it is untouched.
    EXPECT_EQ (face::consoleStatus::loadColour (60.0f, reading, ink), reading.interpolatedWith (ink.state, 0.5f));
    EXPECT_EQ (face::consoleStatus::loadColour (10.0f, reading, ink), reading);
    EXPECT_EQ (face::consoleStatus::loadText (37.4f), "37%");

    // The unit is chosen before rounding: 999.6 is below 1000 and stays in MB although it is
    // printed as 1000, while 1000.0 turns into 1.0 GB.
    EXPECT_EQ (face::consoleStatus::memoryText (999.6), "1000 MB");
    EXPECT_EQ (face::consoleStatus::memoryText (1000.0), "1.0 GB");
    EXPECT_EQ (face::consoleStatus::memoryText (412.2), "412 MB");
    // The kernel's "kB" counts 1024 bytes, so 2048 kB are 2048 × 1024 bytes.
    EXPECT_EQ (face::consoleStatus::residentBytesFrom ("Name:\tx\nVmRSS:\t  2048 kB\n"), 2048.0 * 1024.0);
    EXPECT_FALSE (face::consoleStatus::residentBytesFrom ("VmRSS:\tlots kB\n").has_value());
    EXPECT_FALSE (face::consoleStatus::residentBytesFrom ("").has_value());
    // The process name comes first and may be any bytes, invalid UTF-8 included.
    EXPECT_EQ (face::consoleStatus::residentBytesFrom ("Name:\t\xff\xfe\x80\nVmRSS:\t1 kB"), 1024.0);
    // A number of 400 digits is beyond what a double can hold, about 1.8e308; the result has to be
    // no value and not infinity.
    EXPECT_FALSE (face::consoleStatus::residentBytesFrom ("VmRSS:\t" + std::string (400, '9') + " kB").has_value());
    EXPECT_GT (face::consoleStatus::residentMegabytes(), 1.0);
}

TEST (ConsoleBindings, LeverTextsHaveOneDecimalAndASign)
{
    // Zero carries no sign, and this is judged after rounding: 0.04 and -0.04 both become "0.0
    // dB", never "+0.0" or "-0.0".
    EXPECT_EQ (face::leverText (3.46f), "+3.5 dB");
    EXPECT_EQ (face::leverText (0.04f), "0.0 dB");
    EXPECT_EQ (face::leverText (-0.04f), "0.0 dB");
    EXPECT_EQ (face::leverText (-12.0f), "-12.0 dB");
}

TEST_F (ConsoleFixture, TheInputFaderShowsItsValueWhileDragged)
{
    auto console = open();
    set (ids::inTrim, 3.46f);
    ::vesper::test::dispatchPendingMessages();
    auto& fader = console->levels().inFader;
    fader.onGestureStart();
    EXPECT_EQ (console->nameTag.getText(), "INPUT  +3.5 dB");
    EXPECT_TRUE (console->nameTag.isVisible());
    // The caption stands centred 24 units above the fader's top edge; a pixel of tolerance allows
    // for rounding its bounds.
    EXPECT_NEAR ((float) console->nameTag.getBounds().getCentreY(), (float) fader.getY() - 24.0f, 1.0f);
    fader.onGestureEnd();
    EXPECT_FALSE (console->nameTag.isVisible());
}

TEST_F (ConsoleFixture, DrawnCabinetsRefuseDropsAndFileCabinetsInviteThem)
{
    auto console = open();
    // The test creates none of the dropped files, so the answers below rest on the names alone.
    const juce::StringArray drop { "/tmp/room.wav" };
    EXPECT_FALSE (console->isInterestedInFileDrag (drop));

    // This product reads cabinets from files, unlike the fixture's. Declared before its console,
    // so the console is destroyed first.
    AmpProcessor files { ::vesper::test::productWithFileCabinets() };
    auto fileConsole = ::meridian::test::editorAs<Console> (files);
    ASSERT_NE (fileConsole, nullptr);
    EXPECT_TRUE (fileConsole->isInterestedInFileDrag (drop));
    // Neither counts: one has the wrong extension and the other is hidden by its leading dot.
    EXPECT_FALSE (fileConsole->isInterestedInFileDrag ({ "/tmp/notes.txt", "/tmp/.hidden.wav" }));
    // One usable file is enough for the whole drop, and the extension is matched whatever its
    // case.
    EXPECT_TRUE (fileConsole->isInterestedInFileDrag ({ "/tmp/notes.txt", "/tmp/SET.ZIP" }));
    fileConsole->fileDragEnter (drop, 0, 0);
    EXPECT_EQ (fileConsole->nameTag.getText(), "DROP TO ADD A CABINET");
    fileConsole->fileDragExit (drop);
    EXPECT_FALSE (fileConsole->nameTag.isVisible());
}

TEST_F (ConsoleFixture, ASecondFaceRefreshRepaintsNothingAndKeepsThePictureCache)
{
    auto console = open();
    (void) test::paintComponent (*console);
    // Copying a JUCE image shares its pixels. Holding the copy keeps them alive, so the same
    // address later means the same picture and not new memory that happens to lie there.
    const auto cached = console->picture->cacheImage();
    ASSERT_TRUE (cached.isValid());
    console->refreshKnobs();
    console->refreshFace();
    EXPECT_TRUE (console->picture->cacheImage().isValid());
    EXPECT_EQ (console->picture->cacheImage().getPixelData(), cached.getPixelData());
}

TEST_F (ConsoleFixture, AStateFromAnotherEditionOpensOnDefaults)
{
    juce::ValueTree other ("SomeOtherAmp");
    other.setProperty ("product", "OtherAmp", nullptr);
    juce::MemoryBlock block;
    // Wraps the tree in the binary form JUCE uses for plugin states, so the block is well formed
    // and just its tag and product are foreign.
    processor.copyXmlToBinary (*other.createXml(), block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    auto console = open();
    ASSERT_NE (console, nullptr);
    // The knob has to agree with the parameter after such a state, whatever the default drive may
    // be.
    EXPECT_EQ (console->effects().driveKnob.value, processor.parameterState().getParameter (ids::preampGain)->getValue());
}

TEST (ConsolePlaces, TheEditionsPlacesDecideWhatShowsAndWhere)
{
    ::vesper::test::TemporaryHome home;
    AmpProcessor processor { vesperProduct() };
    // Builds the console directly with an empty picture and the given places, bypassing the
    // processor's editor maker, so layouts that no edition has can be tried.
    auto make = [&processor] (const face::ConsolePlaces& places)
    { return std::make_unique<Console> (processor, std::make_unique<face::ArtPicture> (juce::Image()), places, meridian::vesper::cockpitLook()); };

    // A NaN or infinite door angle would make the door vanish: it stands upright instead.
    for (float angle : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f })
    {
        auto places = meridian::vesper::cockpitPlaces();
        places.gateDoorAngle = angle;
        auto console = make (places);
        EXPECT_TRUE (console->levels().gateDoor.getTransform().isIdentity());
        EXPECT_TRUE (console->levels().gateDoor.isVisible());
    }
    auto tilted = meridian::vesper::cockpitPlaces();
    tilted.limiterDoorAngle = 0.5f;
    // The counterpart: a finite angle does turn the door, so the identity above is not simply a
    // transform that is never set.
    EXPECT_FALSE (make (tilted)->levels().limiterDoor.getTransform().isIdentity());

    // Without effects or cabinet filters their controls stay hidden and unbound.
    auto bare = meridian::vesper::cockpitPlaces();
    bare.hasEffects = false;
    bare.hasCabFilters = false;
    bare.holeRects[1] = { 700.0f, 30.0f, 52.0f, 44.0f }; // a rectangle wins over the centre
    bare.holeRects[2] = { 800.0f, 30.0f, 0.0f, 44.0f };  // a zero width does not
    auto console = make (bare);
    EXPECT_FALSE (console->effects().reverbSlider->isVisible());
    EXPECT_FALSE (console->cabinets().cabLegend.isVisible());
    EXPECT_FALSE (console->effects().delayTitle.isVisible());
    // An empty std::function is false: the hidden slider has no link to a parameter, so it can
    // change nothing in the sound.
    EXPECT_FALSE (console->effects().reverbSlider->onChange);
    EXPECT_FALSE (console->effects().delaySlider->onChange);
    EXPECT_FALSE (console->channelFace().keys[0]->isVisible());
    EXPECT_FALSE (console->channelFace().keys[1]->onToggle);
    EXPECT_EQ (console->history().keys[1]->getBounds(), juce::Rectangle<int> (700, 30, 52, 44));
    // The rectangle without width is passed over, and the key takes the same 40 × 40 square round
    // its centre as in the unchanged layout.
    EXPECT_EQ (console->history().keys[2]->getBounds(), juce::Rectangle<int> (814, 40, 40, 40));
    EXPECT_EQ (console->status().presetLegend.value, "PRESET");
    EXPECT_TRUE (console->status().presetLegend.label.isEmpty());
}
} // namespace

TEST_F (ConsoleFixture, TheVersionLegendOpensTheAboutPanelOverTheConsole)
{
    auto console = open();
    ASSERT_NE (console, nullptr);
    // The badge stays hidden and the legend takes its place on the face; clicking the legend opens
    // the panel that the badge owns.
    EXPECT_FALSE (console->status().versionBadge.isVisible());
    EXPECT_EQ (console->status().versionLegend.value, "v1.0.0");
    console->status().versionLegend.onClick();
    auto* overlay = console->status().versionBadge.getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getParentComponent(), console.get());
    // The panel covers the console's full bounds, so it lies over any bars as well as the stage.
    EXPECT_EQ (overlay->getBounds(), console->getLocalBounds());
}

TEST_F (ConsoleFixture, TheGpuLogSinkIsSetWhileAConsoleIsOpenAndPutBackAfterTheLastCloses)
{
    // The sink is shared by the whole process, so this also requires that no console from an
    // earlier test is still open.
    ASSERT_EQ (face::gpuLogSink(), nullptr);
    auto first = open();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (face::gpuLogSink(), &face::writeGpuLog);
    auto second = open();
    // Closing the first of two must not clear the sink, which would silence the one still open; it
    // goes back to null with the last.
    first.reset();
    EXPECT_EQ (face::gpuLogSink(), &face::writeGpuLog) << "the open console's sky still reports";
    second.reset();
    EXPECT_EQ (face::gpuLogSink(), nullptr);
}
