/*
 * Feeds a gate learner made-up levels and then the idle noise of a recording, and checks the
 * threshold it arrives at. learn() passes one level per tick through a shared atomic and gathers
 * what the callbacks report; the tests compare that record with the parameter tree, which the
 * learner writes to itself. The last test runs a noise gate at the learned threshold over the same
 * recording, to show that the noise stays out while the playing passes.
 */
#include "dsp/effects/dynamics/GateLearner.h"
#include "dsp/effects/dynamics/NoiseGate.h"
#include "tests/support/EffectsSignals.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ParameterHost.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian;
namespace fx = vesper::test::effects;

namespace
{
/** The two gate parameters in a processor's parameter tree. */
class GateParameterHost : public vesper::test::ParameterHost
{
public:
    GateParameterHost() : vesper::test::ParameterHost (layout()) {}

    // Static because the constructor calls it to build the base class, before this object's own
    // part exists. The tests rely on its numbers: the top of -10 dB limits a learned threshold,
    // and finding the default of -50 dB means nothing was written.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids::gateOn, 1 }, "Gate", false));
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ids::gateThreshold, 1 }, "Gate Threshold",
                                                            juce::NormalisableRange<float> (-80.0f, -10.0f, 1.0f), -50.0f));
        return l;
    }

    float threshold() const { return raw (ids::gateThreshold); }
    bool gateOn() const { return raw (ids::gateOn) > 0.5f; }
};

struct Run
{
    std::vector<GateLearner::Take> takes;
    int starts = 0;
};

/** Runs a learner over 90 ticks, the level of tick k given by levelAt (k). */
Run learn (GateParameterHost& host, const std::function<float (int)>& levelAt, const std::function<void (int)>& beforeTick = {})
{
    std::atomic<float> level { -90.0f };
    GateLearner learner (host.parameters, level);
    Run run;
    learner.onStart = [&] { ++run.starts; };
    learner.onDone = [&] (GateLearner::Take t) { run.takes.push_back (t); };
    learner.start();
    // The loop normally ends when the learner stops itself; the limit of 100 keeps one that goes
    // on running from hanging the test. Ticks are called by hand, so nothing waits for real time.
    for (int tick = 1; tick <= 100 && learner.isRunning(); ++tick)
    {
        // Comes before the callback, so a parameter touched at tick 40 has already changed when
        // the learner handles that tick.
        if (beforeTick)
            beforeTick (tick);
        level = levelAt (tick);
        learner.timerCallback();
    }
    return run;
}
} // namespace

TEST (GateLearner, LoudestQuietLevelPlusSixDecibelsBecomesTheThreshold)
{
    struct Case { float levelDb; int code; float expectedDb; };
    // -62 + 6 gives -56. -12 + 6 would give -6, which is held at the range's top of -10. -88 ends
    // with code 1 and leaves the default -50 and the gate off.
    for (const auto& c : { Case { -62.0f, 0, -56.0f }, Case { -12.0f, 0, -10.0f }, Case { -88.0f, 1, -50.0f } })
    {
        SCOPED_TRACE (c.levelDb);
        GateParameterHost host;
        const auto run = learn (host, [&] (int) { return c.levelDb; });
        EXPECT_EQ (run.starts, 1);
        ASSERT_EQ (run.takes.size(), 1u);
        EXPECT_EQ (run.takes[0].code, c.code);
        EXPECT_EQ (host.threshold(), c.expectedDb);
        EXPECT_EQ (host.gateOn(), c.code == 0);
        if (c.code != 0)
        {
            EXPECT_EQ (run.takes[0].valueDb, -999.0f);
        }
    }
}

TEST (GateLearner, PlucksOutsideTheMeasuredTicksDoNotCount)
{
    GateParameterHost host;
    // Ticks 16 to 75 carry -70 dB, hence -64. A single -6 dB tick that counted would push the
    // result far above that.
    const auto run = learn (host, [] (int tick) { return (tick <= 15 || tick > 75) ? -6.0f : -70.0f; });
    ASSERT_EQ (run.takes.size(), 1u);
    EXPECT_EQ (run.takes[0].valueDb, -64.0f);
}

TEST (GateLearner, TouchingTheGateDuringARunCancelsIt)
{
    GateParameterHost host;
    auto* on = host.parameters.getParameter (ids::gateOn);
    // Left alone, a steady -60 dB would end in a threshold of -54, so the -50 found below shows
    // that the cancelled run did not write one.
    const auto run = learn (host, [] (int) { return -60.0f; }, [&] (int tick) {
        if (tick == 40)
            on->setValueNotifyingHost (1.0f);
    });
    ASSERT_EQ (run.takes.size(), 1u);
    EXPECT_EQ (run.takes[0].code, 2);
    EXPECT_EQ (host.threshold(), -50.0f);
}

TEST (GateLearner, LearnsFromRealInterfaceNoiseAndTheGateThenHoldsTheLeadLine)
{
    VESPER_REQUIRE_FIXTURE (file, "real/di/riff-lead-after-silence.wav");
    const auto clip = fx::readWav (file);
    ASSERT_GT (clip.samples.size(), 0u);
    const double fs = clip.sampleRate;
    constexpr int block = 64;

    // Three seconds of the player keeping quiet: the recording's idle noise, played
    // forwards and backwards so that no join makes a click.
    const auto idleEnd = static_cast<size_t> (0.85 * fs);
    fx::Signal quiet;
    // Each pass adds 1.7 s, so two passes give 3.4 s, enough for the 3.3 s that 100 ticks of 33 ms
    // can reach.
    while (quiet.size() < static_cast<size_t> (3.2 * fs))
    {
        quiet.insert (quiet.end(), clip.samples.begin(), clip.samples.begin() + static_cast<long> (idleEnd));
        // The offset skips the playing, so the backward copy starts on the sample the forward copy
        // ended with.
        quiet.insert (quiet.end(), clip.samples.rbegin() + static_cast<long> (clip.samples.size() - idleEnd), clip.samples.rend());
    }
    auto blockPeakDb = [&] (const fx::Signal& s, double seconds) {
        const auto end = static_cast<int> (seconds * fs) / block * block;
        const double p = fx::peak (s, std::max (0, end - block), end);
        return static_cast<float> (std::max (-90.0, fx::toDb (p)));
    };
    GateParameterHost host;
    const auto run = learn (host, [&] (int tick) { return blockPeakDb (quiet, tick * 0.033); });
    ASSERT_EQ (run.takes.size(), 1u);
    ASSERT_EQ (run.takes[0].code, 0);
    const float threshold = host.threshold();

    dsp::noiseGate gate;
    gate.prepare ({ fs, block, 1 }, {}, true);
    fx::Signal curve (clip.samples.size());
    for (size_t i = 0; i + block <= clip.samples.size(); i += block)
    {
        const float* ch[] { clip.samples.data() + i };
        (void) gate.process (ch, 1, block, true, threshold);
        std::copy (gate.curve(), gate.curve() + block, curve.begin() + static_cast<long> (i));
    }
    const auto at = [&] (double seconds) { return static_cast<int> (seconds * fs); };
    const double closedGain = std::pow (10.0, -90.0 / 20.0);
    int closings = 0;
    bool wasOpen = false;
    double openTime = 0.0;
    for (int i = at (1.0); i < at (5.9); ++i)
    {
        const bool isOpen = curve[static_cast<size_t> (i)] > 0.5f;
        closings += (wasOpen && ! isOpen) ? 1 : 0;
        wasOpen = isOpen;
        openTime += isOpen ? 1.0 / fs : 0.0;
    }
    // Between the noise floor and the playing.
    EXPECT_GT (threshold, fx::toDb (fx::rms (clip.samples, 0, at (0.85))) + 6.0);
    EXPECT_LT (threshold, fx::toDb (fx::rms (clip.samples, at (1.0), at (5.9))) - 20.0);
    EXPECT_LE (fx::peak (curve, at (0.05), at (0.85)), closedGain * 1.01); // idle noise stays out
    EXPECT_LE (closings, 2);
    // The window is 4.9 s long, so the gate may be shut for less than 0.4 s of it in total.
    EXPECT_GT (openTime, 4.5);
}
