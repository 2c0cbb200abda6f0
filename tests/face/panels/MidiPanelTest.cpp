/*
 * Covers the MIDI command text and the panel that shows it beside a list of inputs. The text is
 * parsed into placed entries, whose total height sets the panel's height. Inputs come from a fake
 * passed to the constructor, from a standalone host when nothing is passed, or are left out
 * altogether with a null pointer. Devices, chooser and clipboard are replaced where a test needs
 * to steer them, and refresh is called by hand in place of its timer.
 */
#include "face/panels/MidiPanel.h"

#include "app/StandaloneHolder.h"
#include "resources/MidiControllers.h"
#include "tests/support/FaceKit.h"
#include "tests/support/FakeStandaloneHost.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace meridian;
using face::MidiCommandText;

namespace
{
/** Inputs a test plugs in and out; switching is kept in a map. */
struct FakeInputs : face::MidiInputs
{
    juce::Array<juce::MidiDeviceInfo> devices;
    std::map<juce::String, bool> enabled;
    // Counts calls, so a click that should do nothing can be told from one that sets the same
    // state again.
    int switches = 0;

    juce::Array<juce::MidiDeviceInfo> available() override { return devices; }
    // An id not seen before is entered as false, so a new device starts switched off.
    bool isEnabled (const juce::String& id) override { return enabled[id]; }
    void setEnabled (const juce::String& id, bool on) override
    {
        enabled[id] = on;
        ++switches;
    }
};

std::unique_ptr<face::MidiPanel> panelWith (FakeInputs*& inputs, const juce::String& text = {})
{
    auto owned = std::make_unique<FakeInputs>();
    // The panel takes ownership and the caller keeps only this raw pointer, which is valid as long
    // as the returned panel lives.
    inputs = owned.get();
    return std::make_unique<face::MidiPanel> ("VesperAmp", text, std::move (owned));
}

juce::String rows (int count)
{
    juce::StringArray lines; // joined once: appending to one juce::String copies it every time
    for (int i = 0; i < count; ++i)
        lines.add ("CC " + juce::String (i) + "\tAction " + juce::String (i) + "\n");
    return lines.joinIntoString ({});
}

// Counts what was really laid out, over every run of every line, as a measure of the layout work.
int glyphsIn (const juce::TextLayout& layout)
{
    int glyphs = 0;
    for (const auto& line : layout)
        for (const auto* run : line.runs)
            glyphs += run->glyphs.size();
    return glyphs;
}
} // namespace

TEST (MidiCommandText, LinesBecomeHeadingsGapsParagraphsAndTwoColumnRuns)
{
    struct Case
    {
        const char* name;
        juce::String text;
        std::vector<int> kinds;
        std::vector<juce::Point<int>> places;
        int height;
    };
    // Kinds are compared as numbers: 0 gap, 1 heading, 3 command row. Headings are 22 high, gaps
    // 10 and rows 20. A run of rows fills the left column first, with the larger half when odd,
    // then the right one at x 184: seven rows make 4 + 3 and are 80 high. Three rows make 2 + 1,
    // so the heading after them lands at y 40 and the total is 62.
    const std::vector<Case> cases {
        { "seven rows fill four and three", rows (7), std::vector<int> (7, 3),
          { { 0, 0 }, { 0, 20 }, { 0, 40 }, { 0, 60 }, { 184, 0 }, { 184, 20 }, { 184, 40 } }, 80 },
        { "one row sits alone", rows (1), { 3 }, { { 0, 0 } }, 20 },
        { "a heading, then a run after it", "Controllers\n" + rows (2), { 1, 3, 3 }, { { 0, 0 }, { 0, 22 }, { 184, 22 } }, 42 },
        { "an empty line is a gap; trailing lines go", "Heading\n\nNext\n\n\n", { 1, 0, 1 }, { { 0, 0 }, { 0, 22 }, { 0, 32 } }, 54 },
        { "a run ends at the next line", rows (3) + "After", { 3, 3, 3, 1 }, { { 0, 0 }, { 0, 20 }, { 184, 0 }, { 0, 40 } }, 62 },
        { "carriage returns split lines too", "One\r\nTwo\rThree", { 1, 1, 1 }, { { 0, 0 }, { 0, 22 }, { 0, 44 } }, 66 },
        { "nothing", "", {}, {}, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const MidiCommandText text (c.text);
        // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
        ASSERT_EQ (text.entries().size(), c.kinds.size());
        for (std::size_t i = 0; i < c.kinds.size(); ++i)
        {
            EXPECT_EQ ((int) text.entries()[i].kind, c.kinds[i]) << i;
            EXPECT_EQ (juce::Point<int> (text.entries()[i].x, text.entries()[i].y), c.places[i]) << i;
        }
        EXPECT_EQ (text.height(), c.height);
    }

    // The same words as a heading, a paragraph and a command row split at its first tab.
    const MidiCommandText forms ("Gain knob\nGain knob.\n  CC 7 \t Gain\tknob ");
    ASSERT_EQ (forms.entries().size(), 3u);
    // Without a full stop the line is a heading of fixed height; with one it becomes a paragraph,
    // as high as its wrapped layout, rounded up, plus 2.
    EXPECT_EQ (forms.entries()[0].height, 22);
    EXPECT_EQ (forms.entries()[1].kind, MidiCommandText::paragraph);
    EXPECT_GT (forms.entries()[1].height, 13);
    EXPECT_EQ (forms.entries()[1].height, (int) std::ceil (forms.entries()[1].layout.getHeight()) + 2);
    // Both parts are trimmed, and only the first tab splits: the later one stays inside the second
    // part.
    EXPECT_EQ (forms.entries()[2].first, "CC 7");
    EXPECT_EQ (forms.entries()[2].second, "Gain\tknob");
}

TEST (MidiCommandText, HostileTextLaysOutInBoundedWork)
{
    juce::String odd;
    // Control and invisible characters, one beyond 16 bits and one that reverses the text
    // direction, all of which a text file may contain.
    for (juce::juce_wchar c : { 0x1, 0x7f, 0x200b, 0xfeff, 0x1f3b8, 0xfffd, 0x202e })
        odd << juce::String::charToString (c);
    const auto longLine = juce::String::repeatedString ("word ", 20000);
    // Built from five-character pieces to exactly the limit, with its full stop as the last
    // character kept, so it remains a paragraph.
    const auto fullParagraph = juce::String::repeatedString ("word ", MidiCommandText::maxLineLength / 5 - 1) + "word.";
    ASSERT_EQ (fullParagraph.length(), MidiCommandText::maxLineLength);
    const MidiCommandText huge (rows (10000) + odd + "\n" + odd + ".\n" + longLine + ".\n" + longLine + "\n" + fullParagraph);
    // 10000 rows plus five lines: the odd characters as a heading and as a paragraph, the long
    // line with and without a full stop, and the full paragraph.
    ASSERT_EQ (huge.entries().size(), 10005u);
    // Two columns halve the 10000 rows, so they stand 5000 rows of 20 high.
    EXPECT_GE (huge.height(), 5000 * 20);

    // The work is bounded by the cut: no entry keeps more than maxLineLength characters (a long
    // line loses its full stop there and stays one heading), no paragraph lays out more glyphs.
    int longestText = 0, mostGlyphs = 0, paragraphs = 0;
    for (const auto& entry : huge.entries())
    {
        longestText = std::max (longestText, entry.first.length() + entry.second.length());
        mostGlyphs = std::max (mostGlyphs, glyphsIn (entry.layout));
        paragraphs += entry.kind == MidiCommandText::paragraph ? 1 : 0;
    }
    EXPECT_EQ (longestText, MidiCommandText::maxLineLength);
    EXPECT_EQ (paragraphs, 2);
    EXPECT_LE (mostGlyphs, MidiCommandText::maxLineLength);
    // Four of every five characters in that paragraph are visible, so about 4/5 of the limit is
    // expected as glyphs; 3/4 leaves a little room.
    EXPECT_GE (mostGlyphs, MidiCommandText::maxLineLength * 3 / 4) << "the longest kept paragraph is laid out whole, less its spaces";
    EXPECT_EQ (huge.entries()[10002].kind, MidiCommandText::heading);
    // The limit is a multiple of five, so the cut falls just after a space, and trimming that
    // takes one character more.
    EXPECT_EQ (huge.entries()[10002].first.length(), MidiCommandText::maxLineLength - 1); // its trailing space trimmed

    face::MidiPanel panel ("VesperAmp", rows (10000) + longLine + ".", nullptr);
    EXPECT_EQ (panel.getHeight(), panel.commands().height() + 58);
    juce::Image top (juce::Image::ARGB, 400, 60, true); // the panel is too tall for one picture
    {
        juce::Graphics g (top);
        panel.paintEntireComponent (g, false);
    }
    EXPECT_GT (test::inkCount (top), 50);
}

TEST (MidiPanel, WithoutAHolderShowsOnlyTheCommands)
{
    // The two-argument constructor looks for a standalone holder, so one left over from another
    // test would change the layout checked here.
    ASSERT_EQ (StandaloneHolder::currentHolder, nullptr);
    face::MidiPanel panel ("VesperAmp", rows (7));
    EXPECT_FALSE (panel.hasInputColumn());
    EXPECT_EQ (panel.getWidth(), 400);
    // Seven rows take 80, and the keys with their margins 58.
    EXPECT_EQ (panel.getHeight(), 80 + 58);
    // The keys line up from the right: 400 - 16 - 86 = 298, then 10 px of gap and another 86 give
    // 202. Both end 10 px above the bottom edge.
    EXPECT_EQ (panel.saveKey().getBounds(), juce::Rectangle<int> (298, 100, 86, 28));
    EXPECT_EQ (panel.copyKey().getBounds(), juce::Rectangle<int> (202, 100, 86, 28));
    test::shotIfAsked (test::paintComponent (panel), "midi-panel-plugin");

    face::MidiPanel empty ("VesperAmp", {});
    EXPECT_EQ (empty.getHeight(), 58);
}

TEST (MidiPanel, WithTheStandaloneHolderListsItsInputs)
{
    // Declared first so that it outlives the settings file inside it, which keeps the test away
    // from the user's own settings.
    vesper::test::TemporaryFolder folder;
    juce::PropertiesFile settings (folder.get().getChildFile ("standalone.settings"), juce::PropertiesFile::Options());
    // Has to exist before the panel, which decides on its input column when it is built.
    StandaloneHolder holder (&settings);
    face::MidiPanel panel ("VesperAmp", {});
    EXPECT_TRUE (panel.hasInputColumn());
    EXPECT_EQ (panel.getWidth(), 720);
    // Compared with the machine's own list, so the test also passes where no MIDI device is
    // present.
    EXPECT_EQ (panel.inputCount(), juce::MidiInput::getAvailableDevices().size());
}

TEST (MidiPanel, ListsAndSwitchesTheInputsThroughTheStandaloneHost)
{
    vesper::test::FakeStandaloneHost host;
    host.midi.add ({ "Pedal board", "pedal" });
    host.midi.add ({ "Keys", "keys" });
    face::MidiPanel panel ("VesperAmp", {});
    ASSERT_TRUE (panel.hasInputColumn());
    EXPECT_EQ (panel.inputCount(), 2);
    // Rows start at y 34 and are 30 high, so y 80 falls in the second one, 64 to 94.
    panel.mouseDown (test::mouseAt (panel, { 20.0f, 80.0f }));
    EXPECT_TRUE (host.midiEnabled["keys"]);
    EXPECT_FALSE (host.midiEnabled["pedal"]);
}

TEST (MidiPanel, NoInputsReadsNoneFoundInOneRow)
{
    FakeInputs* inputs = nullptr;
    const auto panel = panelWith (inputs);
    EXPECT_EQ (panel->getWidth(), 720);
    // The list keeps one row even when empty: 30 + 44 = 74.
    EXPECT_EQ (panel->getHeight(), 74);
    EXPECT_EQ (panel->saveKey().getBounds(), juce::Rectangle<int> (618, 36, 86, 28));
    const auto image = test::paintComponent (*panel);
    EXPECT_GT (test::inkCount (image, juce::Colours::transparentBlack, 40, { 16, 34, 120, 30 }), 30) << "None found";
}

TEST (MidiPanel, InputsFollowTheSystemAndSwitchOnAClick)
{
    FakeInputs* inputs = nullptr;
    const auto panel = panelWith (inputs, juce::String ("MIDI controllers\n") + rows (7));
    inputs->devices.add ({ "Pedal board", "pedal" });
    inputs->devices.add ({ "Keys", "keys" });
    inputs->enabled["keys"] = true;
    panel->refresh(); // the 2 Hz tick
    EXPECT_EQ (panel->inputCount(), 2);
    // The taller side decides: two inputs need 104, while the heading, the rows and the keys need
    // 22 + 80 + 58 = 160.
    EXPECT_EQ (panel->getHeight(), std::max (2 * 30 + 44, 22 + 80 + 58));

    panel->mouseMove (test::mouseAt (*panel, { 100.0f, 70.0f }));
    EXPECT_EQ (panel->hoveredRow(), 1);
    // The same height but to the right of the input column, where no row may light up.
    panel->mouseMove (test::mouseAt (*panel, { 312.0f, 70.0f }));
    EXPECT_EQ (panel->hoveredRow(), -1);

    // A click on the enabled input turns its light dark.
    const juce::Colour light = test::paintComponent (*panel).getPixelAt (24, 64 + 15);
    EXPECT_LT (test::colourDistance (light, juce::Colour (0xffff8a3du)), 30);
    panel->mouseDown (test::mouseAt (*panel, { 20.0f, 80.0f }));
    EXPECT_FALSE (inputs->enabled["keys"]);
    // The click also updates the hover, which the move before it had cleared.
    EXPECT_EQ (panel->hoveredRow(), 1);
    const auto shot = test::paintComponent (*panel);
    EXPECT_LT (test::colourDistance (shot.getPixelAt (24, 64 + 15), juce::Colour (0xff3a2a22u)), 30);
    test::shotIfAsked (shot, "midi-panel");

    panel->mouseDown (test::mouseAt (*panel, { 20.0f, 200.0f })); // below every row
    // Still the one switch from the earlier click: pressing under the rows reaches no device.
    EXPECT_EQ (inputs->switches, 1);

    inputs->devices.remove (1); // unplugging clears the hover
    panel->refresh();
    EXPECT_EQ (panel->inputCount(), 1);
    EXPECT_EQ (panel->hoveredRow(), -1);
}

TEST (MidiPanel, CopyAndSaveConfirmInPlace)
{
    // The mixed line endings tell the two exports apart: Copy hands over the text as it was given,
    // while Save writes plain newlines.
    const juce::String text ("Heading\r\nCC 1\tOne\n");
    face::MidiPanel panel ("VesperAmp", text, nullptr);
    juce::String copied;
    panel.copyText = [&] (const juce::String& t) { copied = t; };
    panel.copyKey().onClick();
    EXPECT_EQ (copied, text);
    EXPECT_EQ (panel.copyKey().flashText, "Copied");
    EXPECT_TRUE (panel.proposedFile().getFileName() == "VesperAmp MIDI commands.txt");

    vesper::test::TemporaryFolder folder;
    juce::File answer;
    int launches = 0;
    // Stands in for the dialog and answers at once, so each save has finished when saveCommands
    // returns. The empty file in the first round means the user cancelled.
    panel.launchChooser = [&] (juce::FileChooser& chooser, int flags, std::function<void (const juce::File&)> done)
    {
        ++launches;
        EXPECT_EQ (chooser.getResults().size(), 0);
        EXPECT_TRUE ((flags & juce::FileBrowserComponent::saveMode) != 0);
        EXPECT_TRUE ((flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0);
        done (answer);
    };

    panel.saveCommands(); // cancelled
    EXPECT_TRUE (panel.saveKey().flashText.isEmpty());

    answer = folder.get().getChildFile ("commands.txt");
    panel.saveCommands();
    EXPECT_EQ (panel.saveKey().flashText, "Saved");
    EXPECT_EQ (answer.loadFileAsString(), "Heading\nCC 1\tOne\n");

    // Clears the first confirmation, so the next check cannot be met by text left over from it.
    panel.saveKey().endFlash();
    // The parent's name is about to be taken by an ordinary file, so the folders for this path
    // cannot be created and the write has to fail on any platform.
    answer = folder.get().getChildFile ("no-such-folder/sub/commands.txt");
    (void) folder.get().getChildFile ("no-such-folder").replaceWithText ("a file where a folder should be");
    panel.saveCommands();
    EXPECT_EQ (panel.saveKey().flashText, "Not saved");
    // One launch each for the cancelled, the successful and the failed save.
    EXPECT_EQ (launches, 3);
}

TEST (MidiPanel, TheShippedCommandTextNamesTheConsolesControllers)
{
    const auto file = juce::File (VESPER_SOURCE_DIR).getChildFile ("resources/midi/midi.txt");
    const auto text = file.loadFileAsString();
    ASSERT_TRUE (text.isNotEmpty());
    const MidiCommandText parsed (text);
    juce::StringArray controllers;
    for (const auto& entry : parsed.entries())
        if (entry.kind == MidiCommandText::commandRow)
            controllers.add (entry.first);
    // The match is against the whole first column, so a controller must be listed by its bare
    // number; a row starting "CC 7" would not count for 7.
    for (const int number : midi::controllerNumbers)
        EXPECT_TRUE (controllers.contains (juce::String (number))) << number;
    EXPECT_FALSE (text.containsChar ('\r'));
    face::MidiPanel panel ("VesperAmp", text, nullptr);
    test::shotIfAsked (test::paintComponent (panel), "midi-panel-commands");

    const auto beside = juce::File (VESPER_BINARY_DIR).getChildFile ("Factory/Faces/VesperAmp/midi.txt");
    // Comes after the checks on the source text, so those have already run when the built copy is
    // absent and the test is skipped.
    if (! beside.existsAsFile())
        GTEST_SKIP() << "no " << beside.getFullPathName() << ": build the factory_folder target";
    EXPECT_EQ (beside.loadFileAsString(), text) << "the build places it beside the art";
}
