/*
 * Tests the cabinet panel against a real processor whose response library is filled from temporary
 * folders. Tests add factory or user files, call rescan() so that the library reads them, and only
 * then build a panel on the processor's channels. They check the layout in sections and columns,
 * the hit areas, which keys are enabled and which callbacks run. Changes made outside the panel
 * reach it through its timer, which the tests fire by hand.
 */
#include "face/panels/CabPanel.h"

#include "cabinets/IrFileNames.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "tests/support/CabirIrFiles.h"
#include "tests/support/FaceKit.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProductWithFileCabinets.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian;
using face::CabPanel;

namespace
{
// Casting to a reference throws std::bad_cast if the engine is of another type, so a wrong product
// ends the test at once.
channels::Channels& channelsOf (AmpProcessor& p) { return dynamic_cast<channels::Engine&> (*p.getEngine()).channels; }

// Plays a 110 Hz sine in blocks of 64 samples, the size given to prepareToPlay. The phase runs on
// from block to block but starts at zero on each call. The buffer is refilled every time, because
// processBlock works in place. Eight blocks are 512 samples, a little over one period of about
// 436.
void feed (AmpProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer (std::max (processor.getTotalNumInputChannels(), 2), 64);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 64; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 110.0 / 48000.0)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, 0.25f * (float) std::sin (phase));
        processor.processBlock (buffer, midi);
    }
}

/** A file-cabinet processor playing a sine, whose list holds factory files written to a
    temporary Factory folder and the files of a temporary user folder. */
struct CabRig : ::testing::Test
{
    CabRig()
    {
        processor.prepareToPlay (48000.0, 64);
        feed (processor, 8);
    }
    ~CabRig() override { processor.releaseResources(); }

    // Writes the files and notes them in the manifest; the library learns of them only in
    // rescan(). The first entry for folder "A" is "IRs/A/01-cab-1.wav", with the leading number
    // padded to two digits.
    void addFactory (const juce::String& folder, int count, const juce::String& stem = "cab")
    {
        for (int i = 0; i < count; ++i)
        {
            const auto entry = "IRs/" + folder + "/" + juce::String (i + 1).paddedLeft ('0', 2) + "-" + stem + "-" + juce::String (i + 1) + ".wav";
            write (factory().getChildFile (entry));
            manifest.add (entry);
        }
    }
    void addOwn (const juce::String& name) { write (user().getChildFile (name)); }

    // Call after adding or deleting files. It writes the manifest with one entry per line, under
    // the same name that is passed to the library, and makes sure the user folder exists even when
    // it is empty. User files are not listed in the manifest.
    void rescan()
    {
        (void) factory().getChildFile ("sets").createDirectory();
        (void) factory().getChildFile ("sets/VesperAmp.txt").replaceWithText (manifest.joinIntoString ("\n"));
        (void) user().createDirectory();
        channels().irLibrary.rescan (factory(), "VesperAmp", user());
    }

    channels::Channels& channels() { return channelsOf (processor); }
    juce::File factory() const { return root.get().getChildFile ("Factory"); }
    juce::File user() const { return root.get().getChildFile ("user"); }

    static void write (const juce::File& file)
    {
        // Shared by all tests in the run, so each file is made from a seed of its own.
        static unsigned seed = 1;
        const auto bytes = vesper::test::makeWav ({ vesper::test::decayingNoise (1200, seed++) }, {});
        (void) file.getParentDirectory().createDirectory();
        // A fatal assertion only leaves this function: the caller goes on, with the test marked as
        // failed.
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    // Declared before the processor and so destroyed after it: the folder outlives whatever the
    // processor holds.
    vesper::test::TemporaryFolder root;
    juce::StringArray manifest;
    AmpProcessor processor { vesper::test::productWithFileCabinets() };
};

// Reduces the sections to pairs that can be compared with a literal list in one expectation.
std::vector<std::pair<juce::String, int>> sectionsOf (const CabPanel& panel)
{
    std::vector<std::pair<juce::String, int>> out;
    for (const auto& s : panel.sectionList())
        out.emplace_back (s.title, s.rowCount);
    return out;
}
} // namespace

TEST_F (CabRig, FactoryFoldersFormSectionsInColumnsWithTheDropHint)
{
    addFactory ("A", 12);
    addFactory ("B", 18);
    rescan();
    ASSERT_EQ (channels().irLibrary.factoryCount(), 30);
    ASSERT_EQ (channels().irLibrary.files().size(), 30);

    CabPanel panel (channels(), { 1100, 400 });
    using Sections = std::vector<std::pair<juce::String, int>>;
    EXPECT_EQ (sectionsOf (panel), (Sections { { "A", 12 }, { "B", 18 }, { "Yours", 0 } }));
    auto& lists = panel.lists();
    // Ten rows of 28 under a title line of 34 make the height of 314 below. Twelve and eighteen
    // files then need two columns each, and the empty section still gets one.
    EXPECT_EQ (lists.rowsPerColumn, 10);
    EXPECT_EQ (lists.columnsOf (0), 2);
    EXPECT_EQ (lists.columnsOf (1), 2);
    EXPECT_EQ (lists.columnsOf (2), 1);
    EXPECT_EQ (lists.getHeight(), 314);
    const int w = lists.columnWidths[0];
    EXPECT_EQ (lists.getWidth(), 2 * w + 24 + 2 * lists.columnWidths[1] + 24 + lists.columnWidths[2]);
    EXPECT_EQ (panel.getHeight(), panel.viewport().getBottom() + 52);
    EXPECT_EQ (panel.okKey().getRight(), panel.getWidth() - 16);

    // Row 13 is B's second row: first column, line 1; row 23 sits in B's second column.
    EXPECT_EQ (lists.cellOf (13).getPosition(), juce::Point<int> (2 * w + 24, 34 + 28));
    // B starts at row 12, so row 23 is its twelfth file: ten fill the first column and this one is
    // second in the next.
    EXPECT_EQ (lists.cellOf (23).getX(), 2 * w + 24 + lists.columnWidths[1]);
    EXPECT_EQ (lists.rowAt ({ 2 * w + 24 + 20, 34 + 28 + 5 }), 13);
    EXPECT_EQ (lists.rowAt ({ 2 * w + 10, 40 }), -1) << "the gap between sections picks nothing";
    EXPECT_EQ (lists.rowAt ({ w - 4, 40 }), -1) << "the last 8 units of a column are no hit area";
    EXPECT_EQ (lists.rowAt ({ 20, 20 }), -1) << "the title line picks nothing";
    EXPECT_EQ (lists.rowAt ({ w + 20, 34 + 28 * 2 + 5 }), -1) << "below the last line of A's second column";

    // The drop hint is drawn in the empty "Yours" column.
    const auto shot = meridian::test::paintComponent (panel);
    meridian::test::shotIfAsked (shot, "cab-panel-factory");
    // The hint's rectangle is worked out from list coordinates, which match the painted panel only
    // while nothing is scrolled or cut off.
    ASSERT_EQ (panel.viewport().getWidth(), lists.getWidth()) << "the whole list fits this room";
    const juce::Rectangle<int> hint (16 + lists.sectionX (2) + 8, 10 + 34, 100, 56);
    EXPECT_GT (meridian::test::inkCount (shot, juce::Colours::transparentBlack, 40, hint), 40);
}

TEST_F (CabRig, ShortHeightsKeepSixRowsAndNarrowRoomsKeep620)
{
    addFactory ("A", 3);
    rescan();
    CabPanel panel (channels(), { 600, 200 });
    EXPECT_EQ (panel.lists().rowsPerColumn, 6);
    EXPECT_EQ (panel.viewport().getWidth(), 620) << "lists narrower than 620 still get a 620 view";
    // The view's 620 plus a margin of 16 on either side.
    EXPECT_EQ (panel.getWidth(), 652);
    using Sections = std::vector<std::pair<juce::String, int>>;
    EXPECT_EQ (sectionsOf (panel), (Sections { { "A", 3 }, { "Yours", 0 } }));
}

TEST (CabPanelColumns, NameWidthsSetColumnWidths)
{
    struct Case
    {
        float width;
        int column;
    };
    // The name's width is rounded up, 48 is added and the sum is kept within 176 to 320. So 128.0
    // gives 176, 128.2 becomes 129 and gives 177, and 272 is the first width here to reach the
    // upper limit.
    for (const auto& c : { Case { 0.0f, 176 }, Case { 100.0f, 176 }, Case { 127.2f, 176 }, Case { 127.6f, 176 },
                           Case { 128.0f, 176 }, Case { 128.2f, 177 }, Case { 200.0f, 248 }, Case { 271.0f, 319 },
                           Case { 272.0f, 320 }, Case { 300.0f, 320 }, Case { 5000.0f, 320 } })
        EXPECT_EQ (CabPanel::columnWidthFor (c.width), c.column) << c.width;
    EXPECT_GT (CabPanel::nameWidth ("A rather long cabinet name"), CabPanel::nameWidth ("Short"));
}

TEST_F (CabRig, ALongNameWidensOnlyItsOwnSection)
{
    addFactory ("A", 2);
    addFactory ("B", 2, "an-extremely-long-cabinet-name-that-goes-on");
    rescan();
    CabPanel panel (channels(), { 1200, 400 });
    const auto& widths = panel.lists().columnWidths;
    ASSERT_EQ (widths.size(), 3u);
    EXPECT_EQ (widths[0], CabPanel::columnWidthFor (CabPanel::nameWidth (irDisplayName (channels().irLibrary.files()[0]))));
    // The long name runs into the upper limit, while the empty section below falls back to the
    // lower one.
    EXPECT_EQ (widths[1], 320);
    EXPECT_EQ (widths[2], 176);
}

TEST_F (CabRig, SelectionDecidesWhichKeysWork)
{
    addFactory ("A", 4);
    addOwn ("mine.wav");
    rescan();
    CabPanel panel (channels(), { 900, 400 });
    int picked = -1;
    // The panel only reports the row; loading is up to the callback. Without the load the
    // selection would not move, as it follows the response in use.
    panel.onPick = [&] (int row)
    {
        picked = row;
        ASSERT_TRUE (channels().loadIrFile (row));
    };

    struct Case
    {
        int row;
        bool save, renameAndRemove;
    };
    // Rows count through all sections: A holds 0 to 3, so row 2 is a factory file and row 4 is the
    // user's own. Only the latter may be renamed or removed.
    for (const auto& c : { Case { 2, true, false }, Case { 4, true, true } })
    {
        const auto cell = panel.lists().cellOf (c.row);
        panel.lists().mouseDown (meridian::test::mouseAt (panel.lists(), cell.getCentre().toFloat()));
        EXPECT_EQ (picked, c.row);
        EXPECT_EQ (panel.selectedRow(), c.row) << "a pick refreshes at once";
        EXPECT_EQ (panel.saveKey().isEnabled(), c.save) << c.row;
        EXPECT_EQ (panel.renameKey().isEnabled(), c.renameAndRemove) << c.row;
        EXPECT_EQ (panel.removeKey().isEnabled(), c.renameAndRemove) << c.row;
    }
    feed (processor, 4);
    meridian::test::shotIfAsked (meridian::test::paintComponent (panel), "cab-panel-own");

    // A list with the current response gone selects nothing: all three keys go dark.
    ASSERT_TRUE (user().getChildFile ("mine.wav").deleteFile());
    rescan();
    // The panel does not see the rescan by itself. The tick is called directly, as no message loop
    // runs here.
    panel.timerCallback();
    EXPECT_EQ (panel.selectedRow(), -1);
    EXPECT_FALSE (panel.saveKey().isEnabled());
    EXPECT_FALSE (panel.renameKey().isEnabled());
    EXPECT_FALSE (panel.removeKey().isEnabled());
}

TEST_F (CabRig, CabinetSwitchedOffElsewhereLightsBypassOnTheNextTick)
{
    addFactory ("A", 4);
    rescan();
    CabPanel panel (channels(), { 900, 400 });
    ASSERT_TRUE (channels().cabinetOn());
    EXPECT_FALSE (panel.bypassKey().lit);
    EXPECT_LE (panel.getTimerInterval(), 250) << "polls at least four times a second";
    EXPECT_TRUE (panel.isTimerRunning());

    channels().setCabinetOn (false);
    feed (processor, 4);
    panel.timerCallback();
    EXPECT_TRUE (panel.bypassKey().lit);
    EXPECT_FLOAT_EQ (panel.lists().getAlpha(), 0.4f);

    int toggles = 0;
    panel.onBypass = [&]
    {
        ++toggles;
        // Flips the state before the panel refreshes. A refresh ahead of the callback would still
        // find the cabinet off and leave the key lit.
        channels().setCabinetOn (! channels().cabinetOn());
    };
    panel.bypassKey().mouseUp (meridian::test::mouseAt (panel.bypassKey(), { 10.0f, 10.0f }));
    EXPECT_EQ (toggles, 1);
    EXPECT_FALSE (panel.bypassKey().lit) << "Bypass refreshes after its callback";
    EXPECT_FLOAT_EQ (panel.lists().getAlpha(), 1.0f);
}

TEST_F (CabRig, KeysCallTheirCallbacksAndAnEmptyCallbackIsSkipped)
{
    addFactory ("A", 2);
    rescan();
    CabPanel panel (channels(), { 900, 400 });
    juce::StringArray calls;
    // No callback is set yet, and calling an empty std::function throws, so this round passes only
    // if none is called.
    for (auto* key : { &panel.addKey(), &panel.okKey(), &panel.saveKey() })
        key->mouseUp (meridian::test::mouseAt (*key, { 10.0f, 10.0f }));
    EXPECT_TRUE (calls.isEmpty());
    panel.onAdd = [&] { calls.add ("add"); };
    panel.onDone = [&] { calls.add ("done"); };
    for (auto* key : { &panel.addKey(), &panel.okKey() })
        key->mouseUp (meridian::test::mouseAt (*key, { 10.0f, 10.0f }));
    // The order follows the presses, which also shows that neither key runs the other's callback.
    EXPECT_EQ (calls, juce::StringArray ({ "add", "done" }));
}
