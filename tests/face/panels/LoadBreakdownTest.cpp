/*
 * Checks the load panel and its text report against figures with known values. The fixture first
 * runs real audio so the processor is in a working state, then overwrites the shared load figures;
 * no block is processed after that, so the values stay put. Tests click the panel at fixed
 * distances from its bottom edge, call its tick by hand, and compare the copied text, the figures
 * or the painted pixels. The report is also read straight from the processor, without a panel.
 */
#include "face/panels/LoadBreakdown.h"

#include "dsp/chain/LoadFigures.h"
#include "face/panels/LoadReport.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "resources/Palette.h"
#include "resources/ParameterIds.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace meridian;
using namespace meridian::dsp;

namespace
{
/** The guitar edition at 48 kHz / 64 with a few blocks of a sine through it, then figures the test sets. */
struct LoadFixture : ::testing::Test
{
    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (48000.0, 64); // as a host announces them
        processor.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 64);
        juce::MidiBuffer midi;
        for (int b = 0; b < 50; ++b)
        {
            // The phase continues over block boundaries, so the sine has no jump every 64 samples.
            for (int i = 0; i < 64; ++i)
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample (c, i, 0.3f * std::sin (0.02f * (float) (b * 64 + i)));
            processor.processBlock (buffer, midi);
        }
        auto& figures = processor.loadFigures();
        // Each slot gets figures proportional to its index, so a row that shows another slot's
        // numbers is caught. Slot 7, for example, reads 10.5 mean and 28 worst.
        for (int slot = 0; slot < timingSlotCount; ++slot)
        {
            figures.stageLoadAverage[(std::size_t) slot] = 1.5f * (float) slot;
            figures.stageLoadPeak[(std::size_t) slot] = 4.0f * (float) slot;
        }
        // Set after the loop, which also writes this slot. The peak above 100 shows that an
        // overload is reported as it is, not cut at 100 %.
        figures.stageLoadAverage[slotTotal] = 12.34f;
        figures.stageLoadPeak[slotTotal] = 130.0f;
        figures.overrunCount = 3;
        for (auto& entry : figures.loadHistory)
            entry = 0.0f;
        // The history is a ring whose newest entry is at this index, so the oldest is entry 11.
        figures.loadHistoryIndex = 10;
    }

    void setOn (const char* id, bool on)
    {
        // The parameter takes a normalised value, where 1 and 0 are the two ends of a switch.
        processor.parameterState().getParameter (id)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    AmpProcessor processor { vesperProduct() };
};

// Works out the expected mark from the processor's actual channel layout, so the report test holds
// for mono and stereo alike.
juce::String stereoSuffix (const AmpProcessor& p)
{
    return std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()) >= 2 ? " x2" : "";
}

int inkOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test::colourDistance (image.getPixelAt (x, y), colour) < 40)
                ++count;
    return count;
}
} // namespace

TEST_F (LoadFixture, TheReportListsTheTenGuitarRowsExactly)
{
    face::LoadBreakdown panel (processor);
    EXPECT_EQ (panel.getWidth(), 360);
    // 22 px for each of the ten rows on top of a fixed 164, so 384.
    EXPECT_EQ (panel.getHeight(), 164 + 22 * 10);

    juce::String copied;
    // Catches the text in place of the system clipboard, so the test needs no display.
    panel.copyText = [&] (const juce::String& text) { copied = text; };
    panel.mouseDown (test::mouseAt (panel, { 130.0f, (float) panel.getHeight() - 20.0f }));

    const auto x2 = stereoSuffix (processor);
    juce::String expected;
    // The figures identify the slots: 16.5 for DELAY is 1.5 * 11, and its 44 is 4 * 11. Means keep
    // one decimal, so 12.34 prints as 12.3, and worsts none. The two formatted rows are built at
    // run time because their label depends on the channel count; padding it to eight keeps the
    // columns aligned.
    expected << "Vesper Amp DSP report  |  48.0 kHz  |  block 64  |  "
             << juce::StringArray { "Mono", "Stereo", "Stereo Space" }[juce::roundToInt (processor.parameterState().getRawParameterValue (ids::stereoMode)->load())]
             << "\n"
             << "STAGE        MEAN    WORST\n"
             << "TOTAL       12.3%     130%\n"
             << "TUNER        1.5%       4%\n"
             << "GATE         3.0%       8%\n"
             << "AMP         10.5%      28%\n"
             << "AMP EQ      12.0%      32%\n"
             << "DELAY       16.5%      44%\n"
             << "REVERB      18.0%      48%\n"
             << juce::String::formatted ("%-8s %7.1f%% %7.0f%%\n", ("CAB" + x2).toRawUTF8(), 19.5, 52.0)
             << juce::String::formatted ("%-8s %7.1f%% %7.0f%%\n", ("LIMIT" + x2).toRawUTF8(), 21.0, 56.0)
             << "OUT         22.5%      60%\n"
             << "OVERRUNS 3\n";
    EXPECT_EQ (copied, expected);
    EXPECT_EQ (panel.copiedTicks(), 24);
}

TEST_F (LoadFixture, TwoChannelsMarkTheStagesThatRunTwice)
{
    struct Case
    {
        int slot;
        bool two;
        const char* label;
    };
    // The flag marks only the stages that run once per channel: the delay and the captures keep
    // their plain names even when it is set.
    for (const auto& c : { Case { slotCabinet, true, "CAB x2" }, Case { slotLimiter, true, "LIMIT x2" }, Case { slotChorus, true, "CHORUS x2" },
                           Case { slotCabinet, false, "CAB" }, Case { slotDelay, true, "DELAY" }, Case { slotCaptures, true, "AMP" } })
        EXPECT_EQ (face::LoadReport::slotLabel (c.slot, c.two), c.label) << c.slot;

    Product bass = vesperProduct();
    // Only the kind changes, which is enough to alter the list of rows; the option flags keep this
    // product's values.
    bass.kind = EditionKind::bass;
    EXPECT_EQ (face::LoadReport::visibleSlots (bass).size(), 14u); // all but DRIVE and PHASER
    Product everything = vesperProduct();
    everything.hasCompressor = everything.hasOctave = everything.hasDrive = everything.hasPhaser = true;
    EXPECT_EQ (face::LoadReport::visibleSlots (everything).size(), 14u); // all but ENVELOPE and CHORUS
}

TEST_F (LoadFixture, CopyShowsCopiedForTwentyFourTicksAndRestartsOnASecondClick)
{
    face::LoadBreakdown panel (processor);
    int copies = 0;
    panel.copyText = [&] (const juce::String&) { ++copies; };
    const juce::Point<float> copy { 100.0f, (float) panel.getHeight() - 10.0f };
    panel.mouseDown (test::mouseAt (panel, copy));
    // 24 - 10 leaves 14. The second click then starts again at 24 and does not add to what is
    // left.
    for (int i = 0; i < 10; ++i)
        panel.tick();
    EXPECT_EQ (panel.copiedTicks(), 14);
    panel.mouseDown (test::mouseAt (panel, copy));
    EXPECT_EQ (panel.copiedTicks(), 24);
    // More ticks than remain, to show that the countdown stops at 0 and does not go negative.
    for (int i = 0; i < 30; ++i)
        panel.tick();
    EXPECT_EQ (panel.copiedTicks(), 0);
    EXPECT_EQ (copies, 2);

    panel.mouseDown (test::mouseAt (panel, { 100.0f, (float) panel.getHeight() - 8.0f })); // below the buttons' band
    panel.mouseDown (test::mouseAt (panel, { 94.0f, (float) panel.getHeight() - 20.0f }));  // between them
    EXPECT_EQ (copies, 2);
}

TEST_F (LoadFixture, ResetClearsWorstHistoryAndOverrunsButKeepsTheMeans)
{
    auto& figures = processor.loadFigures();
    figures.loadHistory[7] = 80.0f;
    face::LoadBreakdown panel (processor);
    panel.mouseDown (test::mouseAt (panel, { 20.0f, (float) panel.getHeight() - 20.0f }));
    for (int slot = 0; slot < timingSlotCount; ++slot)
        EXPECT_EQ (figures.stageLoadPeak[(std::size_t) slot].load(), 0.0f);
    EXPECT_EQ (figures.loadHistory[7].load(), 0.0f);
    EXPECT_EQ (figures.overrunCount.load(), 0u);
    // Reset zeroes the history's entries but leaves the write position, which belongs to the audio
    // side, so the graph goes on from the same place.
    EXPECT_EQ (figures.loadHistoryIndex.load(), 10);
    EXPECT_FLOAT_EQ (figures.stageLoadAverage[slotTotal].load(), 12.34f);
    EXPECT_TRUE (face::LoadReport::read (processor).text().endsWith ("OVERRUNS 0\n"));
}

TEST_F (LoadFixture, BadFiguresDrawClampedAndOffStagesTurnFaint)
{
    auto& figures = processor.loadFigures();
    figures.loadHistory[11] = 300.0f;                                   // oldest entry: the left edge
    figures.loadHistory[12] = std::numeric_limits<float>::quiet_NaN();   // draws nothing
    figures.loadHistory[13] = 0.01f;                                    // draws nothing
    // A NaN mean must read as 0.0 and a huge worst as 1000, which also keeps the text within its
    // columns.
    figures.stageLoadAverage[slotTotal] = std::numeric_limits<float>::quiet_NaN();
    figures.stageLoadPeak[slotTotal] = 1e30f;
    figures.stageLoadAverage[slotGate] = -5.0f;
    setOn (ids::delayOn, false);

    face::LoadBreakdown panel (processor);
    const auto image = test::paintComponent (panel);
    test::shotIfAsked (image, "load-breakdown");

    // Graph at y 28 … 92, x from 12; the 300 % bar fills it in orange, the next entries stay dark.
    EXPECT_GT (inkOf (image, { 12, 29, 1, 62 }, orange), 55);
    EXPECT_EQ (inkOf (image, { 13, 29, 2, 62 }, orange), 0);

    const auto report = face::LoadReport::read (processor);
    EXPECT_EQ (report.rows[0].mean, 0.0f);
    EXPECT_EQ (report.rows[0].worst, 1000.0f);
    EXPECT_TRUE (report.text().contains ("TOTAL        0.0%    1000%\n"));

    // Rows start at y 98; the delay row (sixth) names itself in the faint colour, TOTAL in the title colour.
    const juce::Rectangle<int> delayName { 12, 98 + 5 * 22, 96, 22 };
    // The sixth row starts at 98 + 5 * 22 = 208. Requiring none of the normal colour as well
    // proves that the name was dimmed, not drawn twice.
    EXPECT_GT (inkOf (image, delayName, keyLilacDim), 10);
    EXPECT_EQ (inkOf (image, delayName, keyLilac), 0);
    EXPECT_GT (inkOf (image, { 12, 98, 96, 22 }, ink), 10);
}
