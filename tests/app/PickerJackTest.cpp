/*
 * Checks the input picker inside the test process, with a real stand-alone holder on a dummy JACK
 * server. `JackRig` brings up server, settings, holder and device in `open`; each test then sets
 * the processor's state before `Picker::install`, so that the picker starts from it. From there
 * the tests feed in a sine or click inputs, and compare the stored settings, the texts shown, the
 * menu list and the measured levels. `Picker::instance` is global, so the rig deletes it at the
 * end of each test.
 */
#if VESPER_HAVE_JACK

#include "app/StandaloneHolder.h"
#include "app/inputs/Picker.h"
#include "app/inputs/PickerListItem.h"
#include "processor/AmpProcessor.h"
#include "resources/ParameterIds.h"
#include "tests/support/DummyJackServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/InputChoiceState.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace meridian;
using meridian::standaloneInputs::Picker;

namespace
{
using vesper::test::DummyJackServer;

/** Plays a 0.5 sine into whatever ports it is wired to. */
struct SineSource
{
    jack_port_t* port = nullptr;
    double phase = 0.0;

    static int process (jack_nframes_t n, void* arg)
    {
        auto& self = *static_cast<SineSource*> (arg);
        auto* out = static_cast<float*> (jack_port_get_buffer (self.port, n));
        for (jack_nframes_t i = 0; i < n; ++i)
        {
            out[i] = static_cast<float> (0.5 * std::sin (self.phase));
            // Advances by 2 pi * 220 / 48000, about 0.0288 radians a frame, which is 220 Hz at a
            // 48 kHz rate. The phase carries over between callbacks, so blocks join without a
            // jump.
            self.phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / 48000.0;
        }
        return 0;
    }
};

/** The stand-alone holder on the dummy server's "system" device, with inputs 1 and 2 on. */
struct JackRig
{
    explicit JackRig (int captures) : server (captures) {}

    ~JackRig()
    {
        // The picker goes first, while the holder and its device still exist, and the client that
        // feeds them goes last.
        delete Picker::instance;
        holder.reset();
        if (client != nullptr)
            jack_client_close (client);
    }

    /** False when the server does not run here. */
    bool open()
    {
        client = server.connect ("source");
        if (client == nullptr)
            return false;
        settings = std::make_unique<juce::PropertiesFile> (folder.get().getChildFile ("standalone.settings"),
                                                           juce::PropertiesFile::Options());
        holder = std::make_unique<StandaloneHolder> (settings.get());
        holder->muteInput = false;
        holder->deviceManager.setCurrentAudioDeviceType ("JACK", true);
        auto setup = holder->deviceManager.getAudioDeviceSetup();
        setup.inputChannels.clear();
        // Bits 0 and 1 stand for inputs 1 and 2. With the default flags left on, the device
        // manager would choose the channels itself and ignore these masks.
        setup.inputChannels.setRange (0, 2, true);
        setup.outputChannels.setRange (0, 2, true);
        setup.useDefaultInputChannels = false;
        setup.useDefaultOutputChannels = false;
        return holder->deviceManager.setAudioDeviceSetup (setup, true).isEmpty()
               && holder->deviceManager.getCurrentAudioDevice() != nullptr;
    }

    // A cast to a reference throws `std::bad_cast` on another processor type instead of giving
    // null.
    AmpProcessor& processor() { return dynamic_cast<AmpProcessor&> (*holder->processor); }
    juce::AudioIODevice& device() { return *holder->deviceManager.getCurrentAudioDevice(); }
    juce::String setting (const juce::String& key) const { return settings->getValue (key); }

    /** Wires a sine into the amp's own input port `number` (1-based). */
    bool playInto (int number)
    {
        source.port = jack_port_register (client, "sine", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback (client, SineSource::process, &source);
        if (jack_activate (client) != 0)
            return false;
        // No name pattern is given, so the loop picks by name: for number 1 a port ending in
        // ":in_1", passing over those of "system:".
        const char** ports = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
        bool linked = false;
        const juce::String wanted (":in_" + juce::String (number));
        for (int i = 0; ports != nullptr && ports[i] != nullptr; ++i)
            if (juce::String (ports[i]).endsWith (wanted) && ! juce::String (ports[i]).startsWith ("system:"))
                linked = jack_connect (client, jack_port_name (source.port), ports[i]) == 0 || linked;
        jack_free (ports);
        return linked;
    }

    // Members are destroyed from the bottom up: the holder before the settings it was given a
    // pointer to, the settings before the folder their file is in, the server last.
    DummyJackServer server;
    jack_client_t* client = nullptr;
    SineSource source;
    vesper::test::TemporaryFolder folder;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<StandaloneHolder> holder;
};

juce::String inForceText() { return Picker::choiceText (Picker::instance->choiceInForce()); }

} // namespace

TEST (PickerJack, ANewDeviceWithTwoActiveInputsAndLPlusRSumsThemAndSwitchesOnTheRest)
{
    if (! juce::File ("/usr/bin/jackd").existsAsFile())
        GTEST_SKIP() << "jackd is not installed";
    // Four captures leave inputs 3 and 4 off after `open`, for the picker to switch on.
    JackRig rig (4);
    if (! rig.open())
        GTEST_SKIP() << "the dummy JACK server did not start";
    ASSERT_EQ (rig.device().getInputChannelNames().size(), 4);
    ASSERT_EQ (rig.device().getActiveInputChannels().countNumberOfSetBits(), 2);
    rig.processor().parameterState().getParameter (ids::cabOn)->setValueNotifyingHost (0.0f);
    vesper::test::restoreInputChoice (rig.processor(), "both");

    Picker::install();
    ASSERT_NE (Picker::instance, nullptr);
    EXPECT_EQ (Picker::instance->deviceName(), "system");
    // Mono and stereo use have a key each: "1+2" is a sum, "1/2" a left and a right input.
    EXPECT_EQ (rig.setting ("inputOf system"), "1+2");
    EXPECT_EQ (rig.setting ("inputOf system (STEREO)"), "1/2");
    EXPECT_EQ (rig.device().getActiveInputChannels().countNumberOfSetBits(), 4) << "inputs 3 and 4 switched on";
    EXPECT_TRUE (rig.settings->containsKey ("audioSetup"));
    EXPECT_EQ (inForceText(), "1+2");
    EXPECT_EQ (Picker::label(), "IN 1 + IN 2");

    // A sine of 0.5 on input 1 alone reaches the processor summed with the silent input 2.
    ASSERT_TRUE (rig.playInto (1));
    std::this_thread::sleep_for (std::chrono::milliseconds (400));
    // The router's peak is the raw 0.5, while the processor's level is expected at 0.25, half of
    // it: 20 * log10(0.25) is about -12 dB, give or take 1.
    EXPECT_NEAR (Picker::instance->router().peaks[0].load(), 0.5f, 0.02f);
    EXPECT_NEAR (rig.processor().inputLevel(), 20.0f * std::log10 (0.25f), 1.0f);
}

TEST (PickerJack, InStereoUseAClickPicksTheLeftInputAndShiftClickTheRight)
{
    if (! juce::File ("/usr/bin/jackd").existsAsFile())
        GTEST_SKIP() << "jackd is not installed";
    JackRig rig (8);
    if (! rig.open())
        GTEST_SKIP() << "the dummy JACK server did not start";
    auto* stereo = rig.processor().parameterState().getParameter (ids::stereoMode);
    // The setter takes a value in the 0 to 1 range, so the parameter's plain value 1 is converted
    // first.
    stereo->setValueNotifyingHost (stereo->convertTo0to1 (1.0f));

    Picker::install();
    auto& picker = *Picker::instance;
    ASSERT_TRUE (picker.isStereoInUse());
    EXPECT_EQ (picker.inputCount(), 8);
    EXPECT_EQ (inForceText(), "1/2");

    // Clicks count inputs from 0: index 2 is input 3, taking "1/2" to "3/2". Shift on index 3 then
    // changes the right side alone, to "3/4".
    picker.click (2, {});
    EXPECT_EQ (rig.setting ("inputOf system (STEREO)"), "3/2");
    EXPECT_EQ (inForceText(), "3/2");
    picker.click (3, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (rig.setting ("inputOf system (STEREO)"), "3/4");
    EXPECT_EQ (rig.setting ("inputOf system"), "1") << "the mono memory stays";
    EXPECT_EQ (Picker::label(), "IN 3, IN 4");

    juce::PopupMenu menu;
    ASSERT_TRUE (Picker::addTo (menu, false));
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    auto* item = dynamic_cast<Picker::ListItem*> (items.getItem().customComponent.get());
    ASSERT_NE (item, nullptr);
    const auto& hooks = item->list().hooks();
    EXPECT_EQ (item->list().channelCount(), 8);
    EXPECT_EQ (hooks.tag (2), "L");
    EXPECT_EQ (hooks.tag (3), "R");
    EXPECT_EQ (hooks.tag (0), "");
    EXPECT_TRUE (hooks.picked (2) && hooks.picked (3) && ! hooks.picked (0));
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Click: the left amp's input, Shift-click: the right one's");

    // One input may serve both sides. `hooks` was taken before this click and still reports the
    // new choice, so its tags must be looked up live, not fixed when the menu was built.
    picker.click (2, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (inForceText(), "3/3");
    EXPECT_EQ (hooks.tag (2), "LR");
    EXPECT_EQ (hooks.tag (3), "");
}

#endif
