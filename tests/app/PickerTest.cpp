/*
 * Drives the input picker against a StandaloneHolder whose audio device is moved by hand, so no
 * sound card is involved. HandPicker ties together a settings file, the holder and the device, and
 * the tests call clicks, timer ticks and device callbacks directly. A test that wants a remembered
 * or restored choice puts it in place before Picker::install(), which takes it up from there.
 * Results are read back on three sides: the text in the settings, the choice in force and the
 * samples that reach the router and the processor. Picker::instance is process-wide, so a test has
 * to leave it null for the next one.
 */
#include "app/StandaloneHolder.h"
#include "app/inputs/Picker.h"
#include "app/inputs/PickerListItem.h"
#include "processor/AmpProcessor.h"
#include "resources/ParameterIds.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/FaceKit.h"
#include "tests/support/FakeStandaloneHost.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HandDrivenDevice.h"
#include "tests/support/InputChoiceState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace meridian;
using meridian::standaloneInputs::Picker;

namespace
{
// Samples per block that the device announces. A test that plays more than this in one callback
// goes past what the device promised at start.
constexpr int announcedBlock = 64;

/** A holder on a hand-driven device with the test's name and inputs, and a settings file;
    the picker is installed as the console installs it and deleted afterwards. */
class HandPicker
{
public:
    HandPicker (const juce::String& deviceName, int numInputs, int numActive)
        : settings (std::make_unique<juce::PropertiesFile> (settingsFile(), juce::PropertiesFile::Options()))
    {
        makeHolder (deviceName, numInputs, numActive);
    }

    ~HandPicker()
    {
        // The picker goes before the holder it was installed beside. Its destructor clears
        // Picker::instance, so a test may delete the picker itself, or never install one, and this
        // line then deletes null.
        delete Picker::instance;
        holder.reset();
    }

    void makeHolder (const juce::String& deviceName, int numInputs, int numActive)
    {
        // The holder gets a bare pointer to the settings, so they must exist before it and outlive
        // it.
        holder = std::make_unique<StandaloneHolder> (settings.get());
        holder->deviceManager.addAudioDeviceType (std::make_unique<vesper::test::HandDrivenType> (deviceName, numInputs, announcedBlock));
        // The type is chosen by its name, so it has to be added to the manager first.
        holder->deviceManager.setCurrentAudioDeviceType ("Hand", true);
        auto setup = holder->deviceManager.getAudioDeviceSetup();
        // With the default channels left on, the device manager would choose the inputs itself.
        // The explicit mask switches on the first numActive inputs: 2 of 4 sets bits 0 and 1.
        setup.useDefaultInputChannels = false;
        setup.inputChannels.clear();
        setup.inputChannels.setRange (0, numActive, true);
        (void) holder->deviceManager.setAudioDeviceSetup (setup, true);
    }

    /** Quits and starts again: the settings go through their file. */
    void restart (const juce::String& deviceName, int numInputs, int numActive)
    {
        // The same order as in the destructor, and the save comes after both are gone, so whatever
        // they wrote on the way out is in the file. The new PropertiesFile then reads from disk
        // and shares no memory with the first run.
        delete Picker::instance;
        holder.reset();
        ASSERT_TRUE (settings->save());
        settings = std::make_unique<juce::PropertiesFile> (settingsFile(), juce::PropertiesFile::Options());
        makeHolder (deviceName, numInputs, numActive);
    }

    vesper::test::HandDrivenDevice& device()
    {
        // Needs an open device. Ask again after closing or restarting it, since the manager then
        // holds another object.
        return dynamic_cast<vesper::test::HandDrivenDevice&> (*holder->deviceManager.getCurrentAudioDevice());
    }
    AmpProcessor& processor() { return dynamic_cast<AmpProcessor&> (*holder->processor); }
    juce::String setting (const juce::String& key) const { return settings->getValue (key); }

    /** One device callback of `numSamples`, as the device would make it. */
    void play (juce::AudioBuffer<float>& input, int numSamples)
    {
        // The output is made for this one call and thrown away; tests look at the router or the
        // processor instead. The input needs at least numSamples in each channel.
        juce::AudioBuffer<float> output (2, numSamples);
        device().callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), input.getNumChannels(),
                                                             output.getArrayOfWritePointers(), 2, numSamples, {});
    }

    // Declared first so that it is destroyed last: the settings may still write into this folder
    // when they go, and the holder points at the settings.
    vesper::test::TemporaryFolder folder;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<StandaloneHolder> holder;

private:
    juce::File settingsFile() const { return folder.get().getChildFile ("standalone.settings"); }
};

juce::String inForceText()
{
    // Reads the choice in use, which can differ from the stored one, as when the device lacks a
    // remembered input. Empty text means there is no picker.
    return Picker::instance != nullptr ? Picker::choiceText (Picker::instance->choiceInForce()) : juce::String();
}

const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
} // namespace

TEST (Picker, ParsesStoredChoicesAndRefusesEverythingElse)
{
    // The text counts inputs from 1, the fields from 0: "12/3" is a pair with first 11 and second
    // 2. For a single input, second is not checked.
    struct Case
    {
        const char* text;
        bool parses;
        int mode, first, second;
    };
    // Input numbers run from 1 to 64 in at most two digits, so "65" and "123" are refused while a
    // leading zero as in "07" is accepted. A plus sign makes a sum and a slash a pair, and a pair
    // may name the same input twice.
    const Case cases[] { { "1", true, Picker::single, 0, 0 },   { "64", true, Picker::single, 63, 0 },
                         { "07", true, Picker::single, 6, 0 },  { "1+2", true, Picker::sum, 0, 1 },
                         { "12/3", true, Picker::pair, 11, 2 }, { "3/3", true, Picker::pair, 2, 2 },
                         { "", false, 0, 0, 0 },                { "0", false, 0, 0, 0 },
                         { "65", false, 0, 0, 0 },              { "123", false, 0, 0, 0 },
                         { "1+", false, 0, 0, 0 },              { "+2", false, 0, 0, 0 },
                         { "1-2", false, 0, 0, 0 },             { " 1", false, 0, 0, 0 },
                         { "1/2/3", false, 0, 0, 0 },           { "1+65", false, 0, 0, 0 },
                         { "\xd9\xa1", false, 0, 0, 0 },
                         { "1/\xc1\x81\xc1\x81/\xc1\x81+\xc1\x81", false, 0, 0, 0 } }; // overlong UTF-8
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto choice = Picker::parseChoice (juce::String::fromUTF8 (c.text));
        // An assertion that stops the test, because the lines below read the optional, which must
        // hold a value by then.
        ASSERT_EQ (choice.has_value(), c.parses);
        if (! c.parses)
            continue;
        EXPECT_EQ (choice->mode, c.mode);
        EXPECT_EQ (choice->first, c.first);
        if (c.mode != Picker::single)
        {
            EXPECT_EQ (choice->second, c.second);
        }
        // Compares the choices and not the texts, because "07" is written back as "7".
        EXPECT_EQ (Picker::parseChoice (Picker::choiceText (*choice))->sameAs (*choice), true);
    }
}

TEST (Picker, InstallsOncePerProcessAndOnlyBesideAHolder)
{
    // Fails here if an earlier test in the same process left its picker behind.
    ASSERT_EQ (Picker::instance, nullptr);
    Picker::install();
    EXPECT_EQ (Picker::instance, nullptr) << "no holder, no picker";
    {
        vesper::test::FakeStandaloneHost other;
        Picker::install();
        EXPECT_EQ (Picker::instance, nullptr) << "a host that is not the holder, no picker";
    }
    {
        HandPicker rig ("hand", 4, 2);
        EXPECT_FALSE (rig.holder->picksInputs());
        rig.holder->installInputPicker(); // as the console installs it
        auto* first = Picker::instance;
        ASSERT_NE (first, nullptr);
        EXPECT_TRUE (rig.holder->picksInputs());
        EXPECT_EQ (rig.holder->inputLabel(), "IN 1");
        EXPECT_TRUE (first->isTimerRunning());
        // The second call must keep the existing object, since others may already hold a pointer
        // to it, as first does here.
        Picker::install(); // a second console
        EXPECT_EQ (Picker::instance, first);
        EXPECT_EQ (first->deviceName(), "hand");
        EXPECT_EQ (first->inputCount(), 4);
    }
    EXPECT_EQ (Picker::instance, nullptr);
}

TEST (Picker, MonoShiftClickSumsTwoInputsAndShiftClickOnTheFirstMakesItSingle)
{
    HandPicker rig ("hand", 8, 8);
    // The key is "inputOf " and the device name; stereo use has its own key with " (STEREO)" at
    // the end.
    rig.settings->setValue ("inputOf hand", "2");
    Picker::install();
    auto& picker = *Picker::instance;
    // The expectations below are for mono, where a shift-click builds a sum under the key without
    // the suffix.
    ASSERT_FALSE (picker.isStereoInUse());
    EXPECT_EQ (inForceText(), "2");
    EXPECT_EQ (Picker::label(), "IN 2");

    // Clicks count inputs from 0, so this is input 5, which joins input 2 as "2+5".
    picker.click (4, shift);
    EXPECT_EQ (rig.setting ("inputOf hand"), "2+5");
    EXPECT_EQ (inForceText(), "2+5");
    EXPECT_EQ (Picker::label(), "IN 2 + IN 5");
    // Input 2 is the first of the sum; shift-clicking it keeps it and drops input 5.
    picker.click (1, shift);
    EXPECT_EQ (rig.setting ("inputOf hand"), "2");
    // Without shift the click replaces the whole choice by input 7.
    picker.click (6, {});
    EXPECT_EQ (rig.setting ("inputOf hand"), "7");
    EXPECT_EQ (inForceText(), "7");
    // Index 8 would be input 9 of a device with eight.
    picker.click (8, {}); // beyond the device: nothing
    EXPECT_EQ (rig.setting ("inputOf hand"), "7");
}

TEST (Picker, DefaultsFollowTheInputChoiceAndSwitchOnEveryInput)
{
    struct Case
    {
        const char* input;
        int numActive;
        const char* mono;
        const char* stereo;
    };
    // With one active input, "right" has no second input to use: mono falls back to input 1 and
    // the stereo pair takes input 1 for both sides.
    const Case cases[] { { "both", 2, "1+2", "1/2" }, { "right", 2, "2", "1/2" }, { "left", 2, "1", "1/2" },
                         { "right", 1, "1", "1/1" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " with " + juce::String (c.numActive) + " active");
        HandPicker rig ("hand", 4, c.numActive);
        // Has to come before the install, which derives its defaults from the processor's input
        // choice and stores them for mono and stereo alike.
        vesper::test::restoreInputChoice (rig.processor(), c.input);
        Picker::install();
        EXPECT_EQ (rig.setting ("inputOf hand"), c.mono);
        EXPECT_EQ (rig.setting ("inputOf hand (STEREO)"), c.stereo);
        // The device was opened with one or two inputs active; the install widens the mask to the
        // four it has.
        EXPECT_EQ (rig.device().getActiveInputChannels().countNumberOfSetBits(), 4) << "inputs 3 and 4 switched on";
        EXPECT_EQ (inForceText(), c.mono);
    }
}

TEST (Picker, ARememberedInputTheDeviceLacksFallsBackWithoutRewritingTheMemory)
{
    HandPicker rig ("hand", 4, 4);
    // Input 3 exists on this device but input 9 does not. The sum is replaced as a whole by "1+2",
    // not cut down to input 3, and the setting keeps its text.
    rig.settings->setValue ("inputOf hand", "3+9");
    Picker::install();
    EXPECT_EQ (inForceText(), "1+2");
    EXPECT_EQ (rig.setting ("inputOf hand"), "3+9");
}

TEST (Picker, AHundredInputsAreSixtyFour)
{
    HandPicker rig ("wide", 100, 100);
    Picker::install();
    EXPECT_EQ (Picker::instance->inputCount(), 64);
    // The mask has one bit for each input, so 64 active inputs fill a 64-bit word completely.
    EXPECT_EQ (Picker::instance->activeInputs(), ~std::uint64_t { 0 });
}

TEST (Picker, AsksTheDeviceForItsInputsOnceASecondOfTicksAndAgainForAnotherDevice)
{
    HandPicker rig ("hand", 4, 4);
    Picker::install();
    auto& picker = *Picker::instance;
    // Taken after the install, so that requests made while opening and installing do not count.
    const int asked = rig.device().inputNameRequests;
    rig.device().setInputCount (6);
    // Runs ticks 1 to 29, which must not ask the device; the single call after the loop is the
    // 30th and does. The timer is driven by hand because the test runs no message loop.
    for (int tick = 1; tick < 30; ++tick)
        picker.timerCallback();
    EXPECT_EQ (rig.device().inputNameRequests, asked);
    // The device already has six inputs, but the picker goes on showing the last answer it got.
    EXPECT_EQ (picker.inputCount(), 4);
    picker.timerCallback();
    EXPECT_EQ (rig.device().inputNameRequests, asked + 1);
    EXPECT_EQ (picker.inputCount(), 6);

    // Closing must show at the next refresh, without waiting for 30 ticks. The restart builds a
    // new device from the type, so the count is four again and not the six set on the old one.
    rig.holder->deviceManager.closeAudioDevice();
    picker.refresh();
    EXPECT_EQ (picker.inputCount(), 0);
    rig.holder->deviceManager.restartLastAudioDevice();
    picker.refresh();
    EXPECT_EQ (picker.inputCount(), 4) << "a device opened again is asked at once";
}

TEST (Picker, DeviceNamesWithQuotesAndNonAsciiTextRoundTripThroughTheSettingsFile)
{
    // The name becomes part of a key in an XML file, where quotes, angle brackets and the
    // ampersand need escaping and the other letters must survive the encoding.
    const auto name = juce::String::fromUTF8 ("Bob's \"Red\" <Box> & Z\xc3\xbcrich \xe5\xa3\xb0 \xd7\xa9");
    HandPicker rig (name, 6, 6);
    Picker::install();
    ASSERT_EQ (Picker::instance->deviceName(), name);
    Picker::instance->click (4, {});
    EXPECT_EQ (rig.setting ("inputOf " + name), "5");

    rig.restart (name, 6, 6);
    // No picker is installed yet in the second run, so this value and the stereo one can have come
    // only from the file.
    EXPECT_EQ (rig.setting ("inputOf " + name), "5");
    EXPECT_EQ (rig.setting ("inputOf " + name + " (STEREO)"), "1/2");
    Picker::install();
    EXPECT_EQ (inForceText(), "5") << "the memory of the first run";
}

TEST (Picker, ABlockTwiceTheStartUpSizeIsRoutedInPieces)
{
    HandPicker rig ("hand", 4, 4);
    rig.settings->setValue ("inputOf hand", "3");
    Picker::install();
    ASSERT_EQ (inForceText(), "3");
    // The parameter takes a value from 0 to 1, so the plain value 0 is converted first. A trim
    // other than 0 could shift the level that is compared with the raw amplitude below.
    rig.processor().parameterState().getParameter (ids::inTrim)->setValueNotifyingHost (
        rig.processor().parameterState().getParameter (ids::inTrim)->convertTo0to1 (0.0f));

    // Input 1 is loud throughout; input 3, the picked one, sounds only in the second half.
    constexpr int longBlock = 2 * announcedBlock;
    juce::AudioBuffer<float> input (4, longBlock);
    input.clear();
    for (int i = 0; i < longBlock; ++i)
    {
        // If the samples after the first 64 were dropped, input 3 would be silent; if the wrong
        // input were routed, the level would be that of 0.9.
        input.setSample (0, i, 0.9f);
        if (i >= announcedBlock)
            input.setSample (2, i, 0.25f * std::sin (0.2f * static_cast<float> (i)));
    }
    rig.play (input, longBlock);

    // Index 2 is input 3. Steps of 0.2 radian land within 0.1 of a crest, so the highest sample is
    // at least 0.25 times cos 0.1, about 0.249, well inside the tolerance.
    EXPECT_NEAR (Picker::instance->router().peaks[2].load(), 0.25f, 0.01f) << "the second half reached the router";
    const float heardDb = rig.processor().inputLevel();
    // An amplitude of 0.25 is about -12 dB and input 1 at 0.9 about -0.9 dB, so a tolerance of 1.5
    // dB cannot confuse the two.
    EXPECT_NEAR (heardDb, 20.0f * std::log10 (0.25f), 1.5f) << "the processor heard the picked input, not input 1";
}

TEST (Picker, RoutesWithoutAllocatingEvenWhileGliding)
{
    HandPicker rig ("hand", 4, 4);
    Picker::install();
    auto& picker = *Picker::instance;
    juce::AudioBuffer<float> input (4, announcedBlock), picked (2, announcedBlock);
    input.clear();
    picker.click (3, shift); // a new word: the router glides to it
    EXPECT_NO_ALLOCATION (picker.route (input.getArrayOfReadPointers(), 4, picked.getArrayOfWritePointers(), 2, announcedBlock));
    // Shows that the block measured above was routed in the middle of a glide: after 64 samples
    // some of it is still left.
    EXPECT_GT (picker.router().glideRemaining(), 0);
    EXPECT_NO_ALLOCATION (rig.play (input, announcedBlock));
}

TEST (Picker, TheMenuRowShowsTheChoiceAndPassesClicks)
{
    HandPicker rig ("Studio Box", 8, 8);
    rig.settings->setValue ("inputOf Studio Box", "2+5");
    Picker::install();
    auto& picker = *Picker::instance;
    picker.timerCallback();

    juce::PopupMenu menu;
    ASSERT_TRUE (Picker::addTo (menu, true));
    juce::PopupMenu::MenuItemIterator items (menu);
    // The iterator walks the menu in order: the header with the label, the row with the list, then
    // the hint.
    ASSERT_TRUE (items.next());
    EXPECT_TRUE (items.getItem().isSectionHeader);
    EXPECT_EQ (items.getItem().text, "IN  IN 2 + IN 5");
    ASSERT_TRUE (items.next());
    const auto& row = items.getItem();
    EXPECT_EQ (row.itemID, Picker::listItemId);
    EXPECT_TRUE (row.text.isEmpty());
    // The menu keeps the row alive by reference count, so item and its list stay usable after the
    // picker is deleted further down.
    auto* item = dynamic_cast<Picker::ListItem*> (row.customComponent.get());
    ASSERT_NE (item, nullptr);
    // A row that triggers automatically would end the menu at the first click; this one leaves
    // clicks to the list, so several can follow each other.
    EXPECT_FALSE (item->isTriggeredAutomatically());
    int width = 0, height = 0;
    item->getIdealSize (width, height);
    EXPECT_EQ (width, item->list().getWidth());
    EXPECT_EQ (height, item->list().getHeight());
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, Picker::hintItemId);
    EXPECT_FALSE (items.getItem().isEnabled);
    EXPECT_EQ (items.getItem().text, "Shift-click adds a second input: the two together, which combs a DI with a mic");

    auto& list = item->list();
    EXPECT_EQ (list.channelCount(), 8);
    // Cells count from 0, so cell 6 is input 7; the plain click replaces "2+5".
    const auto cell7 = list.cellBounds (6).getCentre().toFloat();
    list.mouseDown (meridian::test::mouseAt (list, cell7));
    EXPECT_EQ (rig.setting ("inputOf Studio Box"), "7");
    // Input 3 is added to input 7, yet the sum reads "3+7": the lower input comes first, whatever
    // the order of the clicks.
    list.mouseDown (meridian::test::mouseAt (list, list.cellBounds (2).getCentre().toFloat(),
                                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ (rig.setting ("inputOf Studio Box"), "3+7");
    meridian::test::shotIfAsked (meridian::test::paintComponent (*item), "picker-menu-row");

    // The row can outlive the picker, as in a menu still open at that moment, so a click on it has
    // to cope with a null instance.
    delete Picker::instance;
    EXPECT_EQ (Picker::label(), "");
    juce::PopupMenu empty;
    EXPECT_FALSE (Picker::addTo (empty, false));
    list.mouseDown (meridian::test::mouseAt (list, cell7)); // the picker is gone: nothing
    list.repaint();
}

TEST (PickerConcurrency, RoutesOnTheAudioThreadWhileTheMessageThreadRefreshesAndClicks)
{
    HandPicker rig ("hand", 8, 8);
    Picker::inputLevels.fill (0.0f); // the levels are process-wide: none left by an earlier test
    Picker::install();
    auto& picker = *Picker::instance;
    // Fetched before the thread starts, so the audio thread does not touch the device manager.
    auto* callback = rig.device().callback;
    ASSERT_NE (callback, nullptr);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> input (8, announcedBlock), output (2, announcedBlock);
                           // Each input has its own constant level, from 0.1 on input 1 to 0.8 on
                           // input 8.
                           for (int c = 0; c < 8; ++c)
                               for (int i = 0; i < announcedBlock; ++i)
                                   input.setSample (c, i, 0.1f * static_cast<float> (c + 1));
                           while (running.load())
                           {
                               callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), 8,
                                                                           output.getArrayOfWritePointers(), 2,
                                                                           announcedBlock, {});
                               ++blocks;
                           }
                       });
    for (int round = 0; round < 200; ++round)
    {
        // The input changes each round and shift is held every third one, so the 24 combinations
        // of the two come round eight times in 200 rounds.
        picker.click (round % 8, (round % 3) == 0 ? shift : juce::ModifierKeys());
        picker.timerCallback();
        juce::PopupMenu menu;
        (void) Picker::addTo (menu, true);
    }
    // A few blocks after the last click, however the threads were scheduled, then the levels.
    const int seen = blocks.load();
    // One block may be under way when the count is read, so four more counted blocks mean at least
    // three that began after the last click.
    while (blocks.load() < seen + 4)
        std::this_thread::yield();
    running.store (false);
    // Joined before the last tick, so the levels are read with no callback running, and before the
    // thread object goes, since destroying a running std::thread ends the process.
    audio.join();
    picker.timerCallback();
    EXPECT_GT (Picker::inputLevels[7], 0.0f);
}
