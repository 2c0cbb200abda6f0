// The PRESET legend's menu through the console: prompt, boxes and files in a home of the test's own.
#include "face/console/ConsoleHost.h"
#include "face/console/HistorySection.h"
#include "face/console/StatusSection.h"
#include "processor/channels/Presets.h"
#include "resources/ParameterIds.h"
#include "tests/face/console/ConsoleRig.h"
#include "tests/support/ReadOnlyFolder.h"

using namespace meridian;

namespace
{
// choose() compares whole item texts, so these must hold the single ellipsis character the menu
// uses; three dots would match no item.
const auto saveAsText = juce::String::fromUTF8 ("Save as\u2026");
const auto renameText = juce::String::fromUTF8 ("Rename\u2026");

struct PresetsRig : meridian::test::ConsoleRig
{
    // Each prompt takes the front entry. An empty string, or an empty list, answers with result 0,
    // which stands for cancelling.
    juce::StringArray answers;             // the prompt's answers, first first
    juce::StringArray notices;             // "title: message" of every box shown
    void SetUp() override
    {
        // This override replaces ConsoleRig::SetUp, so the artwork requirement has to be stated
        // again here.
        VESPER_REQUIRE_GENERATED_ART();
        ASSERT_NE (console, nullptr);
        console->host().presentPrompt = [this] (const juce::String&, const juce::String&, quillmark::appkit::TextPrompt::Finish finish)
        {
            const auto answer = answers.isEmpty() ? juce::String() : answers[0];
            answers.remove (0);
            finish (answer.isEmpty() ? 0 : 1, answer);
        };
        // A question is answered with its acting button; a notice is only read.
        console->host().showBox = [this] (const juce::MessageBoxOptions& box, std::function<void (int)> onResult)
        {
            if (box.getIconType() != juce::MessageBoxIconType::QuestionIcon)
            {
                // A notice returns without calling onResult. Tests count these entries, so an
                // unexpected box shows up as a wrong size.
                notices.add (box.getTitle() + ": " + box.getMessage());
                return;
            }
            notices.add (box.getTitle());
            if (onResult)
                onResult (1);
        };
    }
    juce::PopupMenu menu()
    {
        juce::PopupMenu m;
        // The menu is filled afresh on each call, so its lines show the state at that moment and
        // not that of an earlier menu.
        console->status().fillPresetMenu (m);
        return m;
    }
    juce::File folder() { return console->status().presets->files().folder(); }
};
} // namespace

TEST_F (PresetsRig, AnEmptyFolderOffersSaveAndInitOnly)
{
    EXPECT_EQ (lines (menu()), (juce::StringArray { "No preset", "--", "Save", saveAsText, "x " + renameText, "x Delete", "--", "Init" }));
}

TEST_F (PresetsRig, SaveAsNamesTheSoundAndTheMenuListsItInNaturalOrder)
{
    // Saved with 10 before 2, so neither the order of saving nor plain text order, where "1" sorts
    // before "2", would give the expected list.
    answers.addArray ({ "Lead 10", "Lead 2" });
    ASSERT_TRUE (choose (menu(), saveAsText));
    ASSERT_TRUE (choose (menu(), saveAsText));
    EXPECT_TRUE (notices.isEmpty()) << notices.joinIntoString ("\n");
    EXPECT_EQ (lines (menu()), (juce::StringArray { "Lead 2", "* Lead 2", "Lead 10", "--", "Save", saveAsText, renameText, "Delete", "--", "Init" }));

    set (ids::delayBpm, 77.0f);
    EXPECT_EQ (lines (menu())[0], "Lead 2  (changed)");
    console->timerCallback();
    EXPECT_TRUE (console->status().presetLegend.dot) << "the legend marks the changed sound";
}

TEST_F (PresetsRig, LoadingIsOneStepThatUndoRestores)
{
    set (ids::delayBpm, 90.0f);
    answers.add ("Slow");
    ASSERT_TRUE (choose (menu(), saveAsText));
    set (ids::delayBpm, 150.0f);
    auto& history = processor.getHistory();
    // Ticked by hand so that the change to 150 has settled before the load; the undo must then
    // land on 150 and not on an earlier tempo.
    for (int i = 0; i < 13; ++i)
        history.tick();

    ASSERT_TRUE (choose (menu(), "Slow"));
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 90.0f);
    EXPECT_EQ (history.currentSlot().undo.back().label, "Load Slow");
    console->history().keys[0]->onClick();
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 150.0f);
}

TEST_F (PresetsRig, AFailedSaveSaysNotSavedAndKeepsTheEarlierName)
{
    answers.add ("Clean");
    ASSERT_TRUE (choose (menu(), saveAsText));
    set (ids::delayBpm, 200.0f);

    // A directory where the file should go.
    folder().getChildFile ("Blocked.vesperamp").createDirectory();
    answers.add ("Blocked");
    ASSERT_TRUE (choose (menu(), saveAsText));
    // The list was empty until now, so one entry also shows that saving "Clean" raised no box.
    ASSERT_EQ (notices.size(), 1);
    EXPECT_TRUE (notices[0].startsWith ("Not saved: ")) << notices[0];
    EXPECT_TRUE (notices[0].contains ("Blocked")) << notices[0];
    // The header keeps the last name that was really saved, and the tempo of 200 still differs
    // from that file.
    EXPECT_EQ (lines (menu())[0], "Clean  (changed)");

    vesper::test::ReadOnlyFolder readOnly (folder());
    if (! readOnly.ok)
        GTEST_SKIP() << "this file system lets the folder take files";
    // Emptied so that the size below counts the second failure alone.
    notices.clear();
    answers.add ("Other");
    ASSERT_TRUE (choose (menu(), saveAsText));
    ASSERT_EQ (notices.size(), 1);
    EXPECT_TRUE (notices[0].startsWith ("Not saved: ")) << notices[0];
    EXPECT_EQ (lines (menu())[0], "Clean  (changed)");
}

TEST_F (PresetsRig, AFileThatIsNoPresetSaysNotLoadedAndKeepsTheSound)
{
    set (ids::delayBpm, 111.0f);
    folder().getChildFile ("Broken.vesperamp").replaceWithText ("not xml at all");
    // The file is listed by its name although its text is no preset. A true result says that the
    // item was there and its action ran, not that a sound was loaded.
    ASSERT_TRUE (choose (menu(), "Broken"));
    ASSERT_EQ (notices.size(), 1);
    EXPECT_TRUE (notices[0].startsWith ("Not loaded")) << notices[0];
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 111.0f);
}
