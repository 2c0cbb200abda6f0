/*
 * Checks what the monitor draws by painting it to an image and measuring its ink against a known
 * ground colour. Rig plays synthesised signals through a real AmpProcessor, whose amp stage fills
 * a dry and a wet tap; Shown holds a Monitor that points at that processor, so the rig has to
 * outlive it. Nothing here waits for real time: timerCallback is called by hand and the fading
 * checks replace the clock, so audio, ticks and time move in fixed steps. The concurrency test
 * alone fills the taps from a second thread while it paints.
 */
#include "face/panels/Monitor.h"

#include "processor/AmpProcessor.h"
#include "resources/ParameterIds.h"
#include "tests/support/FaceKit.h"
#include "tests/support/RepaintCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace
{
using namespace meridian;
using face::Monitor;

constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;
const juce::Colour ground { 0xff050509u };

/** A mono processor at 48 kHz in blocks of 480, its cabinet off, fed synthesised audio. */
struct Rig
{
    Rig()
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (p.setBusesLayout (layout));
        auto* cab = p.parameterState().getParameter (ids::cabOn);
        cab->setValueNotifyingHost (cab->convertTo0to1 (0.0f));
        p.prepareToPlay (rate, 480);
    }
    // Plays whole blocks only: 0.5 s gives 50 of them, and a rest shorter than 480 samples is
    // dropped. The sample count runs on across calls, so the same tone played twice goes on
    // without a jump.
    void play (const std::function<float (double)>& signal, double seconds)
    {
        juce::AudioBuffer<float> buffer (1, 480);
        for (int b = 0; b < static_cast<int> (seconds * rate / 480.0); ++b)
        {
            for (int i = 0; i < 480; ++i, ++sample)
                buffer.setSample (0, i, signal (static_cast<double> (sample) / rate));
            p.processBlock (buffer, midi);
        }
    }
    static std::function<float (double)> sine (double hz, float level)
    {
        return [hz, level] (double t) { return level * static_cast<float> (std::sin (2.0 * pi * hz * t)); };
    }
    AmpProcessor p { vesperProduct() };
    juce::MidiBuffer midi;
    long sample = 0;
};

/** A monitor the cockpit's size, 1368 × 210, drawing into its whole bounds. */
struct Shown
{
    explicit Shown (Rig& rig, int view) : monitor (&rig.p)
    {
        monitor.setBounds (0, 0, 1368, 210);
        monitor.setView (view);
    }
    juce::Image paint (const char* shot = nullptr)
    {
        auto image = test::paintComponent (monitor, 1.0f, ground);
        if (shot != nullptr)
            test::shotIfAsked (image, shot);
        return image;
    }
    Monitor monitor;
};

/** The ink pixels of an image. */
std::vector<juce::Point<int>> inkPixels (const juce::Image& image, int threshold = 40)
{
    std::vector<juce::Point<int>> found;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test::colourDistance (pixels.getPixelColour (x, y), ground) > threshold)
                found.push_back ({ x, y });
    return found;
}
} // namespace

TEST (Monitor, EachViewShowsItselfAndRunsItsTimerAtItsRate)
{
    Rig rig;
    Monitor monitor (&rig.p);
    // View 0 hides the monitor and stops its timer, so its interval is not compared.
    struct Case { int view; bool visible; int intervalMs; };
    for (const auto& c : { Case { 1, true, 33 }, Case { 2, true, 16 }, Case { 5, true, 16 }, Case { 0, false, 0 } })
    {
        SCOPED_TRACE (c.view);
        monitor.setView (c.view);
        EXPECT_EQ (monitor.isVisible(), c.visible);
        EXPECT_EQ (monitor.isTimerRunning(), c.visible);
        if (c.visible)
        {
            EXPECT_EQ (monitor.getTimerInterval(), c.intervalMs);
        }
    }
}

TEST (Monitor, BeforeTheFirstBlockNothingIsDrawnAndTheFadingShapeGoesOutAfter100Ms)
{
    Rig rig;
    Shown shown (rig, Monitor::spectrum);
    for (int view = Monitor::spectrum; view <= Monitor::transfer; ++view)
    {
        SCOPED_TRACE (view);
        shown.monitor.setView (view);
        shown.monitor.timerCallback();
        EXPECT_EQ (test::inkCount (shown.paint(), ground), 0);
    }

    double now = 5000.0;
    // The test's own clock, moved 16 ms a tick, is put in before the view is chosen. The last tick
    // of the first loop comes at 5096, 96 ms in, with the shape still at full strength; the second
    // loop runs on to 5400, by when it must be gone.
    shown.monitor.clock = [&now] { return now; };
    shown.monitor.fades = true;
    shown.monitor.setView (Monitor::shape);
    for (; now <= 5096.0; now += 16.0)
    {
        (void) shown.paint();
        shown.monitor.timerCallback();
    }
    EXPECT_EQ (shown.monitor.fadeLevel(), 1.0f);
    for (; now <= 5400.0; now += 16.0)
        shown.monitor.timerCallback();
    EXPECT_EQ (shown.monitor.fadeLevel(), 0.0f);

    // Sound brings it back within 30 ms.
    rig.play (Rig::sine (220.0, 0.5f), 0.1);
    for (int tick = 0; tick < 3; ++tick, now += 16.0)
    {
        (void) shown.paint();
        shown.monitor.timerCallback();
    }
    EXPECT_EQ (shown.monitor.fadeLevel(), 1.0f);
    EXPECT_GT (test::inkCount (shown.paint(), ground), 1000);
}

TEST (Monitor, ASineShowsAsAWindowEndingAtARisingZeroCrossingScaledTo92PercentOfTheHalfHeight)
{
    Rig rig;
    rig.play (Rig::sine (220.0, 0.5f), 0.5);
    Shown shown (rig, Monitor::shape);
    const auto image = shown.paint ("monitor-shape");
    EXPECT_NEAR (shown.monitor.dryPeak(), 0.5f, 0.01f);
    const auto rows = test::inkRows (image, ground);
    // The trace is scaled to its own peak, so a tone at 0.5 still fills 92 percent: 0.92 × 105 =
    // 96.6, from row 8.4 to row 201.6.
    EXPECT_NEAR (rows.first, 105 - 0.92 * 105, 2.0);
    EXPECT_NEAR (rows.last, 105 + 0.92 * 105, 2.0);
    // The last point is the rising crossing, at the right edge on the centre line.
    const auto edge = test::inkRows (image, ground, 40, { 1366, 0, 2, 210 });
    EXPECT_GE ((edge.first + edge.last) / 2.0, 105.0); // the sample before it, still below zero
    EXPECT_LT ((edge.first + edge.last) / 2.0, 105.0 + 8.0);
    // 600 samples of 220 Hz: 2.75 periods, so 3 crests (or 2) reach the top.
    const auto top = test::inkColumns (image, ground, 40, { 0, rows.first, 1368, 3 });
    EXPECT_FALSE (top.empty());
}

TEST (Monitor, AWetTenTimesTheDryOverlaysItAfterLevelMatchingAndTheTransferIsTheDiagonal)
{
    Rig rig;
    rig.p.ampStage().inputGain = 10.0f; // +20 dB between the taps
    rig.play (Rig::sine (150.0, 0.05f), 0.5);
    Shown shown (rig, Monitor::shape);
    (void) shown.paint ("monitor-shape-matched");
    // The copies are read after a paint and hold the wet trace already matched: 0.05 times ten is
    // 0.5 at the tap, and the match brings it back to 0.05.
    const auto& dry = shown.monitor.dryCopy();
    const auto& wet = shown.monitor.wetCopy();
    EXPECT_NEAR (shown.monitor.dryPeak(), 0.05f, 0.005f);
    for (std::size_t i = 0; i < dry.size(); ++i)
        ASSERT_NEAR (wet[i], dry[i], 1e-4f) << i;

    shown.monitor.setView (Monitor::transfer);
    const auto image = shown.paint ("monitor-transfer");
    // The square is 210 wide, centred: left 579. Every point has x - left + y = 210.
    const auto ink = inkPixels (image);
    // Without enough points the loop below could pass while proving nothing. Equal dry and wet
    // values lie on the line from the bottom left corner to the top right.
    ASSERT_GT (ink.size(), 200u);
    for (const auto& point : ink)
        ASSERT_NEAR (point.x - 579 + point.y, 210, 3) << point.x << ", " << point.y;
}

TEST (Monitor, ASilentTransferViewPutsEveryPointAtTheCentre)
{
    Rig rig;
    // Played silence is not the same as no block at all: here a dot is drawn, at x = 579 + 105 =
    // 684 and y = 105.
    rig.play ([] (double) { return 0.0f; }, 0.2);
    Shown shown (rig, Monitor::transfer);
    const auto ink = inkPixels (shown.paint ("monitor-transfer-silent"));
    ASSERT_FALSE (ink.empty());
    for (const auto& point : ink)
        ASSERT_TRUE (std::abs (point.x - 684) <= 2 && std::abs (point.y - 105) <= 2) << point.x << ", " << point.y;
}

TEST (Monitor, TheEnvelopeShowsThePeakProfileOver80Db)
{
    Rig rig;
    struct Case { float level; double topRow; };
    // The rows follow from the level over 80 dB: 0.1 is -20 dB, so 60 / 80 = 0.75 of the height is
    // filled and the top is row 52.5. The rig is shared, so after the full-scale tone 0.2 s at
    // 0.001 must be enough to push it out of view.
    for (const auto& c : { Case { 0.1f, 210.0 - 0.75 * 210.0 }, Case { 1.0f, 0.0 }, Case { 0.001f, 210.0 - 0.25 * 210.0 } })
    {
        SCOPED_TRACE (c.level);
        rig.play (Rig::sine (220.0, c.level), 0.2);
        Shown shown (rig, Monitor::envelope);
        const auto rows = test::inkRows (shown.paint (c.level == 0.1f ? "monitor-envelope" : nullptr), ground);
        EXPECT_NEAR (rows.first, c.topRow, 2.5);
    }
}

TEST (Monitor, TheWaveViewResamplesTheChainsBinsToItsWidthAndNeverWritesTheTap)
{
    Rig rig;
    const auto& amp = rig.p.ampStage();
    Shown shown (rig, Monitor::wave);
    EXPECT_EQ (test::inkCount (shown.paint(), ground), 0);

    rig.play (Rig::sine (110.0, 0.5f), 4.0);
    const auto bins = amp.overviewBinCount.load();
    const auto image = shown.paint ("monitor-wave");
    const auto columns = test::inkColumns (image, ground);
    EXPECT_LE (columns.first, 1);
    EXPECT_GE (columns.last, 1366);
    EXPECT_NEAR (test::inkRows (image, ground).first, 210.0 - 74.0 / 80.0 * 210.0, 2.5); // -6 dB

    // The full width of 1368 px holds 640 bins. A width of 40 puts 16 bins on each pixel, and 5000
    // spreads each bin over almost 8 pixels, so both directions of resampling are covered.
    for (const int width : { 40, 700, 5000 })
    {
        SCOPED_TRACE (width);
        shown.monitor.setSize (width, 210);
        EXPECT_GT (test::inkCount (shown.paint(), ground), 0);
    }
    EXPECT_EQ (amp.overviewBinCount.load(), bins);
    EXPECT_EQ (amp.overviewSamplesPerBin(), 225);

    // Half a second of silence at the end: the newest sixth of the width falls to the floor.
    rig.play ([] (double) { return 0.0f; }, 0.5);
    shown.monitor.setSize (1368, 210);
    const auto quiet = shown.paint();
    // 640 bins of 225 samples are 3 s, so half a second covers 228 px. The check takes the newest
    // 200 of them and leaves out the lowest 10 rows, next to the floor.
    EXPECT_EQ (test::inkCount (quiet, ground, 40, { 1368 - 200, 0, 200, 200 }), 0);
    EXPECT_GT (test::inkCount (quiet, ground, 40, { 0, 0, 1000, 200 }), 1000);
}

TEST (Monitor, TheWaveHistoryScrollsSmoothlyByTheShareOfTheBinBeingFilled)
{
    Rig rig;
    rig.play ([] (double) { return 0.0f; }, 1.0);
    rig.play (Rig::sine (110.0, 0.5f), 1.0);
    Shown shown (rig, Monitor::wave);
    // Finds the left edge of the tone, above the floor. After 1 s of silence and 1 s of tone in a
    // 3 s history it lies at two thirds of the width, 912, and it moves left as blocks arrive.
    const auto edge = [&] { return test::inkColumns (shown.paint(), ground, 40, { 0, 0, 1368, 200 }).first; };
    int previous = edge();
    EXPECT_NEAR (previous, 1368 * 2 / 3, 8);
    // 480 samples are 2.13 bins of 2.14 px: the edge moves 4.56 px a block, never a whole third bin.
    for (int block = 0; block < 12; ++block)
    {
        rig.play (Rig::sine (110.0, 0.5f), 0.01);
        const int now = edge();
        EXPECT_TRUE (previous - now == 4 || previous - now == 5) << previous << " to " << now;
        previous = now;
    }
}

TEST (Monitor, TheSpectrumViewAnalysesTheProcessorsFeedsOnItsTimerOnly)
{
    Rig rig;
    Shown shown (rig, Monitor::spectrum);
    const double hz = 42.0 * rate / 2048.0; // 984.4 Hz, on bin 42
    for (int tick = 0; tick < 40; ++tick)
    {
        rig.play (Rig::sine (hz, 0.5f), 0.04);
        shown.monitor.timerCallback();
    }
    // A tone right on a bin puts its peak in that bin, so an amplitude of 0.5 reads as 20 log10
    // (0.5) = -6.02 dB.
    EXPECT_NEAR (shown.monitor.dryAnalyser().levelDb (42), -6.02f, 0.3f);
    EXPECT_GT (shown.monitor.wetAnalyser().levelDb (42), -30.0f);
    const auto image = shown.paint ("monitor-spectrum");
    const auto rows = test::inkRows (image, ground);
    ASSERT_FALSE (rows.empty());
    const auto crest = test::inkColumns (image, ground, 40, { 0, rows.first, 1368, 2 });
    // The axis is logarithmic over three decades from 20 Hz: log10 (984.4 / 20) = 1.692, and a
    // third of that times 1368 is about 772.
    const double x = std::log10 (hz / 20.0) / 3.0 * 1368.0;
    EXPECT_NEAR ((crest.first + crest.last) / 2.0, x, 8.0);

    // Another view freezes both analysers.
    shown.monitor.setView (Monitor::shape);
    rig.play ([] (double) { return 0.0f; }, 0.5);
    for (int tick = 0; tick < 20; ++tick)
        shown.monitor.timerCallback();
    // Had the analyser taken in the silence, its level would have fallen or its idle count risen.
    EXPECT_NEAR (shown.monitor.dryAnalyser().levelDb (42), -6.02f, 0.3f);
    EXPECT_EQ (shown.monitor.dryAnalyser().idleUpdates(), 0);
}

TEST (Monitor, EachViewStopsRepaintingOnceSilenceSettlesAndASignalWakesIt)
{
    struct Case { int view; bool fades; };
    for (const auto& c : { Case { Monitor::spectrum, false }, Case { Monitor::wave, false }, Case { Monitor::shape, false },
                           Case { Monitor::shape, true }, Case { Monitor::envelope, false }, Case { Monitor::transfer, false } })
    {
        SCOPED_TRACE (juce::String (c.view) + (c.fades ? " fading" : ""));
        Rig rig;
        Shown shown (rig, c.view);
        double now = 1000.0;
        shown.monitor.clock = [&now] { return now; };
        shown.monitor.fades = c.fades;
        test::RepaintCounter repaints (shown.monitor);
        // One block per tick, as a running device delivers them, silence after a tone.
        const auto tick = [&] (const std::function<float (double)>& signal, int ticks)
        {
            for (int t = 0; t < ticks; ++t, now += 10.0)
            {
                rig.play (signal, 0.01);
                shown.monitor.timerCallback();
            }
        };
        const auto silence = [] (double) { return 0.0f; };
        tick (Rig::sine (220.0, 0.5f), 60);
        EXPECT_GT (repaints.repaints(), 10);
        // 4 s of silence is longer than the wave view's 3 s of history, so the tone has scrolled
        // out before the count starts from zero. In the 100 ticks after that not one repaint is
        // allowed.
        tick (silence, 400);
        repaints.reset();
        tick (silence, 100);
        EXPECT_EQ (repaints.repaints(), 0);

        tick (Rig::sine (220.0, 0.5f), 30); // the spectrum's smoothing needs a few snapshots to rise into view
        EXPECT_GT (repaints.repaints(), 5);
        EXPECT_GT (test::inkCount (shown.paint(), ground), 100);
    }
}

TEST (Monitor, TraceStylesWriteTheColourWithItsAlphaLast)
{
    struct Case { juce::uint32 argb; const char* text; };
    // The input is ARGB, the text RGBA: in 0xbfb9a6ff the leading bf moves to the end and gives
    // #b9a6ffbf. An opaque colour still writes its ff.
    for (const auto& c : { Case { 0xffff8a3du, "#ff8a3dff" }, Case { 0xbfb9a6ffu, "#b9a6ffbf" } })
    {
        const auto style = face::monitorTraceStyle (c.argb, "wet", 1.6f);
        EXPECT_EQ (style["colour"].toString(), c.text);
        EXPECT_FLOAT_EQ (static_cast<float> (style["width"]), 1.6f);
        EXPECT_EQ (style["tap"].toString(), "wet");
    }
}

TEST (Monitor, ANullProcessorDrawsNothing)
{
    Monitor monitor (nullptr);
    monitor.setBounds (0, 0, 300, 100);
    for (int view = Monitor::spectrum; view <= Monitor::transfer; ++view)
    {
        monitor.setView (view);
        monitor.timerCallback();
        EXPECT_EQ (test::inkCount (test::paintComponent (monitor, 1.0f, ground), ground), 0);
    }
}

TEST (Monitor, SamplesThatAreNotFiniteDrawAsZeroInEveryView)
{
    Rig rig;
    rig.play (Rig::sine (220.0, 0.5f), 0.2);
    auto& amp = rig.p.ampStage();
    // The values go straight into the taps after playing, so the chain does not have to process
    // them. Every third sample is spoilt, with NaN in the dry tap and infinity in the wet one.
    for (std::size_t i = 0; i < 2048; i += 3)
    {
        amp.monitorIn[i] = std::numeric_limits<float>::quiet_NaN();
        amp.monitorOut[i] = std::numeric_limits<float>::infinity();
    }
    Shown shown (rig, Monitor::transfer);
    for (int view = Monitor::wave; view <= Monitor::transfer; ++view)
    {
        SCOPED_TRACE (view);
        shown.monitor.setView (view);
        shown.monitor.timerCallback();
        const auto image = shown.paint();
        EXPECT_GT (test::inkCount (image, ground), 100);
    }
    // A period has about 218 samples, so the neighbours of a spoilt crest are almost as high and
    // the peak stays near 0.5.
    EXPECT_NEAR (shown.monitor.dryPeak(), 0.5f, 0.01f);
}

TEST (MonitorConcurrency, EveryViewPaintsWhileTheAudioThreadWritesTheTaps)
{
    Rig rig;
    // Prepared again for blocks of 64 before the thread starts, so that prepareToPlay and
    // processBlock do not overlap.
    rig.p.prepareToPlay (rate, 64);
    std::atomic<bool> isDone { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (1, 64);
        juce::MidiBuffer midi;
        double phase = 0.0;
        for (int b = 0; b < 6000; ++b)
        {
            for (int i = 0; i < 64; ++i)
                buffer.setSample (0, i, 0.4f * static_cast<float> (std::sin (phase += 0.03)));
            rig.p.processBlock (buffer, midi);
            std::this_thread::yield();
        }
        isDone = true;
    });
    Shown shown (rig, Monitor::spectrum);
    shown.monitor.setSize (400, 120);
    shown.monitor.fades = true;
    int paints = 0;
    while (! isDone)
    {
        // Takes views 1 to 5 in turn, so more than five paints mean that each of them was painted
        // at least once.
        shown.monitor.setView (1 + paints % 5);
        shown.monitor.timerCallback();
        (void) shown.paint();
        ++paints;
    }
    // Joined before the checks: a std::thread destroyed while still joinable ends the program, so
    // no ASSERT, which returns early, may stand between its start and this line.
    audio.join();
    EXPECT_GT (paints, 5);
    shown.monitor.setView (Monitor::shape);
    EXPECT_GT (test::inkCount (shown.paint(), ground), 100);
}
