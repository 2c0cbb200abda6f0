// The cabinet sheet's Rename, Remove and Save keys clicked on the sheet the console shows, with
// the player's files in a temporary home and only the prompt, boxes and chooser stood in for.
#include "appkit/SettingsStore.h"
#include "cabinets/UserIrFolder.h"
#include "face/cabinets/CabinetSection.h"
#include "face/cabinets/FreedesktopTrash.h"
#include "face/console/Console.h"
#include "face/console/ConsoleHost.h"
#include "face/console/ConsoleStage.h"
#include "face/panel/WordKey.h"
#include "face/panels/CabPanel.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/SettingsKeys.h"
#include "tests/support/CabirIrFiles.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/FaceKit.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/ProductWithFileCabinets.h"
#include "tests/support/RecordingCabinetHost.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;
using face::Console;

// Searches depth first and returns the first key whose word matches exactly, or null when the tree
// has none.
face::panel::WordKey* keyIn (juce::Component& parent, const juce::String& word)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* key = dynamic_cast<face::panel::WordKey*> (child); key != nullptr && key->word == word)
            return key;
        if (auto* found = keyIn (*child, word))
            return found;
    }
    return nullptr;
}

// The order in SetUp matters: environment and files first, then the processor, the console, the
// scripted chooser and the import, and last the replaced boxes and prompt. Processor and console
// are pointers so that they can be created that late.
struct CabinetSheet : ::testing::Test
{
    void SetUp() override
    {
        VESPER_REQUIRE_GENERATED_ART();
        // The freedesktop trash lives under XDG_DATA_HOME, so this keeps removed files within the
        // temporary home and away from the real Trash.
        environment.set ("XDG_DATA_HOME", home.get().getChildFile (".local/share").getFullPathName());
        unsigned seed = 11;
        // Two names start with a number and one does not, because some texts drop the number: the
        // Remove box says "Red" and Save suggests "Green", while the Rename prompt shows "01
        // Green" in full.
        for (const auto* name : { "01 Green.wav", "02 Red.wav", "zz Last.wav" })
        {
            // The files are in place before the processor exists, so its list holds all three
            // without an import.
            const auto file = irs().getChildFile (name);
            (void) file.getParentDirectory().createDirectory();
            const auto bytes = ::vesper::test::makeWav ({ ::vesper::test::decayingNoise (600, seed++) }, {});
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        }
        processor = std::make_unique<AmpProcessor> (::vesper::test::productWithFileCabinets());
        console = ::meridian::test::editorAs<Console> (*processor);
        EXPECT_NE (console, nullptr);
        console->setSize (meridian::face::ConsoleSize::startWidth, meridian::face::ConsoleSize::startHeight);

        // The console takes ownership and the fixture keeps a plain pointer to script the answers,
        // valid as long as the console keeps this chooser. The swap comes before the import is
        // made, since the import is constructed with its chooser.
        auto ownChooser = std::make_unique<::vesper::test::ScriptedCabinetChooser>();
        chooser = ownChooser.get();
        console->cabinets().chooser = std::move (ownChooser);
        console->cabinets().cabinetImport();
        console->host().showBox = [this] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
        {
            juce::StringArray buttons;
            for (int i = 0; i < options.getNumButtons(); ++i)
                buttons.add (options.getButtonText (i));
            // Each box becomes one line of title, message and button texts, such as "Not
            // saved|path|OK".
            boxes.add (options.getTitle() + "|" + options.getMessage() + "|" + buttons.joinIntoString (","));
            if (onResult != nullptr)
                onResult (1); // the first button, as the framework numbers two
        };
        // Answers at once with whatever `typed` holds, so a test sets that before it clicks
        // Rename.
        console->host().presentPrompt = [this] (const juce::String& title, const juce::String& initial,
                                                  quillmark::appkit::TextPrompt::Finish finish)
        {
            prompts.add (title + "|" + initial);
            finish (1, typed);
        };
    }

    juce::File irs() const { return userIrFolder (::vesper::test::productWithFileCabinets().keyText()); }
    channels::Channels& model() { return console->engine->channels; }

    // Gives the index in the whole list, factory cabinets included, or -1 when the file is not
    // listed.
    int position (const juce::String& relative)
    {
        return model().irLibrary.files().indexOf (irs().getChildFile (relative));
    }

    // Makes the named cabinet the playing one first, as the sheet's keys act on that. The returned
    // panel belongs to the open sheet and is valid only while the sheet is.
    face::CabPanel& openSheet (const juce::String& playing)
    {
        EXPECT_TRUE (model().loadIrFile (position (playing))) << playing;
        console->cabSlider->onPopup(); // the slider's menu click opens the sheet in file mode
        auto* panel = console->currentSheet != nullptr ? dynamic_cast<face::CabPanel*> (&console->currentSheet->getContent()) : nullptr;
        EXPECT_NE (panel, nullptr);
        return *panel;
    }

    /** Presses and releases the sheet's key of that word, as the pointer does. */
    void click (const juce::String& word)
    {
        auto* key = keyIn (*console->currentSheet, word);
        ASSERT_NE (key, nullptr) << word;
        // The event goes straight to the key, so its enabled state is checked here. A failed
        // assertion leaves only this helper; the test body carries on.
        ASSERT_TRUE (key->isEnabled()) << word;
        key->mouseUp (test::mouseAt (*key, key->getLocalBounds().getCentre().toFloat()));
    }

    juce::StringArray listed()
    {
        juce::StringArray names;
        for (const auto& file : model().irLibrary.files())
            names.add (file.getFileName());
        return names;
    }

    // Reads the cabinet name stored in a channel's snapshot, which can belong to a channel that is
    // not active.
    juce::String channelCabinet (int index)
    {
        return model().snapshotFor (model().channelTree(), index).getProperty (keys::snapshotCabinet).toString();
    }

    ::vesper::test::TemporaryHome home;
    ::vesper::test::EnvironmentScope environment;
    meridian::test::GeneratedArtScope art;
    std::unique_ptr<AmpProcessor> processor;
    std::unique_ptr<Console> console;
    ::vesper::test::ScriptedCabinetChooser* chooser = nullptr;
    juce::StringArray boxes, prompts;
    juce::String typed;
};

TEST_F (CabinetSheet, RenameRepointsTheChannelAndTheListShowsTheNewName)
{
    auto& sheet = openSheet ("01 Green.wav");
    // A second channel is given the same cabinet by name, without extension. Renaming must update
    // such stored names too, or that channel would go on asking for a file that is gone.
    const int other = (model().activeChannel() + 1) % model().numChannels();
    model().snapshotFor (model().channelTree(), other).setProperty (keys::snapshotCabinet, "01 Green", nullptr);
    // The spaces are trimmed and the typed extension gives way to the file's own, so this ends up
    // as "Blue.wav".
    typed = "  Blue.aif ";
    click ("Rename");

    EXPECT_EQ (prompts, juce::StringArray ("Rename the cabinet|01 Green"));
    EXPECT_TRUE (boxes.isEmpty()) << boxes.joinIntoString ("\n");
    EXPECT_FALSE (irs().getChildFile ("01 Green.wav").exists());
    EXPECT_TRUE (irs().getChildFile ("Blue.wav").existsAsFile()) << "the file keeps its own extension";
    EXPECT_EQ (channelCabinet (other), "Blue");
    EXPECT_EQ (processor->parameterState().state.getProperty (keys::cabIrName).toString(), "Blue");
    EXPECT_TRUE (listed().contains ("Blue.wav"));
    EXPECT_FALSE (listed().contains ("01 Green.wav"));
    sheet.refresh();
    EXPECT_EQ (sheet.selectedRow(), position ("Blue.wav"));

    // This name belongs to another file. The rename is refused in a box that gives the wanted
    // name, and neither file is overwritten.
    typed = "02 Red";
    click ("Rename");
    ASSERT_EQ (boxes.size(), 1);
    EXPECT_TRUE (boxes[0].startsWith ("Not renamed|02 Red\n\n")) << boxes[0];
    EXPECT_TRUE (irs().getChildFile ("Blue.wav").existsAsFile());
}

TEST_F (CabinetSheet, RemoveSendsTheFileToTheTrashAndTheListGoesOnWithoutIt)
{
    const auto trash = face::FreedesktopTrash::homeTrash();
    // There is no trash folder yet, so the removal has to create it.
    ASSERT_FALSE (trash.exists());
    auto& sheet = openSheet ("02 Red.wav");
    click ("Remove");

    ASSERT_EQ (boxes.size(), 1);
    EXPECT_EQ (boxes[0], "Remove the cabinet?|Red\n\nIts file goes to the Trash.|Remove,Cancel");
    // A trashed file consists of two parts: the file itself under files and a record under info
    // with the same name plus ".trashinfo".
    EXPECT_TRUE (trash.getChildFile ("files/02 Red.wav").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/02 Red.wav.trashinfo").existsAsFile());
    EXPECT_FALSE (irs().getChildFile ("02 Red.wav").exists());
    EXPECT_EQ (listed(), juce::StringArray ({ "01 Green.wav", "zz Last.wav" }));
    // With the middle one of the three gone, "zz Last.wav" moves up into its index and becomes the
    // playing cabinet.
    EXPECT_EQ (model().userIrIndex(), position ("zz Last.wav")) << "the cabinet now at its place";
    sheet.refresh();
    EXPECT_EQ (sheet.selectedRow(), model().userIrIndex());
    // The sheet's last section holds the player's own files, now two.
    EXPECT_EQ (sheet.sectionList().back().rowCount, 2);
}

TEST_F (CabinetSheet, WhenTheTrashRefusesTheSheetSaysNotRemovedAndKeepsTheList)
{
    const auto trash = face::FreedesktopTrash::homeTrash();
    ASSERT_TRUE (trash.getParentDirectory().createDirectory());
    // A plain file takes the place of the Trash folder, so the folder cannot be created and the
    // move has to fail.
    ASSERT_TRUE (trash.replaceWithText ("a file where the Trash folder should be"));
    openSheet ("zz Last.wav");
    const auto before = listed();
    click ("Remove");

    // The first box is the question, answered with Remove; the second reports the failure. File,
    // list and playing cabinet must all be as before.
    ASSERT_EQ (boxes.size(), 2);
    EXPECT_TRUE (boxes[1].startsWith ("Not removed|zz Last\n\n")) << boxes[1];
    EXPECT_TRUE (irs().getChildFile ("zz Last.wav").existsAsFile());
    EXPECT_EQ (listed(), before);
    EXPECT_EQ (model().userIrIndex(), position ("zz Last.wav"));
}

TEST_F (CabinetSheet, SaveCopiesTheCabinetOutOrSaysNotSaved)
{
    openSheet ("01 Green.wav");
    const auto out = home.get().getChildFile ("exports/Mine.wav");
    ASSERT_TRUE (out.getParentDirectory().createDirectory());
    chooser->toSave = out;
    click ("Save");
    // The suggestion joins the product key, "IR" and the cabinet's name without its leading
    // number.
    EXPECT_EQ (chooser->suggestedSave.getFileName(), "VesperAmp-IR-Green.wav");
    EXPECT_TRUE (out.hasIdenticalContentTo (irs().getChildFile ("01 Green.wav")));
    // The folder of a successful save is remembered in the product's settings.
    EXPECT_EQ (quillmark::appkit::SettingsStore::forProductKey ("VesperAmp").get (consoleKeys::cab_folder, "").toString(),
               out.getParentDirectory().getFullPathName());
    EXPECT_TRUE (boxes.isEmpty());

    const auto blocked = home.get().getChildFile ("a file");
    ASSERT_TRUE (blocked.replaceWithText ("nothing goes below a file"));
    // Nothing can be created below a regular file, so the write fails whatever rights the user
    // has. The box then shows the full path that was tried.
    chooser->toSave = blocked.getChildFile ("x.wav");
    click ("Save");
    EXPECT_EQ (boxes, juce::StringArray ("Not saved|" + chooser->toSave.getFullPathName() + "|OK"));
}
} // namespace
