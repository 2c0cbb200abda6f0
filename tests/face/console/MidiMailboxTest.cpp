// MIDI controllers sent through the processor reach the selected device's tone knobs on the
// console's next poll.
#include "face/console/Console.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/MidiControllers.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/ProductOfBassKind.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

// The knob positions are checked after two blocks of messages, and again after a poll with nothing
// new to deliver.
TEST (MidiMailbox, ControllersSetTheBassMiddleAndTrebleKnobsOfTheSelectedDevice)
{
    VESPER_REQUIRE_GENERATED_ART();
    ::vesper::test::TemporaryHome home;
    meridian::test::GeneratedArtScope art;
    AmpProcessor processor { ::vesper::test::productOfBassKind() };
    std::unique_ptr<face::Console> console = ::meridian::test::editorAs<face::Console> (processor);
    ASSERT_NE (console, nullptr);
    auto& model = console->engine->channels;
    const int channel = model.activeChannel();
    juce::RangedAudioParameter* knobs[3] {};
    for (int which = 0; which < 3; ++which)
    {
        // A negative index means the device has no knob in this tone role, so there is nothing to
        // compare and the test is skipped rather than failed.
        const int k = model.toneKnobIndex (channel, which);
        if (k < 0)
            GTEST_SKIP() << "the selected channel's installed device names its own knobs";
        knobs[which] = processor.parameterState().getParameter (model.knobParamId (channel, k));
        ASSERT_NE (knobs[which], nullptr) << which;
        // 0.3 is not an expected position in either case below, so a knob that no controller moved
        // fails the comparison.
        knobs[which]->setValueNotifyingHost (0.3f);
    }

    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
    struct Case
    {
        int bass, middle, treble;
        float expected[3];
    };
    // Up to 64 a controller value is divided by 128, so 32 gives 0.25 and 64 exactly 0.5. Above 64
    // the remaining 63 values share the upper half, so 65 gives 0.5 + 0.5 / 63 and 127 reaches
    // 1.0.
    for (const auto& c : { Case { 64, 0, 127, { 0.5f, 0.0f, 1.0f } }, Case { 32, 96, 65, { 0.25f, 0.5f + 32.0f * 0.5f / 63.0f, 0.5f + 0.5f / 63.0f } } })
    {
        buffer.clear();
        juce::MidiBuffer messages;
        // Three different MIDI channels and sample offsets in one block: the controllers must
        // arrive on each of them.
        messages.addEvent (juce::MidiMessage::controllerEvent (1, midi::controllerNumbers[4], c.bass), 0);
        messages.addEvent (juce::MidiMessage::controllerEvent (2, midi::controllerNumbers[5], c.middle), 3);
        messages.addEvent (juce::MidiMessage::controllerEvent (16, midi::controllerNumbers[6], c.treble), 9);
        processor.processBlock (buffer, messages);
        console->pollMidi();
        for (int which = 0; which < 3; ++which)
        {
            auto& knob = *knobs[which]; // the knob's own step rounds the position
            EXPECT_FLOAT_EQ (knob.getValue(), knob.convertTo0to1 (knob.convertFrom0to1 (c.expected[which]))) << "knob " << which << " after " << c.bass;
        }
    }
    console->pollMidi(); // nothing waits: the knobs stay
    // 32 / 128 from the last case; another poll must neither repeat nor reset it.
    EXPECT_FLOAT_EQ (knobs[0]->getValue(), 0.25f);
    processor.releaseResources();
}
} // namespace
