#include "app/StandaloneContent.h"
#include "app/StandaloneHolder.h"
#include "processor/AmpProcessor.h"
#include "resources/ProductTable.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <optional>

using namespace meridian;

TEST (StandaloneHolder, IsFoundWhileAliveAndHostsAStandAloneProcessor)
{
    vesper::test::TemporaryFolder folder;
    juce::PropertiesFile settings (folder.get().getChildFile ("standalone.settings"), juce::PropertiesFile::Options());
    EXPECT_EQ (StandaloneHolder::currentHolder, nullptr);
    {
        StandaloneHolder holder (&settings);
        EXPECT_EQ (StandaloneHolder::currentHolder, &holder);
        auto* processor = dynamic_cast<AmpProcessor*> (holder.processor.get());
        ASSERT_NE (processor, nullptr);
        EXPECT_TRUE (processor->isStandalone());
        EXPECT_EQ (processor->parameterState().getRawParameterValue ("stereo_mode")->load(), 2.0f);
        EXPECT_TRUE (productLink ("VesperAmp", processor->isStandalone()).endsWith ("utm_medium=app"));

        holder.savePluginState();
        EXPECT_TRUE (settings.containsKey ("filterState"));
    }
    EXPECT_EQ (StandaloneHolder::currentHolder, nullptr);
}

TEST (StandaloneHolder, TheInputPlaysOnAFirstStartAndKeepsTheStoredChoice)
{
    struct Case
    {
        const char* name;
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
        EXPECT_EQ (holder.muteInput.load(), c.expectMuted) << c.name;

        auto* editor = holder.processor->createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        StandaloneContent content (holder, editor);
        EXPECT_EQ (content.muteNotice().isVisible(), c.expectMuted) << c.name;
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

    content.muteNotice().unmuteButton().onClick();
    EXPECT_FALSE (holder.isInputMuted());
    EXPECT_FALSE (holder.muteInput.load()) << "the audio thread must hear it without a message loop";
    EXPECT_FALSE (content.muteNotice().isVisible());
    EXPECT_EQ (content.getHeight(), editor->getHeight());
    ASSERT_TRUE (settings.containsKey ("shouldMuteInput"));
    EXPECT_FALSE (settings.getBoolValue ("shouldMuteInput", true));
}
