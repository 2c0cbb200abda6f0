// The load panel reads and resets the figures while the audio thread writes them: a ThreadSanitizer
// build runs this (scripts/test.sh, tests named Concurrency).
#include "face/panels/LoadBreakdown.h"
#include "face/panels/LoadReport.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "tests/support/FaceKit.h"
#include "tests/support/RepeatingThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>

using namespace meridian;

// One thread processes blocks while this one paints, clicks and ticks the panel. The figures are
// the state under test; everything else is kept to one side or is atomic.
TEST (LoadPanelConcurrency, PaintsAndResetsWhileTheAudioThreadWrites)
{
    AmpProcessor processor { vesperProduct() };
    processor.setRateAndBufferSizeDetails (48000.0, 64);
    processor.prepareToPlay (48000.0, 64);
    face::LoadBreakdown panel (processor);
    // Keeps the many copy clicks away from the system clipboard.
    panel.copyText = [] (const juce::String&) {};

    juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 64);
    juce::MidiBuffer midi;
    std::atomic<int> blocks { 0 };
    // A plain int is enough: once the thread starts, only its callback touches this, the buffer
    // and the MIDI buffer. The block counter is read by both sides and so is atomic.
    int n = 0;
    {
        vesper::test::RepeatingThread audio ([&]
        {
            for (int i = 0; i < 64; ++i)
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample (c, i, 0.2f * std::sin (0.03f * (float) (n * 64 + i)));
            ++n;
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }, std::chrono::microseconds (100));

        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (600);
        int round = 0;
        // Goes on until both are met, 600 ms and 20 blocks, so a slow sanitizer build still
        // overlaps the two sides.
        while (std::chrono::steady_clock::now() < until || blocks.load() < 20)
        {
            (void) test::paintComponent (panel);
            // Even rounds click Reset at x 20, odd ones Copy at x 120.
            panel.mouseDown (test::mouseAt (panel, { (round++ % 2 == 0) ? 20.0f : 120.0f, (float) panel.getHeight() - 20.0f }));
            panel.tick();
        }
    }
    // The thread object's scope has closed by now, so this reads the figures after the overlap.
    const auto report = face::LoadReport::read (processor);
    EXPECT_EQ (report.rows.size(), 10u);
    EXPECT_GT (blocks.load(), 0);
}
