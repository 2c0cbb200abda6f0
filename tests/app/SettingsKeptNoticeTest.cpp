/*
 * Checks the notice that tells the user which damaged settings files were kept, first its wording
 * and then its place in the window. The list travels through holder.settingsKeptAside: the test
 * fills it, StandaloneContent shows it above the mute bar and the editor, and dismissing empties
 * it. A content built later on the same holder therefore shows no notice.
 */
#include "app/SettingsKeptNotice.h"
#include "app/StandaloneContent.h"
#include "app/StandaloneHolder.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <vector>

using namespace meridian;

TEST (SettingsKeptNotice, SaysInOneLineWhereTheFilesWereKept)
{
    // The wording depends on number and folder. Files in one folder are given by name with the
    // folder once at the end; as soon as the folders differ, each file is given by its full path.
    const struct
    {
        const char* name;
        std::vector<juce::File> kept;
        const char* expected;
    } cases[] = {
        { "none", {}, "" },
        { "one", { juce::File ("/home/u/.config/Tolland Rook/Amps/Vesper Amp/standalone.settings.damaged") },
          "Your settings could not be read; the file was kept as /home/u/.config/Tolland Rook/Amps/Vesper Amp/standalone.settings.damaged"
          " and Vesper Amp starts on its defaults." },
        { "two in one folder", { juce::File ("/home/u/Vesper Amp/standalone.settings.damaged"), juce::File ("/home/u/Vesper Amp/settings.json.damaged") },
          "Your settings could not be read; the files were kept as standalone.settings.damaged and settings.json.damaged in /home/u/Vesper Amp,"
          " and Vesper Amp starts on its defaults." },
        { "three in two folders",
          { juce::File ("/a/standalone.settings.damaged"), juce::File ("/a/update.settings.damaged"), juce::File ("/b/settings.json.damaged") },
          "Your settings could not be read; the files were kept as /a/standalone.settings.damaged, /a/update.settings.damaged and"
          " /b/settings.json.damaged, and Vesper Amp starts on its defaults." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SettingsKeptNotice::textFor (c.kept, "Vesper Amp"), juce::String (c.expected)) << c.name;
}

TEST (SettingsKeptNotice, ShowsAboveTheMuteBarUntilDismissedForTheRun)
{
    vesper::test::TemporaryFolder folder;
    juce::PropertiesFile settings (folder.get().getChildFile ("standalone.settings"), juce::PropertiesFile::Options());
    // Muted on purpose, so that both bars show and their order can be checked.
    settings.setValue ("shouldMuteInput", true);
    StandaloneHolder holder (&settings);
    const auto kept = folder.get().getChildFile ("standalone.settings.damaged");
    // Set before the content is built, since the notice must be visible as soon as the content
    // exists.
    holder.settingsKeptAside = { kept };
    auto* editor = holder.processor->createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);
    {
        // Lives in its own scope, so it is gone before the processor is asked for an editor again.
        StandaloneContent content (holder, editor);
        auto& notice = content.keptNotice();
        ASSERT_TRUE (notice.isVisible());
        EXPECT_TRUE (notice.text().contains ("the file was kept as " + kept.getFullPathName() + " and Vesper Amp starts")) << notice.text();
        EXPECT_EQ (notice.getBounds(), juce::Rectangle<int> (0, 0, content.getWidth(), SettingsKeptNotice::heightPixels));
        EXPECT_EQ (content.muteNotice().getY(), SettingsKeptNotice::heightPixels);
        EXPECT_EQ (editor->getY(), SettingsKeptNotice::heightPixels + InputMuteNotice::heightPixels);

        // Painted headless: the bar's colour across the top, the line's ink on it.
        const auto bar = content.createComponentSnapshot (notice.getBounds());
        EXPECT_EQ (bar.getPixelAt (2, 2).getARGB(), 0xfffbe3cfu);
        int ink = 0;
        // Leaves out the right 80 pixels and 8 at top and bottom, so dark pixels there do not
        // count. Darker than 0.4 counts as ink.
        for (int x = 0; x < bar.getWidth() - 80; ++x)
            for (int y = 8; y < SettingsKeptNotice::heightPixels - 8; ++y)
                ink += bar.getPixelAt (x, y).getBrightness() < 0.4f ? 1 : 0;
        EXPECT_GT (ink, 200) << "the line is drawn";

        const int withBars = content.getHeight();
        // Calls the button's handler directly, so the new layout has to be in place when it
        // returns, with no message loop to help.
        notice.dismissButton().onClick();
        EXPECT_FALSE (notice.isVisible());
        EXPECT_EQ (content.getHeight(), withBars - SettingsKeptNotice::heightPixels);
        EXPECT_EQ (content.muteNotice().getY(), 0);
        EXPECT_EQ (editor->getY(), InputMuteNotice::heightPixels);
        EXPECT_TRUE (holder.settingsKeptAside.empty());
    }
    // A new editor (a reset to the default state) does not bring it back.
    editor = holder.processor->createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);
    StandaloneContent again (holder, editor);
    EXPECT_FALSE (again.keptNotice().isVisible());
    // The mute bar is still there: dismissing the notice does not touch the mute.
    EXPECT_EQ (again.getHeight(), editor->getHeight() + InputMuteNotice::heightPixels);
}
