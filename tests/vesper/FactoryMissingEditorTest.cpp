/*
 * Checks the page that stands in for the cockpit when the data folder or its pictures cannot be
 * found: its wording, its paint and when the processor opens it. The search depends on environment
 * variables, so tests that reach it set or clear them through an EnvironmentScope before they call
 * the product code. findFactoryGap tells what stops the search, and dataFolderMessage puts that
 * into words for the user.
 */
#include "vesper/FactoryMissingEditor.h"

#include "processor/AmpProcessor.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "vesper/VesperEditor.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace meridian;

TEST (FactoryMissingEditor, NamesEveryCandidateFolderOnItsOwnLines)
{
    ::vesper::test::EnvironmentScope environment;
    // Cleared first, because a value set on the machine that runs the test would add a line to the
    // list of folders.
    environment.set ("VESPER_FACTORY_DIR", std::nullopt);
    // For a program at /a/bin/test the parent is /a/bin, its sibling is /a/share, and the result
    // is /a/share/vesper-amp/Factory.
    const auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getSiblingFile ("share")
                            .getChildFile ("vesper-amp/Factory");
    const juce::String expected = "Vesper Amp cannot find its data folder.\n\n"
                                  "The packs, the cabinets and the pictures Vesper Amp plays are installed with it, in a folder "
                                  "of its own, and it is not there. It belongs here:\n\n"
                                  + beside.getFullPathName()
                                  + "\n/usr/local/share/vesper-amp/Factory\n/usr/share/vesper-amp/Factory\n\n"
                                    "Run the Tolland Rook Vesper Amp installer again. From a zip, copy its Factory folder to that place.";
    EXPECT_EQ (ui::dataFolderMessage (vesperProduct()), expected);

    environment.set ("VESPER_FACTORY_DIR", "/opt/vesper/Factory");
    // The folder from the variable goes ahead of the one beside the program. Matching from "here:"
    // onwards proves that it comes first and not merely somewhere in the list.
    EXPECT_TRUE (ui::dataFolderMessage (vesperProduct()).contains ("here:\n\n/opt/vesper/Factory\n" + beside.getFullPathName() + "\n"));
}

// A Factory folder that exists but lacks its pictures: the page names the folder it found and
// the first entry on the way to the cockpit picture that stops it, and how to make it again.
TEST (FactoryMissingEditor, AnIncompleteFolderIsNamedWithWhatIsMissingInIt)
{
    // make fills a factory folder that starts out empty. entry is the path, relative to that
    // folder, which must be reported, and problem is the wording that goes with it.
    struct Case
    {
        const char* label;
        std::function<void (const juce::File&)> make;
        const char* entry;
        const char* problem;
        bool needsPermissions;
    };
    // The way to the picture runs through Faces, then Faces/VesperAmp, then cockpit.webp, and the
    // first step that fails is the one to be named. In "no picture", creating midi.txt also
    // creates both folders above it, so only the picture itself is left to report.
    const Case cases[] {
        { "empty", [] (const juce::File&) {}, "Faces", "is missing", false },
        { "no product folder", [] (const juce::File& f) { f.getChildFile ("Faces").createDirectory(); }, "Faces/VesperAmp", "is missing", false },
        { "no picture", [] (const juce::File& f) { f.getChildFile ("Faces/VesperAmp/midi.txt").create(); }, "Faces/VesperAmp/cockpit.webp", "is missing", false },
        { "picture a folder", [] (const juce::File& f) { f.getChildFile ("Faces/VesperAmp/cockpit.webp").createDirectory(); },
          "Faces/VesperAmp/cockpit.webp", "is a folder, not a file", false },
        { "faces a file", [] (const juce::File& f) { f.getChildFile ("Faces").create(); }, "Faces", "is a file, not a folder", false },
        { "unreadable art folder", [] (const juce::File& f)
          {
              // The picture is created before its folder loses all permissions, since afterwards
              // nothing could be put there. The folder must then be named, not the picture hidden
              // inside it.
              f.getChildFile ("Faces/VesperAmp/cockpit.webp").create();
              ::chmod (f.getChildFile ("Faces/VesperAmp").getFullPathName().toRawUTF8(), 0);
          },
          "Faces/VesperAmp", "cannot be read", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        if (c.needsPermissions && ::geteuid() == 0)
            continue; // permissions do not stop root
        ::vesper::test::TemporaryFolder factory;
        ::vesper::test::EnvironmentScope environment;
        environment.set ("VESPER_FACTORY_DIR", factory.get().getFullPathName());
        c.make (factory.get());
        const auto gap = ui::findFactoryGap (vesperProduct());
        // Both results are taken before the permissions are given back, as they must see the
        // folder while it is unreadable. The chmod that follows lets the temporary folder be
        // removed again. In cases without that folder it fails, which does no harm.
        const auto message = ui::dataFolderMessage (vesperProduct());
        ::chmod (factory.get().getChildFile ("Faces/VesperAmp").getFullPathName().toRawUTF8(), 0755);
        EXPECT_EQ (gap.folder, factory.get());
        EXPECT_EQ (gap.entry, factory.get().getChildFile (c.entry));
        EXPECT_EQ (gap.problem, c.problem);
        EXPECT_TRUE (message.startsWith ("Vesper Amp found its data folder, but not its pictures.\n\n")) << message;
        EXPECT_TRUE (message.contains ("\n\n" + factory.get().getFullPathName() + "\n\n")) << message;
        // For the unreadable folder the sentence reads: In it, "Faces/VesperAmp" cannot be read.
        EXPECT_TRUE (message.contains (juce::String ("In it, \"") + c.entry + "\" " + c.problem + ".")) << message;
        EXPECT_TRUE (message.contains ("\"bash scripts/run.sh\"")) << message;
    }
}

TEST (FactoryMissingEditor, PaintsTheHeadlineAndBodyOnTheDarkPage)
{
    AmpProcessor processor { vesperProduct() };
    ui::FactoryMissingEditor editor (processor);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 720, 420));
    const auto page = meridian::test::paintComponent (editor);
    meridian::test::shotIfAsked (page, "factory-missing");
    EXPECT_EQ (page.getPixelAt (10, 10), juce::Colour (0xff08080du));
    // Text is counted by brightness, not compared with a stored image, so small differences in how
    // a font is drawn do not matter. Soft edges of the headline may also land in the grey range.
    int bright = 0, grey = 0;
    for (int y = 0; y < page.getHeight(); ++y)
        for (int x = 0; x < page.getWidth(); ++x)
        {
            const auto c = page.getPixelAt (x, y);
            bright += c.getBrightness() > 0.8f ? 1 : 0;
            grey += c.getBrightness() > 0.5f && c.getBrightness() < 0.8f ? 1 : 0;
        }
    EXPECT_GT (bright, 200); // the headline
    EXPECT_GT (grey, 500);   // the body
    for (int x = 0; x < 48; ++x)
        EXPECT_EQ (page.getPixelAt (x, 200), juce::Colour (0xff08080du)); // margins stay clear

    // The left margin checked above is 48. With the same on the right the two need 96, more than
    // the 90 given here, so no width is left for text.
    editor.setSize (90, 300); // narrower than the margins: only the ground
    const auto narrow = meridian::test::paintComponent (editor);
    for (int y = 0; y < narrow.getHeight(); y += 7)
        for (int x = 0; x < narrow.getWidth(); x += 7)
            ASSERT_EQ (narrow.getPixelAt (x, y), juce::Colour (0xff08080du));
}

TEST (FactoryMissingEditor, TheProcessorOpensItOnlyWithoutTheCockpitArt)
{
    ::vesper::test::EnvironmentScope environment;
    // TemporaryFile only picks an unused path, so the folder has to be created. It then exists but
    // is empty, which is the case of a folder without pictures.
    juce::TemporaryFile empty;
    ASSERT_TRUE (empty.getFile().createDirectory());
    environment.set ("VESPER_FACTORY_DIR", empty.getFile().getFullPathName());
    // Art can also come from this variable, as the second half of the test shows. Left set, it
    // could open the cockpit here.
    environment.set ("VESPER_ART_DIR", std::nullopt);
    AmpProcessor processor { vesperProduct() };
    std::unique_ptr<juce::AudioProcessorEditor> page (processor.createEditor());
    EXPECT_NE (dynamic_cast<ui::FactoryMissingEditor*> (page.get()), nullptr);
    // The first editor is destroyed before the second is created. Both pointers are declared after
    // the processor, so neither editor outlives it.
    page.reset();

    meridian::test::GeneratedArtScope art; // the art alone, with no factory folder: the cockpit
    VESPER_REQUIRE_GENERATED_ART();
    // The processor is the same one as before, so the choice between page and cockpit is made anew
    // at each createEditor call and not once at construction.
    std::unique_ptr<juce::AudioProcessorEditor> cockpit (processor.createEditor());
    EXPECT_NE (dynamic_cast<meridian::vesper::VesperEditor*> (cockpit.get()), nullptr);
}
