/*
 * Drives the preset menu without showing a window: choose() takes an item's id and returns the
 * next step, which is done, a notice, a prompt or a confirmation, and onAnswer() and onConfirm()
 * carry the last two on. MenuRig joins a processor to a preset store in a temporary home, so saves
 * and loads go through real files. Results are read from the returned step, the header text, the
 * files in the folder, the parameter values and the undo history. The rig builds a new menu model
 * for each request, because the list and the loaded preset change between actions.
 */
#include "face/console/PresetMenuModel.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/channels/Presets.h"
#include "resources/ParameterIds.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace meridian;
using Next = face::PresetMenuModel::Next;
using Item = face::MenuModel::Item;

namespace
{
const juce::String refusedText = "\n\nThis preset is another amp's, or no preset at all.";

// A processor and its preset store in a home of the test's own.
struct MenuRig
{
    // Declared first, so the home exists before the processor and the store are built and goes
    // only after both are destroyed.
    vesper::test::TemporaryHome home;
    AmpProcessor p { vesperProduct() };
    // The cast is to a reference, so an engine of another type throws std::bad_cast here instead
    // of leaving a null pointer for later.
    channels::Engine& engine = dynamic_cast<channels::Engine&> (*p.getEngine());
    channels::Presets presets { p, engine.channels };

    // Reads in the parameter's own units, such as 25 for the delay mix, where getValue() alone
    // gives the 0 to 1 position.
    float value (const char* id)
    {
        auto* parameter = p.parameterState().getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }
    void set (const char* id, float v)
    {
        auto* parameter = p.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (v));
    }
    face::PresetMenuModel menu() { return face::PresetMenuModel (presets); }
    juce::File folder() { return presets.files().folder(); }
    std::vector<juce::String> texts()
    {
        std::vector<juce::String> out;
        // The model stays in a local because in a range-for over menu().menu().items the temporary
        // model could be gone before the first item is read.
        const auto model = menu();
        for (const auto& item : model.menu().items)
            out.push_back (item.kind == Item::separator ? juce::String ("--") : item.text);
        return out;
    }
    // Save as… answered with `name` (and confirmed when asked).
    Next saveAs (const juce::String& name, bool confirm = true)
    {
        // Walks the same steps as the player: choose, type, then confirm if asked. With confirm
        // false the confirmation is returned unanswered, so a test can look at it before anything
        // is replaced.
        auto next = menu().choose (face::PresetMenuModel::saveAsId);
        EXPECT_EQ (next.kind, Next::prompt);
        next = next.onAnswer (name);
        if (confirm && next.kind == Next::confirm)
            next = next.onConfirm();
        return next;
    }
    int chooseByName (const juce::String& name)
    {
        const auto model = menu();
        // The header shows the loaded preset's name too, so text alone could match it first.
        // Requiring an id from firstPresetId upward leaves only the preset entries; a name not
        // listed gives -1.
        for (const auto& item : model.menu().items)
            if (item.text == name && item.id >= face::PresetMenuModel::firstPresetId)
                return item.id;
        return -1;
    }
};

// Directories are listed as well as files, so a folder carrying a preset's file name shows up in
// the result. Sorting makes the comparison independent of the order in which the file system
// returns entries.
juce::StringArray fileNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}
} // namespace

TEST (PresetMenuModel, AnEmptyFolderOffersSaveAndInit)
{
    MenuRig rig;
    const auto model = rig.menu();
    const auto& items = model.menu().items;
    // The ellipsis is not ASCII, so those two strings go through fromUTF8 instead of the plain
    // char constructor.
    EXPECT_EQ (rig.texts(), (std::vector<juce::String> { "No preset", "--", "Save", juce::String::fromUTF8 ("Save as\xe2\x80\xa6"),
                                                        juce::String::fromUTF8 ("Rename\xe2\x80\xa6"), "Delete", "--", "Init" }));
    EXPECT_EQ (items[0].kind, Item::header);
    EXPECT_FALSE (model.menu().find (face::PresetMenuModel::renameId)->enabled);
    EXPECT_FALSE (model.menu().find (face::PresetMenuModel::deleteId)->enabled);
    EXPECT_TRUE (model.menu().find (face::PresetMenuModel::saveId)->enabled);
    EXPECT_EQ (rig.menu().choose (face::PresetMenuModel::saveId).kind, Next::prompt) << "Save without a preset asks for a name";
    // Rename is disabled here, but its id can still be passed in; it must end at once rather than
    // prompt for a preset that is not there.
    EXPECT_EQ (rig.menu().choose (face::PresetMenuModel::renameId).kind, Next::done);
    // 0 is the result a juce::PopupMenu gives when it is dismissed without a choice.
    EXPECT_EQ (rig.menu().choose (0).kind, Next::done);
}

// Natural order compares runs of digits as numbers and ignores case: 3 comes before 10 although
// the character 1 sorts before 3, and "lead 3" stands between its capitalised neighbours.
TEST (PresetMenuModel, PresetsAreListedInNaturalOrderWithTheLoadedOneTicked)
{
    MenuRig rig;
    // Saving also makes a preset the loaded one, so the last name, "Lead 2", is what the header
    // and the tick must show.
    for (const char* name : { "Lead 10", "lead 3", "Amber", "Lead 2" })
        ASSERT_EQ (rig.saveAs (name).kind, Next::done) << name;
    const auto model = rig.menu();
    const auto& items = model.menu().items;
    // The header and four presets; the checks below index that far.
    ASSERT_GE (items.size(), 5u);
    EXPECT_EQ (items[0].text, "Lead 2");
    const char* order[] { "Amber", "Lead 2", "lead 3", "Lead 10" };
    for (int i = 0; i < 4; ++i)
    {
        // Item 0 is the header, so preset i sits at i + 1. Ids count from 100 in list order, not
        // in the order of saving, and the tick falls on i == 1, where "Lead 2" is sorted.
        EXPECT_EQ (items[static_cast<std::size_t> (i + 1)].text, order[i]);
        EXPECT_EQ (items[static_cast<std::size_t> (i + 1)].id, 100 + i);
        EXPECT_EQ (items[static_cast<std::size_t> (i + 1)].ticked, i == 1);
    }
    EXPECT_TRUE (model.menu().find (face::PresetMenuModel::renameId)->enabled);

    // An edit after saving marks the header as changed; saving under the loaded name clears the
    // mark without a prompt.
    rig.set (ids::delayMix, 61.0f);
    EXPECT_EQ (face::PresetMenuModel::headerText (rig.presets), "Lead 2  (changed)");
    ASSERT_EQ (rig.menu().choose (face::PresetMenuModel::saveId).kind, Next::done) << "Save overwrites the loaded preset";
    EXPECT_EQ (face::PresetMenuModel::headerText (rig.presets), "Lead 2");
}

TEST (PresetMenuModel, LoadingIsOneStepThatKeepsTheInputTrimAndSmoothing)
{
    MenuRig rig;
    rig.set (ids::delayMix, 25.0f);
    ASSERT_EQ (rig.saveAs ("Warm").kind, Next::done);
    // Three parameters move away from the saved state. Loading must bring back only the delay mix;
    // the input trim and the smoothing keep the values set here.
    rig.set (ids::delayMix, 70.0f);
    rig.set (ids::inTrim, -4.0f);
    rig.set (ids::preampSmooth, 0.0f);
    auto& history = rig.p.getHistory();
    // The ticks let the history take in the edits above before the steps are counted, so they are
    // not mistaken for part of the load.
    for (int i = 0; i < 13; ++i)
        history.tick();
    // Nothing moves while this gesture is open, so closing it adds no step of its own. The count
    // therefore grows by exactly one, for the load.
    history.beginGesture ("Tap tempo"); // a tap run still open
    const auto steps = history.currentSlot().undo.size();

    ASSERT_EQ (rig.menu().choose (rig.chooseByName ("Warm")).kind, Next::done);
    EXPECT_FLOAT_EQ (rig.value (ids::delayMix), 25.0f);
    EXPECT_FLOAT_EQ (rig.value (ids::inTrim), -4.0f);
    EXPECT_FLOAT_EQ (rig.value (ids::preampSmooth), 0.0f);
    EXPECT_EQ (face::PresetMenuModel::headerText (rig.presets), "Warm");
    EXPECT_EQ (history.gestureDepth, 0);
    ASSERT_EQ (history.currentSlot().undo.size(), steps + 1);
    EXPECT_EQ (history.currentSlot().undo.back().label, "Load Warm");
    // Equal revisions mean the freshly loaded sound counts as unchanged.
    EXPECT_EQ (history.baselineRevision, history.revision);

    history.undo();
    EXPECT_FLOAT_EQ (rig.value (ids::delayMix), 70.0f);
}

TEST (PresetMenuModel, RefusedPresetsSayNotLoadedAndChangeNothing)
{
    MenuRig rig;
    ASSERT_EQ (rig.saveAs ("Good").kind, Next::done);
    // A valid preset serves as the template, so the bass, damaged and huge cases each spoil it in
    // a single way: another chain, a text cut to a third, or a file one byte above the limit.
    const auto good = rig.presets.files().fileFor ("Good").loadFileAsString();
    struct Case { const char* name; std::function<void (const juce::File&)> write; };
    const Case cases[] {
        { "Bass", [&] (const juce::File& f) { f.replaceWithText (good.replace ("chain=\"guitar\"", "chain=\"bass\"")); } },
        { "Damaged", [&] (const juce::File& f) { f.replaceWithText (good.substring (0, good.length() / 3)); } },
        { "Not XML", [] (const juce::File& f) { f.replaceWithText ("{\"preset\": true}"); } },
        { "Huge", [&] (const juce::File& f)
          {
              f.replaceWithText (good);
              std::filesystem::resize_file (f.getFullPathName().toStdString(), channels::PresetFile::maxFileBytes + 1); // sparse
          } },
    };
    // Written straight into the folder, past the store's own saving, because the store would not
    // produce such files. The extension lets the menu list them by name.
    for (const auto& c : cases)
        c.write (rig.folder().getChildFile (juce::String (c.name) + ".vesperamp"));
    rig.set (ids::delayMix, 44.0f);
    // copyState() gives an independent copy of the tree, so a refused load that touched even one
    // parameter would differ from it. The unchanged revision shows that the history recorded
    // nothing either.
    const auto before = rig.p.parameterState().copyState();
    const auto revision = rig.p.getHistory().revision;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto next = rig.menu().choose (rig.chooseByName (c.name));
        EXPECT_EQ (next.kind, Next::notice);
        EXPECT_EQ (next.title, "Not loaded");
        EXPECT_EQ (next.text, c.name + refusedText);
        EXPECT_TRUE (rig.p.parameterState().copyState().isEquivalentTo (before));
        EXPECT_EQ (rig.p.getHistory().revision, revision);
    }
}

TEST (PresetMenuModel, AFailedSaveKeepsTheEarlierNameAndSaysWhichFile)
{
    MenuRig rig;
    ASSERT_EQ (rig.saveAs ("Keep").kind, Next::done);
    // The edit puts the changed mark in the header, so a failed save that wrongly cleared it or
    // took over the new name would be seen.
    rig.set (ids::delayMix, 52.0f);
    ASSERT_EQ (face::PresetMenuModel::headerText (rig.presets), "Keep  (changed)");

    // A folder where the new file should go.
    ASSERT_TRUE (rig.folder().getChildFile ("Blocked.vesperamp").createDirectory());
    auto next = rig.saveAs ("Blocked");
    EXPECT_EQ (next.kind, Next::notice);
    EXPECT_EQ (next.title, "Not saved");
    EXPECT_TRUE (next.text.contains ("Blocked.vesperamp")) << next.text;
    EXPECT_EQ (face::PresetMenuModel::headerText (rig.presets), "Keep  (changed)");

    // A read-only presets folder refuses the save under the loaded name too.
    const auto keptText = rig.presets.files().fileFor ("Keep").loadFileAsString();
    {
        // The inner block ends the guard's life before the folder and the kept file are examined
        // again.
        vesper::test::ReadOnlyFolder readOnly (rig.folder());
        VESPER_REQUIRE_READ_ONLY (readOnly);
        next = rig.menu().choose (face::PresetMenuModel::saveId);
        EXPECT_EQ (next.kind, Next::notice);
        EXPECT_EQ (next.title, "Not saved");
        EXPECT_TRUE (next.text.contains ("Keep.vesperamp")) << next.text;
        next = rig.saveAs ("Fresh");
        EXPECT_EQ (next.title, "Not saved");
        EXPECT_TRUE (next.text.contains ("Fresh.vesperamp")) << next.text;
    }
    EXPECT_EQ (face::PresetMenuModel::headerText (rig.presets), "Keep  (changed)");
    // The text was read before the refused save, so it still holds the delay mix from before the
    // edit to 52.
    EXPECT_EQ (rig.presets.files().fileFor ("Keep").loadFileAsString(), keptText);
    // "Blocked.vesperamp" is the directory created above, which fileNames() counts; "Fresh" must
    // have left no file.
    EXPECT_EQ (fileNames (rig.folder()), juce::StringArray ({ "Blocked.vesperamp", "Keep.vesperamp" })) << "nothing half-written";
}

TEST (PresetMenuModel, TypedNamesBecomeLegalNamesInsideTheFolderOrAreRefused)
{
    MenuRig rig;
    ASSERT_EQ (rig.saveAs ("Lead").kind, Next::done);
    // U+202E and U+200F change the direction of text and are invisible themselves, so a name
    // holding them could read differently from its real characters.
    const juce::String rtl = juce::String::charToString (0x202e);
    const juce::String mark = juce::String::charToString (0x200f);
    struct Case { const char* name; juce::String typed; Next::Kind kind; const char* file; };
    // Illegal characters are dropped, not replaced: "Clean/Dirty" becomes "CleanDirty", and
    // "../../../outside" loses its slashes and leading dots. From ".." nothing remains, so it is
    // refused. Where file is null no fixed name is checked; the long name is measured after the
    // loop. "LEAD" comes last and stays unconfirmed, so the long name is still the loaded one.
    const Case cases[] {
        { "control characters", "Solo\x01\x1f\t!", Next::done, "Solo!.vesperamp" },
        { "a slash", "Clean/Dirty", Next::done, "CleanDirty.vesperamp" },
        { "a climb out", "../../../outside", Next::done, "outside.vesperamp" },
        { "only dots", "..", Next::notice, nullptr },
        { "right-to-left marks", "Fuzz" + rtl + "pmac" + mark, Next::done, "Fuzzpmac.vesperamp" },
        { "300 characters", juce::String::repeatedString ("y", 300), Next::done, nullptr },
        { "differs only in case", "LEAD", Next::confirm, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = fileNames (rig.folder());
        auto next = rig.menu().choose (face::PresetMenuModel::saveAsId).onAnswer (c.typed);
        EXPECT_EQ (next.kind, c.kind);
        if (c.kind == Next::notice)
        {
            EXPECT_EQ (next.title, "Not saved");
            EXPECT_EQ (fileNames (rig.folder()), before);
        }
        if (c.file != nullptr)
        {
            EXPECT_TRUE (rig.folder().getChildFile (c.file).existsAsFile());
        }
        // The search starts one level above the presets folder and goes into subfolders, so a
        // preset written beside the folder or nested in it is found.
        for (const auto& f : rig.folder().getParentDirectory().findChildFiles (juce::File::findFiles, true, "*.vesperamp"))
            EXPECT_EQ (f.getParentDirectory(), rig.folder()) << f.getFullPathName();
    }
    // A blank answer ends quietly, unlike "..", which gets a notice.
    for (const char* spaces : { "   ", "" })
        EXPECT_EQ (rig.menu().choose (face::PresetMenuModel::saveAsId).onAnswer (spaces).kind, Next::done);
    const auto longest = rig.presets.loadedName();
    // The 300 typed characters are shortened to at most 128, and the store must find the preset
    // under that shortened name.
    EXPECT_LE (longest.length(), 128);
    EXPECT_TRUE (rig.presets.exists (longest));
}

TEST (PresetMenuModel, AnExistingPresetIsOnlyReplacedWhenThePlayerSaysSo)
{
    MenuRig rig;
    rig.set (ids::delayMix, 10.0f);
    ASSERT_EQ (rig.saveAs ("Lead").kind, Next::done);
    // Saved second, so "Other" is the loaded preset while "Lead" is asked about; this shows that
    // asking does not switch presets.
    ASSERT_EQ (rig.saveAs ("Other").kind, Next::done);
    const auto leadText = rig.presets.files().fileFor ("Lead").loadFileAsString();
    // Differs from the 10 stored in "Lead", so the file's text must change once the replacement is
    // confirmed.
    rig.set (ids::delayMix, 80.0f);

    for (const char* typed : { "Lead", "lead" })
    {
        SCOPED_TRACE (typed);
        auto next = rig.saveAs (typed, false);
        ASSERT_EQ (next.kind, Next::confirm);
        EXPECT_EQ (next.actionText, "Replace");
        // The question quotes the stored spelling even when "lead" was typed, so the player sees
        // which preset would go.
        EXPECT_TRUE (next.text.contains ("\"Lead\""));
        EXPECT_EQ (rig.presets.files().fileFor ("Lead").loadFileAsString(), leadText) << "asking changes nothing";
        EXPECT_EQ (rig.presets.loadedName(), "Other");
    }
    EXPECT_EQ (rig.saveAs ("lead").kind, Next::done);
    EXPECT_NE (rig.presets.files().fileFor ("Lead").loadFileAsString(), leadText);
    // The replaced preset keeps its existing spelling, not the typed one.
    EXPECT_EQ (rig.presets.loadedName(), "Lead");
    EXPECT_EQ (fileNames (rig.folder()), juce::StringArray ({ "Lead.vesperamp", "Other.vesperamp" })) << "no second file in other case";

    // Renaming onto another preset is refused and leaves both files.
    auto next = rig.menu().choose (face::PresetMenuModel::renameId);
    ASSERT_EQ (next.kind, Next::prompt);
    // The rename prompt starts from the loaded name.
    EXPECT_EQ (next.text, "Lead");
    // The match ignores case here as well, but unlike saving there is no offer to replace.
    next = next.onAnswer ("other");
    EXPECT_EQ (next.kind, Next::notice);
    EXPECT_EQ (next.title, "Not renamed");
    EXPECT_EQ (fileNames (rig.folder()), juce::StringArray ({ "Lead.vesperamp", "Other.vesperamp" }));
    // The same name rules apply to renaming: the colon is dropped and the space stays.
    EXPECT_EQ (rig.menu().choose (face::PresetMenuModel::renameId).onAnswer ("Crunch: 2").kind, Next::done);
    EXPECT_EQ (rig.presets.loadedName(), "Crunch 2");
}

TEST (PresetMenuModel, DeletingTheLoadedPresetLeavesNoPreset)
{
    MenuRig rig;
    ASSERT_EQ (rig.saveAs ("Gone").kind, Next::done);
    auto next = rig.menu().choose (face::PresetMenuModel::deleteId);
    ASSERT_EQ (next.kind, Next::confirm);
    EXPECT_EQ (next.title, "Delete preset");
    EXPECT_EQ (next.text, "Delete \"Gone\"? Its file is removed for good.");
    EXPECT_EQ (next.actionText, "Delete");
    EXPECT_TRUE (rig.presets.exists ("Gone")) << "nothing before the answer";
    EXPECT_EQ (next.onConfirm().kind, Next::done);
    // exists() is true for a directory too, so nothing at all may remain at that path.
    EXPECT_FALSE (rig.presets.files().fileFor ("Gone").exists());
    EXPECT_EQ (face::PresetMenuModel::headerText (rig.presets), "No preset");
}
