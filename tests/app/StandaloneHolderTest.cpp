/*
 * Checks the holder that runs the processor as a stand-alone app: its process-wide pointer, the
 * stored mute, the loading of a saved state and the way a device callback reaches the input
 * picker. The tests give it a settings file in a temporary place, and a stored value has to be
 * there before the holder is built, because it is read at that point. The mute tests also put a
 * StandaloneContent around the editor to see the bar follow the holder. The last test takes the
 * audio thread's part and calls the device callback itself.
 */
#include "app/StandaloneContent.h"
#include "app/StandaloneHolder.h"
#include "processor/AmpProcessor.h"
#include "resources/BoundedFile.h"
#include "resources/ParameterIds.h"
#include "resources/ProblemLog.h"
#include "resources/ProductTable.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HandDrivenDevice.h"
#include "tests/support/NamedPipe.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

using namespace meridian;

TEST (StandaloneHolder, IsFoundWhileAliveAndHostsAStandAloneProcessor)
{
    vesper::test::TemporaryFolder folder;
    // Declared before the holder, which keeps a pointer to it.
    juce::PropertiesFile settings (folder.get().getChildFile ("standalone.settings"), juce::PropertiesFile::Options());
    EXPECT_EQ (StandaloneHolder::currentHolder, nullptr);
    {
        StandaloneHolder holder (&settings);
        EXPECT_EQ (StandaloneHolder::currentHolder, &holder);
        EXPECT_EQ (StandaloneHolder::live(), &holder);
        EXPECT_EQ (holder.standaloneSettings(), &settings);
        auto* processor = dynamic_cast<AmpProcessor*> (holder.processor.get());
        ASSERT_NE (processor, nullptr);
        EXPECT_TRUE (processor->isStandalone());
        EXPECT_EQ (processor->parameterState().getRawParameterValue (ids::stereoMode)->load(), 2.0f);
        EXPECT_TRUE (productLink ("VesperAmp", processor->isStandalone()).endsWith ("utm_medium=app"));

        // Puts the processor's state into the settings under "filterState"; the check is on the
        // settings object, not on the file.
        holder.savePluginState();
        EXPECT_TRUE (settings.containsKey ("filterState"));
    }
    // The destructor has to clear the pointer, or later code in the process would find a dead
    // holder.
    EXPECT_EQ (StandaloneHolder::currentHolder, nullptr);
}

TEST (StandaloneHolder, TheInputPlaysOnAFirstStartAndKeepsTheStoredChoice)
{
    struct Case
    {
        const char* name;
        // No value means that the key is not written at all, which is a different case from a
        // stored false even though both end up unmuted.
        std::optional<bool> stored;
        bool expectMuted;
    };
    const Case cases[] { { "fresh settings", std::nullopt, false },
                         { "stored unmuted", false, false },
                         { "stored muted", true, true } };
    for (const auto& c : cases)
    {
        vesper::test::TemporaryFolder folder;
        juce::PropertiesFile settings (folder.get().getChildFile ("standalone.settings"), juce::PropertiesFile::Options());
        if (c.stored.has_value())
            settings.setValue ("shouldMuteInput", *c.stored);
        StandaloneHolder holder (&settings);
        EXPECT_EQ (holder.isInputMuted(), c.expectMuted) << c.name;
        // The flag that the audio side reads must agree with the answer given to the interface
        // from the start, before anyone has clicked.
        EXPECT_EQ (holder.muteInput.load(), c.expectMuted) << c.name;

        auto* editor = holder.processor->createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        StandaloneContent content (holder, editor);
        EXPECT_EQ (content.muteNotice().isVisible(), c.expectMuted) << c.name;
        // A hidden bar takes up no room: the content is then as high as the editor, which starts
        // at 0.
        EXPECT_EQ (content.getHeight(), editor->getHeight() + (c.expectMuted ? InputMuteNotice::heightPixels : 0)) << c.name;
        EXPECT_EQ (editor->getY(), c.expectMuted ? InputMuteNotice::heightPixels : 0) << c.name;
    }
}

TEST (StandaloneHolder, UnmuteOnTheNoticeUnmutesAtOnceAndStoresTheChoice)
{
    vesper::test::TemporaryFolder folder;
    juce::PropertiesFile settings (folder.get().getChildFile ("standalone.settings"), juce::PropertiesFile::Options());
    settings.setValue ("shouldMuteInput", true);
    StandaloneHolder holder (&settings);
    auto* editor = holder.processor->createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);
    StandaloneContent content (holder, editor);
    ASSERT_TRUE (content.muteNotice().isVisible());
    EXPECT_EQ (content.muteNotice().getWidth(), content.getWidth());

    // The handler is called directly and no messages are dispatched, so all the effects checked
    // below must happen inside this call.
    content.muteNotice().unmuteButton().onClick();
    EXPECT_FALSE (holder.isInputMuted());
    EXPECT_FALSE (holder.muteInput.load()) << "the audio thread must hear it without a message loop";
    EXPECT_FALSE (content.muteNotice().isVisible());
    EXPECT_EQ (content.getHeight(), editor->getHeight());
    ASSERT_TRUE (settings.containsKey ("shouldMuteInput"));
    // The fallback is true, so a missing key would read as muted and could not pass for a stored
    // choice.
    EXPECT_FALSE (settings.getBoolValue ("shouldMuteInput", true));
}

// "Load a saved state...": a pipe would hang the read and a giant would fill the memory.
TEST (StandaloneHolder, LoadingAStateReadsOnlyARegularFileOfBoundedSizeAndLogsARefusal)
{
    const vesper::test::TemporaryHome home;
    juce::PropertiesFile settings (home.get().getChildFile ("standalone.settings"), juce::PropertiesFile::Options());
    StandaloneHolder holder (&settings);
    auto* processor = dynamic_cast<AmpProcessor*> (holder.processor.get());
    ASSERT_NE (processor, nullptr);
    auto* gain = processor->parameterState().getParameter (ids::preampGain);
    ASSERT_NE (gain, nullptr);

    // The state is saved at 0.8 and the gain then moved to 0.2, so the check after loading passes
    // only if the load really set it.
    gain->setValueNotifyingHost (0.8f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto saved = home.get().getChildFile ("saved.state");
    ASSERT_TRUE (saved.replaceWithData (state.getData(), state.getSize()));
    gain->setValueNotifyingHost (0.2f);
    EXPECT_TRUE (holder.loadStateFrom (saved));
    EXPECT_NEAR (gain->getValue(), 0.8f, 1e-4f);

    const auto pipe = home.get().getChildFile ("state pipe");
    // Opening a pipe for reading waits until somebody opens it for writing, so the file's kind has
    // to be checked before it is opened.
    ASSERT_TRUE (vesper::test::NamedPipe::make (pipe));
    const auto giant = home.get().getChildFile ("giant.state");
    // One byte over the limit, the smallest size that must be refused. The file is sparse, so the
    // disk does not have to hold that many bytes.
    ASSERT_TRUE (vesper::test::DamagedFiles::sparse (giant, BoundedFile::standaloneSettingsBytes + 1));
    const auto empty = home.get().getChildFile ("empty.state");
    ASSERT_TRUE (empty.create().wasOk());
    const struct
    {
        juce::File file;
        const char* why;
    } refused[] = { { pipe, "not a regular file" }, { giant, "too large for a saved state" }, { empty, "it is empty" } };
    for (const auto& r : refused)
    {
        // Starts as true, so the check below passes only when loadStateFrom() returned and
        // answered false.
        bool loaded = true;
        // Runs the load under a helper that reports whether it finished unaided; a plain call that
        // opened the pipe would hang the whole test run.
        EXPECT_TRUE (vesper::test::NamedPipe::finishesUnblocked (r.file, [&] { loaded = holder.loadStateFrom (r.file); }))
            << "the read opened a pipe";
        EXPECT_FALSE (loaded) << r.why;
        EXPECT_TRUE (ProblemLog::fileFor ("VesperAmp").loadFileAsString().contains ("  refused  " + r.file.getFullPathName() + ": " + r.why))
            << r.why;
    }
    // The value is still that of the good file loaded first, so none of the three refusals reset
    // or half loaded the state.
    EXPECT_NEAR (gain->getValue(), 0.8f, 1e-4f) << "a refused file changes nothing";
}

namespace
{
constexpr int announcedBlock = 64;
using vesper::test::HandDrivenDevice;
using vesper::test::HandDrivenType;

/** Records the longest block it is asked to route and whether any input sample was not zero. */
struct RecordingPicker : StandaloneHolder::InputPicker
{
    int calls = 0;
    int longestBlock = 0;
    bool heardInput = false;
    void aboutToStart (juce::AudioIODevice&) override {}
    void route (const float* const* in, int numIn, float* const* picked, int numPicked, int numSamples) override
    {
        // Plain counters are enough, because the test calls the device callback on its own thread.
        ++calls;
        longestBlock = std::max (longestBlock, numSamples);
        for (int c = 0; c < numIn; ++c)
            for (int i = 0; i < numSamples; ++i)
                heardInput = heardInput || in[c][i] != 0.0f;
        // The picked channels are this method's output and must be filled for the whole block, or
        // the caller would go on with whatever the buffers held.
        for (int c = 0; c < numPicked; ++c)
            std::fill_n (picked[c], numSamples, 0.0f);
    }
};
} // namespace

TEST (StandaloneHolder, ALongDeviceCallbackIsServedInAnnouncedBlocksAndMutingSilencesTheInput)
{
    vesper::test::TemporaryFolder folder;
    juce::PropertiesFile settings (folder.get().getChildFile ("standalone.settings"), juce::PropertiesFile::Options());
    StandaloneHolder holder (&settings);
    holder.deviceManager.addAudioDeviceType (std::make_unique<HandDrivenType> ("hand", 2, announcedBlock));
    holder.deviceManager.setCurrentAudioDeviceType ("Hand", true);
    auto* device = dynamic_cast<HandDrivenDevice*> (holder.deviceManager.getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    ASSERT_NE (device->callback, nullptr);
    RecordingPicker picker;
    holder.setInputPicker (&picker);

    // 197 samples, three full blocks and a rest of 5: the picker must be called with 64, 64, 64
    // and 5, which makes four calls and a longest block of 64.
    constexpr int longBlock = 3 * announcedBlock + 5;
    juce::AudioBuffer<float> input (2, longBlock), output (2, longBlock);
    // No input sample is zero, so a single one that gets past the mute is enough to set
    // heardInput.
    for (int c = 0; c < 2; ++c)
        std::fill_n (input.getWritePointer (c), longBlock, 0.25f);
    const juce::AudioIODeviceCallbackContext context {};
    for (const bool muted : { false, true })
    {
        holder.setInputMuted (muted);
        // Clears the counts of the previous pass in place; the object keeps its address, so the
        // pointer held by the holder stays good.
        picker = {};
        device->callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), 2, output.getArrayOfWritePointers(),
                                                            2, longBlock, context);
        EXPECT_EQ (picker.calls, 4) << "muted " << muted;
        EXPECT_EQ (picker.longestBlock, announcedBlock) << "muted " << muted;
        // A muted input still goes through the picker in the same four pieces, but as zeros: the
        // mute acts before the routing.
        EXPECT_EQ (picker.heardInput, ! muted);
    }
    // The picker is declared after the holder and so destroyed first; the holder must let go of
    // the pointer before that.
    holder.setInputPicker (nullptr);
}
