// The console's web export through the processor's own editor, with an edition adding nothing.
#include "face/console/Console.h"
#include "face/console/WebExport.h"
#include "face/export/PosterRun.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

// Gives each test its own processor and a fresh path to export to. The console is opened by the
// test itself, because some tests must set the environment variable before it exists.
struct ConsoleExportFixture : ::testing::Test
{
    ::vesper::test::TemporaryHome home;
    meridian::test::GeneratedArtScope art;
    AmpProcessor processor { vesperProduct() };
    // Reserves a unique path without creating anything there, so a test can let the export make a
    // folder or put a plain file in its place.
    juce::TemporaryFile folderName;

    void SetUp() override { VESPER_REQUIRE_GENERATED_ART(); }

    // The caller owns the editor and decides when it closes; it has to be gone before the
    // fixture's processor is.
    std::unique_ptr<face::Console> open()
    {
        return ::meridian::test::editorAs<face::Console> (processor);
    }
};

// Drives the export step by step: describe, wait for the encodes, then a poster run with nothing
// to draw. Afterwards it checks the files, then the key order and a few values of the description.
TEST_F (ConsoleExportFixture, WritesTheDescriptionArtAndDoneInOrderWhenThereAreNoPosters)
{
    auto console = open();
    ASSERT_NE (console, nullptr);
    const auto folder = folderName.getFile();
    // exportForWeb with the cockpit's poster hooks cleared once it described them: the posters
    // are PosterRunTest's and the cockpit export's
    console->webExport().describe (folder);
    // With the encodes drained first, the poster run has nothing left to wait for and is finished
    // by the time startPosterRun returns.
    console->webExport().encodes().waitUntilIdle();
    // Must follow describe, which still needs the hooks, and precede the poster run, which would
    // otherwise have posters to draw.
    console->posterHooks = {};
    console->webExport().startPosterRun (folder);
    ASSERT_TRUE (console->webExport().posterRun->isFinished());

    EXPECT_EQ (folder.getChildFile ("done.txt").loadFileAsString(), "done");
    for (const auto* name : { "cabin.webp", "cabin@1x.webp", "cabin@half.webp" })
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;

    const auto text = folder.getChildFile ("places.json").loadFileAsString();
    // The description is written with CRLF line ends, and a reader that compares text has to
    // expect them.
    EXPECT_TRUE (text.contains ("\r\n"));
    const auto parsed = juce::JSON::parse (text);
    auto* top = parsed.getDynamicObject();
    ASSERT_NE (top, nullptr);
    EXPECT_EQ (parsed["format"].toString(), "meridian-web-face");
    EXPECT_EQ ((int) parsed["schema"], 4);

    juce::StringArray keys;
    // JUCE keeps an object's properties in the order they were parsed, so this list shows the
    // order of the keys in the text itself.
    for (const auto& p : top->getProperties())
        keys.add (p.name.toString());
    const juce::StringArray expectedStart { "format", "schema", "stage", "cabin", "cabin1x", "cabinHalf", "cabinScale", "drive",
                                            "keys", "keySize", "holes", "holeKeySize", "sliders", "sliderNames" };
    // Indexing a StringArray past its end gives an empty string, so a description with too few
    // keys fails the comparison and does not crash.
    for (int i = 0; i < expectedStart.size(); ++i)
        EXPECT_EQ (keys[i], expectedStart[i]);
    const int lineup = keys.indexOf ("lineup");
    // indexOf gives -1 for a missing key, and then the two lookups after it would check the wrong
    // places.
    ASSERT_GT (lineup, 0);
    EXPECT_EQ (keys[lineup + 1], "boostLevel");
    EXPECT_EQ (keys[lineup + 2], "look");
    // The last three keys are counted from the back, so keys may be added between "look" and
    // "posters" without changing this test.
    EXPECT_EQ (keys.getReference (keys.size() - 1), "spriteBounds");
    EXPECT_EQ (keys.getReference (keys.size() - 2), "posterPatches");
    EXPECT_EQ (keys.getReference (keys.size() - 3), "posters");

    const auto channels = parsed["lineup"]["channels"];
    ASSERT_TRUE (channels.isArray());
    // An empty list would let the loop below pass without checking anything.
    EXPECT_GT (channels.size(), 0);
    for (const auto& channel : *channels.getArray())
    {
        EXPECT_TRUE (channel["name"].isString());
        EXPECT_TRUE (channel["face"]["tones"].isArray());
        EXPECT_EQ (channel["drive"]["param"].toString(), "preamp_gain");
    }
    EXPECT_GE ((int) parsed["lineup"]["cabSteps"], 2);
    EXPECT_EQ (parsed["look"]["tuner"]["idle"].toString(), "#b9a6ff59");
    // Bounds and files must agree: either the sprite is named in the bounds or its file was not
    // written. Only a file on disk with no bounds fails.
    EXPECT_TRUE (parsed["spriteBounds"].getDynamicObject()->hasProperty ("knob-drive")
                 || ! folder.getChildFile ("sprites/knob-drive.webp").existsAsFile());
    // With no dots the key is left out altogether; reading a missing property gives a void value,
    // not an empty list.
    if (console->places.meterDotCount < 1)
    {
        EXPECT_TRUE (parsed["meterDots"].isVoid());
    }
}

// Two ways to fail: the target itself is a file, which stops the whole export, or only the sprites
// folder is blocked, which fails those files while the rest are still written.
TEST_F (ConsoleExportFixture, ABrokenFolderWritesNoDoneAndDoesNotCrash)
{
    auto console = open();
    ASSERT_NE (console, nullptr);
    const auto file = folderName.getFile();
    ASSERT_TRUE (file.replaceWithText ("not a folder"));
    console->exportForWeb (file);
    // The refused export must leave the file that was in its way as it found it.
    EXPECT_EQ (file.loadFileAsString(), "not a folder");
    EXPECT_FALSE (file.getChildFile ("done.txt").existsAsFile());

    // A file where the sprites go: the description is written, the export is not marked done.
    file.deleteFile();
    // create() makes an empty file, and its parent folder with it, so "sprites" exists as a file
    // and nothing can be written beneath it.
    ASSERT_TRUE (file.getChildFile ("sprites").create());
    console->webExport().describe (file);
    console->webExport().encodes().waitUntilIdle();
    console->posterHooks = {};
    console->webExport().startPosterRun (file);
    ASSERT_TRUE (console->webExport().posterRun->isFinished());
    // Failures are kept by relative path, so a blocked sprite is listed while the cabin picture
    // beside it, checked next, is not.
    EXPECT_TRUE (console->webExport().posterRun->failedFiles().contains ("sprites/knob-drive.webp")) << console->webExport().posterRun->failedFiles().joinIntoString (", ");
    EXPECT_FALSE (console->webExport().posterRun->failedFiles().contains ("cabin.webp"));
    EXPECT_TRUE (file.getChildFile ("places.json").existsAsFile());
    // "done.txt" stands for a complete export, so a single failed file is enough to withhold it.
    EXPECT_FALSE (file.getChildFile ("done.txt").exists());
    file.deleteRecursively();
}

/** Sets an environment variable for one scope. */
struct ScopedVariable
{
    // The last argument lets the new value replace one already set.
    explicit ScopedVariable (const juce::String& value) { ::setenv ("MERIDIAN_WEB_EXPORT", value.toRawUTF8(), 1); }
    // Unsets the variable and does not bring back an earlier value, so these scopes should follow
    // one another, not nest.
    ~ScopedVariable() { ::unsetenv ("MERIDIAN_WEB_EXPORT"); }
};

// The variable is read as the console opens and the export is posted, not run on the spot. That
// leaves room to close the console before the export starts, and then again while it is running.
TEST_F (ConsoleExportFixture, TheVariablePostsOneExportThatRunsOnlyWhileTheConsoleLives)
{
    // A child of the temporary path, so its mere existence shows that an export has run.
    const auto folder = folderName.getFile().getChildFile ("made by the export");
    {
        ScopedVariable variable ("");
        auto console = open();
        // The condition is never true, so this pumps messages for the full 200 ms and gives a
        // posted export every chance to run.
        vesper::test::pumpMessagesUntil ([] { return false; }, 200);
        EXPECT_EQ (console->webExport().posterRun, nullptr);
    }
    {
        ScopedVariable variable (folder.getFullPathName());
        open().reset(); // closed before the posted call runs
        vesper::test::pumpMessagesUntil ([] { return false; }, 200);
        EXPECT_FALSE (folder.exists());
    }
    // The posted export writes the face and starts its poster run; closing the console ends the
    // run with nothing more written (the whole run to "done.txt" is the cockpit export's test).
    ScopedVariable variable (folder.getFullPathName());
    auto console = open();
    // Asked again and again while messages are pumped; the first sprite on disk shows that the
    // export is under way but not yet complete.
    const auto someSprite = [&] { return ! folder.getChildFile ("sprites").findChildFiles (juce::File::findFiles, true, "*.webp").isEmpty(); };
    // The limit is generous, 400 seconds, but the wait ends as soon as a sprite appears.
    ASSERT_TRUE (vesper::test::pumpMessagesUntil (someSprite, 400000));
    EXPECT_TRUE (folder.getChildFile ("cockpit.json").existsAsFile());
    console.reset();
    // Keeps pumping after the console has gone, so a callback that had outlived it would run now
    // and leave its files for the checks below.
    vesper::test::pumpMessagesUntil ([] { return false; }, 3000);
    EXPECT_FALSE (folder.getChildFile ("done.txt").exists());
    // The run writes this file near its end, so its absence shows that the run stopped and did not
    // finish in the background.
    EXPECT_FALSE (folder.getChildFile ("places.json").exists());
    folderName.getFile().deleteRecursively();
}

TEST_F (ConsoleExportFixture, TheAppsExportLeavesTheEncodesToTheWorkersAndNamesOnlyWrittenSprites)
{
    auto console = open();
    ASSERT_NE (console, nullptr);
    const auto folder = folderName.getFile();
    // startWebExport with no posters: the run writes "places.json" once the face's encodes end
    console->webExport().describe (folder);
    // the encodes were handed to the workers: their results are still owed
    EXPECT_FALSE (console->webExport().encodes().isIdle());
    console->posterHooks = {};
    // Started while encodes are still owed, the reverse of the first test's order: the run has to
    // wait for them.
    console->webExport().startPosterRun (folder);
    console->webExport().encodes().waitUntilIdle(); // the workers' last result hands the run its end
    ASSERT_TRUE (console->webExport().posterRun->isFinished());
    EXPECT_EQ (folder.getChildFile ("done.txt").loadFileAsString(), "done");

    const auto parsed = juce::JSON::parse (folder.getChildFile ("places.json"));
    auto* bounds = parsed["spriteBounds"].getDynamicObject();
    ASSERT_NE (bounds, nullptr);
    // The bounds must name something, or the loop over them would prove nothing.
    EXPECT_GT (bounds->getProperties().size(), 0);
    // Checks from the description towards the disk: a name listed without its file would send the
    // web page after a missing picture.
    for (const auto& sprite : bounds->getProperties())
        EXPECT_TRUE (folder.getChildFile ("sprites/" + sprite.name.toString() + ".webp").existsAsFile()) << sprite.name.toString();
    for (const auto* name : { "cabin.webp", "cabin@1x.webp", "cabin@half.webp" })
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;
}

// Takes names with quotes, control characters and letters beyond ASCII through placesText and back
// through the JSON parser, then looks at the raw text as well.
TEST (PlacesText, OddChannelNamesAreEscapedAndReadBackUnchanged)
{
    const juce::String names[] = { "say \"hi\"", juce::String ("tab\tbell") + juce::String::charToString (7), juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x99\xaa") };
    for (const auto& name : names)
    {
        // The raw pointer is not leaked: the var built from it below counts references and deletes
        // the object when it goes.
        auto* o = new juce::DynamicObject();
        o->setProperty ("name", name);
        const auto text = face::PosterRun::placesText (juce::var (o));
        EXPECT_EQ (juce::JSON::parse (text)["name"].toString(), name);
        if (name.containsChar (7))
        {
            EXPECT_TRUE (text.contains ("\\u0007")) << "a bell is written as JSON has it";
        }
        // JSON allows no raw control character inside a string. Line ends are let through because
        // they belong to the layout between values; a raw tab from the second name would fail.
        for (const auto c : text)
            EXPECT_FALSE (c < 0x20 && c != '\r' && c != '\n') << (int) c;
    }
}
} // namespace
