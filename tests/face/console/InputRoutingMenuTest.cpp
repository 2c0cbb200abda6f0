// The input menu's routing items in a host: they change what the processor plays, tick the
// choice in force and tell the host only of a real change.
#include "face/console/Console.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "resources/ParameterIds.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace meridian;
using face::Console;

// Looks through the top level of the menu only, by exact text. The pointer leads into the menu
// itself, so the menu must be a living local for as long as the item is used; passing a temporary
// would leave it dangling.
const juce::PopupMenu::Item* itemNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

// Counts only changes reported as non-parameter state, the kind a routing change must raise.
// Parameter moves are left out, so they can't blur the count.
struct HostNotes final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++stateChanges;
    }
    int stateChanges = 0;
};

// A stereo processor with its editor, ready to play at 48 kHz in blocks of 256. The members are
// built before the constructor body runs, so the editor already exists when the layout and
// parameters are set. They are destroyed in reverse order, which ends the console before the
// processor it belongs to.
struct InputRouting : ::testing::Test
{
    InputRouting()
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (processor.setBusesLayout (layout));
        // Mono, and nothing that rings on after the signal (delay, reverb) or shuts it (gate).
        for (const char* id : { ids::stereoMode, ids::gateOn, ids::cabOn, ids::delayOn, ids::reverbOn })
            set (id, 0.0f);
        processor.prepareToPlay (48000.0, 256);
        // Added last, so nothing done during the set-up is counted and a test starts from 0.
        processor.addListener (&notes);
    }
    ~InputRouting() override
    {
        // The notes are destroyed before the processor, so the processor must let go of them here.
        processor.removeListener (&notes);
        processor.releaseResources();
    }

    // Takes the value in the parameter's own units and normalises it. A failed ASSERT leaves only
    // this helper; the caller carries on with the test marked as failed.
    void set (const char* id, float value)
    {
        auto* p = processor.parameterState().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Built afresh at each call, because ticks and header show the routing at the time the menu is
    // filled.
    juce::PopupMenu inputMenu()
    {
        juce::PopupMenu menu;
        EXPECT_TRUE (console->addInputLines (menu, true));
        return menu;
    }

    // Runs the item's action directly, as a click would, without showing the menu. The menu stays
    // in a local so that the item remains valid through the call.
    void choose (const juce::String& text)
    {
        const auto menu = inputMenu();
        const auto* item = itemNamed (menu, text);
        ASSERT_NE (item, nullptr) << text;
        ASSERT_TRUE (item->isEnabled) << text;
        item->action();
    }

    /** The output's RMS once the routing has settled, for a sine on input `channel` only. */
    float heardFrom (int channel)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        double phase = 0.0;
        double sum = 0.0;
        int count = 0;
        for (int block = 0; block < 40; ++block)
        {
            // The processor writes its output into this same buffer, so it is emptied before each
            // block; otherwise the last output would come back as input, also on the channel meant
            // to be silent.
            buffer.clear();
            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / 48000.0)
                buffer.setSample (channel, i, 0.25f * (float) std::sin (phase));
            processor.processBlock (buffer, midi);
            // The first 20 blocks, 5120 samples or about 107 ms, let the change of routing settle.
            // The other 20 are measured, so count ends at 5120 and is never zero at the division.
            if (block < 20)
                continue;
            for (int i = 0; i < buffer.getNumSamples(); ++i, ++count)
                sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
        }
        return (float) std::sqrt (sum / count);
    }

    ::vesper::test::TemporaryHome home;
    meridian::test::GeneratedArtScope art;
    AmpProcessor processor { vesperProduct() };
    std::unique_ptr<Console> console = ::meridian::test::editorAs<Console> (processor);
    HostNotes notes;

    void SetUp() override { VESPER_REQUIRE_GENERATED_ART(); }
};

TEST_F (InputRouting, TheChosenInputIsTheOneTheChainPlays)
{
    ASSERT_NE (console, nullptr);
    struct Case
    {
        const char* item;
        const char* header;
        bool hearsFirst, hearsSecond;
    };
    // Each case picks another routing than the one before it, so each must really switch. The two
    // flags say whether a sine on the first or second input may be heard.
    for (const auto& c : { Case { "Right", "IN  Right", false, true }, Case { "L+R, combs a DI with a mic", "IN  L+R", true, true },
                           Case { "Left", "IN  Left", true, false } })
    {
        SCOPED_TRACE (c.item);
        choose (c.item);
        const auto menu = inputMenu();
        ASSERT_NE (itemNamed (menu, c.header), nullptr);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            if (! it.getItem().isSectionHeader)
            {
                // Holds for every line but the headers: the chosen one must be ticked and all
                // others must not, so a tick left over from the previous case fails too.
                EXPECT_EQ (it.getItem().isTicked, it.getItem().text == c.item) << it.getItem().text;
            }
        }

        const bool hears[] { c.hearsFirst, c.hearsSecond };
        for (int input : { 0, 1 })
        {
            const float level = heardFrom (input);
            if (hears[input])
            {
                // The limits lie far apart, -60 dB for heard and -100 dB for silent, so the
                // chain's exact gain doesn't matter.
                EXPECT_GT (level, 1.0e-3f) << "input " << input + 1;
            }
            else
            {
                EXPECT_LT (level, 1.0e-5f) << "input " << input + 1;
            }
        }
    }
}

TEST_F (InputRouting, OnlyARealChangeIsSavedAndToldToTheHost)
{
    choose ("Right");
    EXPECT_EQ (notes.stateChanges, 1);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("input"), "right");

    choose ("Right");
    EXPECT_EQ (notes.stateChanges, 1) << "the routing in force changes nothing";
    // Channels count from 0, so 1 is the right input, already in force: the call reports no
    // change.
    EXPECT_FALSE (processor.setInputChannel (1));
    EXPECT_EQ (processor.getInputChannel(), 1);

    // A second processor shows that the routing travels in the saved bytes and not in anything the
    // first one holds.
    AmpProcessor restored { vesperProduct() };
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.getInputChannel(), 1);
}
TEST_F (InputRouting, OneInputChannelOffersNoRouting)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);
    juce::PopupMenu menu;
    EXPECT_FALSE (console->addInputLines (menu, true));
    // Returning false is not enough: the menu must also stay empty, without a stray header or
    // separator.
    EXPECT_EQ (juce::PopupMenu::MenuItemIterator (menu).next(), false);
    juce::PopupMenu settings;
    console->fillSettingsMenu (settings);
    EXPECT_EQ (itemNamed (settings, "INPUT"), nullptr);
}
} // namespace
