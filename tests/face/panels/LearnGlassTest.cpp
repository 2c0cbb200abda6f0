/*
 * Drives a gate learner and its overlay by hand through whole runs: heard, silent, clicked away
 * and cancelled. Each tick sends a block of noise through the processor, advances a manual clock
 * and then calls the timers directly, so no message loop or real time is involved. Results are
 * seen from three sides: the takes the learner reports, the parameters it changes and what the
 * overlay paints or lets through to the component beneath. The geometry cases need no processor.
 */
#include "face/panels/LearnGlass.h"

#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "resources/Palette.h"
#include "resources/ParameterIds.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace meridian;
using face::LearnGlass;

namespace
{
/** A processor fed one block of noise at a given peak per learner tick (1/30 s), with a
    learner on its input level and the overlay over a host that has a control beneath it. */
struct LearnRig : ::testing::Test
{
    LearnRig()
    {
        processor.prepareToPlay (48000.0, blockSize);
        host.setSize (600, 300);
        host.setVisible (true);
        beneath.setBounds (host.getLocalBounds());
        glass.setBounds (host.getLocalBounds());
        host.addAndMakeVisible (beneath);
        // Added after the component beneath, so it is in front; hit tests reach the lower one only
        // when the overlay declines the point.
        host.addAndMakeVisible (glass);
        glass.onActiveChanged = [this] (bool on) { active.push_back (on); };
        // The learner has one onDone slot, so the handler already there is copied into the capture
        // and called after the take is recorded. Replacing it outright would leave the overlay
        // without the result.
        learner.onDone = [this, shown = learner.onDone] (GateLearner::Take take)
        {
            takes.push_back (take);
            shown (take);
        };
    }
    ~LearnRig() override { processor.releaseResources(); }

    void play (float peak)
    {
        // At least two channels are allocated, even for an input layout with fewer.
        juce::AudioBuffer<float> buffer (std::max (processor.getTotalNumInputChannels(), 2), blockSize);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, peak * noise (random));
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    /** One 30 Hz tick: a block of audio, then the learner's and the overlay's timers. */
    void tick (float peak)
    {
        // Audio goes first, so the learner's callback finds the level of this block. The learner
        // comes before the overlay, so a run that ends in this tick already counts one tick of the
        // overlay's result time.
        play (peak);
        clock.advance (33);
        if (learner.isRunning())
            learner.timerCallback();
        if (glass.isTimerRunning())
            glass.timerCallback();
    }

    float raw (const char* id) { return processor.parameterState().getRawParameterValue (id)->load(); }

    // 1600 samples at 48000 Hz last 1/30 s, one tick's worth.
    static constexpr int blockSize = 1600;
    AmpProcessor processor { vesperProduct() };
    GateLearner learner { processor.parameterState(), processor.inputLevelValue() };
    juce::Component host, beneath;
    // Declared after the learner it refers to, and so destroyed before it.
    LearnGlass glass { learner };
    std::vector<bool> active;
    std::vector<GateLearner::Take> takes;
    meridian::test::ManualClock clock;
    // The fixed seed gives each test the same noise on every run.
    std::mt19937 random { 5 };
};

// Counts near matches as well as exact ones, so antialiased pixels of the line still register.
int lavenderPixelsOnRow (const juce::Image& image, int y)
{
    int n = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        if (meridian::test::colourDistance (image.getPixelAt (x, y), lavender) < 40)
            ++n;
    return n;
}
} // namespace

TEST_F (LearnRig, AHeardRunShowsHistoryAndThresholdThenTheResultForTenSeconds)
{
    EXPECT_FALSE (glass.isShown());
    EXPECT_EQ (meridian::test::inkCount (meridian::test::paintComponent (glass)), 0) << "hidden, it draws nothing";
    learner.start();
    ASSERT_TRUE (glass.isShown());
    EXPECT_EQ (active, std::vector<bool> { true });

    // 45 ticks are 1.5 s of audio, which must leave the run unfinished so that the live picture
    // can be taken.
    for (int t = 0; t < 45; ++t)
        tick (0.01f);
    ASSERT_TRUE (learner.isRunning());
    const auto live = meridian::test::paintComponent (glass);
    meridian::test::shotIfAsked (live, "learn-glass-live");
    EXPECT_FALSE (meridian::test::inkColumns (live, {}, 40, { 0, 0, 600, 28 }).empty()) << "the title";
    const auto area = glass.getLocalBounds().toFloat().withTrimmedTop (28.655859f + 4.0f);
    // Recomputes the threshold the overlay should propose: 6 dB above the loudest level, held
    // within -80 to -10. A loudest level of -40 dB would give -34 dB, which is 24/80 of the way
    // down the area, at about y 112.
    const float proposed = std::clamp (learner.loudestLevelDb() + 6.0f, -80.0f, -10.0f);
    const int lineY = (int) std::floor (LearnGlass::levelY (proposed, area));
    // The line may straddle two pixel rows, so both are counted. Its dashes leave gaps, hence a
    // minimum well short of the 600 px width.
    EXPECT_GT (lavenderPixelsOnRow (live, lineY) + lavenderPixelsOnRow (live, lineY - 1), 200) << "the dashed would-be threshold";
    const int historyY = juce::roundToInt (LearnGlass::levelY (learner.levelHistory().back(), area));
    EXPECT_GT (meridian::test::inkCount (live, {}, 40, { 100, historyY + 4, 60, 20 }), 300) << "the filled history under its line";

    while (learner.isRunning())
        tick (0.01f);
    ASSERT_EQ (takes.size(), 1u);
    ASSERT_EQ (takes[0].code, 0);
    EXPECT_EQ (glass.messageText(), juce::String (juce::roundToInt (takes[0].valueDb)) + " dB");
    // The tolerance admits a parameter rounded to the nearest whole dB, which is off by at most
    // 0.5.
    EXPECT_NEAR (raw (ids::gateThreshold), takes[0].valueDb, 0.51f);
    EXPECT_GT (raw (ids::gateOn), 0.5f);
    const auto result = meridian::test::paintComponent (glass);
    meridian::test::shotIfAsked (result, "learn-glass-result");
    EXPECT_GT (meridian::test::inkCount (result, {}, 40, { 200, 140, 200, 80 }), 200) << "the result in the middle";

    int ticks = 0;
    // The cap ends the loop if the overlay never hides; the count below then fails instead of the
    // test hanging.
    while (glass.isShown() && ticks < 1000)
    {
        tick (0.0f);
        ++ticks;
    }
    EXPECT_EQ (ticks + 1, 300) << "about ten seconds at 30 Hz, counting the tick that ended the run";
    EXPECT_EQ (active, (std::vector<bool> { true, false }));
    EXPECT_FALSE (glass.isTimerRunning());
}

TEST_F (LearnRig, SilenceAndAClickEndRunsWithTheirWords)
{
    struct Case
    {
        const char* name;
        float peak;
        int clickAtTick; // −1: never
        const char* message;
        int code;
    };
    for (const auto& c : { Case { "silence", 0.0f, -1, "NOTHING HEARD", 1 }, Case { "click", 0.01f, 40, "CANCELLED", 2 } })
    {
        SCOPED_TRACE (c.name);
        takes.clear();
        active.clear();
        // Read before the run starts, to prove afterwards that a run without a result leaves the
        // parameter alone.
        const float threshold = raw (ids::gateThreshold);
        learner.start();
        // The click takes the place of a tick and ends the run at once, so the loop stops on its
        // own condition. The limit of 200 ticks only guards against a run that never ends.
        for (int t = 1; learner.isRunning() && t <= 200; ++t)
        {
            if (t == c.clickAtTick)
            {
                ASSERT_EQ (host.getComponentAt (300, 150), &glass) << "the shown overlay takes the click";
                glass.mouseDown (meridian::test::mouseAt (glass, { 300.0f, 150.0f }));
            }
            else
                tick (c.peak);
        }
        ASSERT_EQ (takes.size(), 1u);
        EXPECT_EQ (takes[0].code, c.code);
        EXPECT_EQ (glass.messageText(), c.message);
        EXPECT_EQ (raw (ids::gateThreshold), threshold) << "no change";
        meridian::test::shotIfAsked (meridian::test::paintComponent (glass), juce::String ("learn-glass-") + c.name);

        // A click on the shown result hides it at once.
        glass.mouseDown (meridian::test::mouseAt (glass, { 10.0f, 10.0f }));
        EXPECT_FALSE (glass.isShown());
        EXPECT_EQ (active, (std::vector<bool> { true, false }));
    }
}

TEST_F (LearnRig, ClicksPassThroughWhileHidden)
{
    EXPECT_EQ (host.getComponentAt (300, 150), &beneath);
    learner.start();
    EXPECT_EQ (host.getComponentAt (300, 150), &glass);
    // A cancelled run still shows its word, so a click is needed to hide the overlay before the
    // component beneath can be hit again.
    learner.cancel();
    glass.mouseDown (meridian::test::mouseAt (glass, { 1.0f, 1.0f }));
    EXPECT_EQ (host.getComponentAt (300, 150), &beneath);
}

TEST (LearnGlassGeometry, LevelsMapOntoTheAreaAndLongMessagesShrinkToAFloor)
{
    const juce::Rectangle<float> area (10.0f, 20.0f, 400.0f, 160.0f);
    struct Case
    {
        float db, y;
    };
    // Levels from -90 to -10 dB run linearly from the bottom edge to the top, and values outside
    // are held at the edges. For -50 dB, 40 of the 80 dB lie below it, so y is 180 - 160 * 40 / 80
    // = 100.
    for (const auto& c : { Case { -120.0f, 180.0f }, Case { -90.0f, 180.0f }, Case { -50.0f, 100.0f }, Case { -10.0f, 20.0f }, Case { 0.0f, 20.0f } })
        EXPECT_FLOAT_EQ (LearnGlass::levelY (c.db, area), c.y) << c.db;

    // The full height is 39.1875 and the floor two thirds of it, 26.125. A narrower area shrinks
    // the text down to that floor and no further, while an area only 30 high caps the height at
    // 30.
    EXPECT_FLOAT_EQ (LearnGlass::messageHeight ("-44 dB", area), 39.1875f);
    const float shrunk = LearnGlass::messageHeight ("NOTHING HEARD", area.withWidth (250.0f));
    EXPECT_LT (shrunk, 39.1875f);
    EXPECT_GE (shrunk, 26.125f);
    EXPECT_FLOAT_EQ (LearnGlass::messageHeight ("NOTHING HEARD NOTHING HEARD", area.withWidth (60.0f)), 26.125f);
    EXPECT_FLOAT_EQ (LearnGlass::messageHeight ("-44 dB", area.withHeight (30.0f)), 30.0f);
}

TEST_F (LearnRig, TheOverlayDeletedFirstLeavesTheLearnerWithoutCallbacks)
{
    // A second overlay on the same learner takes over its callbacks. They capture the overlay, so
    // they must be empty once it is gone, or the next run would call into a deleted object.
    auto other = std::make_unique<LearnGlass> (learner);
    other.reset();
    EXPECT_FALSE (learner.onStart);
    EXPECT_FALSE (learner.onDone);
}
