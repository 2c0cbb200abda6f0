/*
 * These tests run an AmpProcessor on generated sine blocks and check what it publishes for the
 * displays: the delay and reverb traces, the level history, the beat clock and the heard guitar
 * level. Most follow one path: set the product flag if needed, build the processor, prepare it in
 * mono, play a tone, then read the newest entries on the same thread. One test reads while a
 * second thread runs the audio, checking the feeds under concurrent use and that processing makes
 * no heap calls. The lit-by-guitar flag is shared by the whole process, so the tests that change
 * it hold a scope object that restores it.
 */
#include "processor/AmpProcessor.h"
#include "processor/edition/LitByGuitar.h"
#include "resources/ParameterIds.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/RepeatingThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

using namespace meridian;
using namespace vesper::test;

namespace
{
constexpr double rate = 48000.0;
// Doesn't divide the 480-sample trace period, so entries straddle blocks: the first one ends 224
// samples into the second block.
constexpr int block = 256;

// Takes the value in the parameter's own units and converts it to the 0 to 1 range that hosts use.
// An unknown id fails the test and leaves this helper before the pointer is used, but the calling
// test carries on.
void setParameter (AmpProcessor& p, const char* id, float realValue)
{
    auto* parameter = p.parameterState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

/** Mono at 48 kHz with the response-less cabinet off, which would fade the output out. */
void prepareMono (AmpProcessor& p)
{
    setParameter (p, ids::cabOn, 0.0f);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout has to be accepted before prepareToPlay, since JUCE doesn't allow bus changes
    // while a processor is prepared.
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.prepareToPlay (rate, block);
}

/** Plays `seconds` of a 220 Hz tone at `level` through processBlock. */
void playTone (AmpProcessor& p, double seconds, float level, double& phase)
{
    juce::AudioBuffer<float> buffer (1, block);
    juce::MidiBuffer midi;
    // Plays whole blocks only, so the length rounds up: 1.0 s is 48000 samples, which takes 188
    // blocks or 48128 samples.
    for (int done = 0; done < static_cast<int> (seconds * rate); done += block)
    {
        // The phase belongs to the caller and runs on across blocks and calls, so the tone has no
        // jumps. One cycle is about 218 samples, shorter than a block, so every block reaches the
        // full level.
        for (int i = 0; i < block; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / rate)
            buffer.setSample (0, i, level * static_cast<float> (std::sin (phase)));
        p.processBlock (buffer, midi);
    }
}

// Play head that always reports a position but fills in a tempo only if given one, which lets a
// test tell a missing tempo from a tempo of 0.
class FixedTempoHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoHead (std::optional<double> tempo) : bpm (tempo) {}
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }

private:
    std::optional<double> bpm;
};
} // namespace

TEST (ProcessorDisplayFeeds, TheDelayTraceShowsTheDelayedToneWhileTheDelayIsOn)
{
    AmpProcessor p (vesperProduct());
    EXPECT_EQ (p.getDelayTrace().periodSamples(), 480);
    prepareMono (p);
    EXPECT_EQ (p.getDelayTrace().periodSamples(), 480);
    // Switched on before any audio has run, so even the oldest entry must carry the on flag.
    setParameter (p, ids::delayOn, 1.0f);
    double phase = 0.0;
    playTone (p, 1.0, 0.5f, phase);

    const auto& trace = p.getDelayTrace();
    const int onEntries = trace.written();
    // 188 blocks give 48128 samples and so 100 full periods; the remaining 128 samples don't make
    // an entry yet.
    EXPECT_EQ (onEntries, 48128 / 480);
    dsp::PeakTrace::Entry e;
    int heard = 0;
    for (int s = trace.oldest(); s < onEntries; ++s)
    {
        ASSERT_TRUE (trace.read (s, e));
        EXPECT_TRUE (e.flag) << s;
        heard += e.values[0] > 0.01f ? 1 : 0;
    }
    // Only half the entries need to be audible, because the trace stays quiet until the first echo
    // arrives.
    EXPECT_GT (heard, onEntries / 2);
    playTone (p, 0.1, 0.0f, phase); // the echoes go on after the tone
    ASSERT_TRUE (trace.read (trace.written() - 1, e));
    EXPECT_GT (e.values[0], 0.01f);

    setParameter (p, ids::delayOn, 0.0f);
    playTone (p, 0.5, 0.0f, phase);
    ASSERT_TRUE (trace.read (trace.written() - 1, e));
    EXPECT_FALSE (e.flag);
    EXPECT_EQ (p.getReverbTrace().written(), trace.written()); // the reverb stage writes its own, on or off
}

TEST (ProcessorDisplayFeeds, TheLevelHistoryHoldsOneEntryOfFiveLanesPerBlock)
{
    AmpProcessor p (vesperProduct());
    prepareMono (p);
    double phase = 0.0;
    playTone (p, 0.2, 0.5f, phase);

    const auto& history = p.getLevelHistory();
    // Rounds up as playTone does: 9600 samples make 37.5 blocks, so 38 entries.
    const int blocks = (static_cast<int> (0.2 * rate) + block - 1) / block;
    EXPECT_EQ (history.written(), blocks);
    dsp::ChainLevelHistory::Entry e;
    ASSERT_TRUE (history.read (history.written() - 1, e));
    EXPECT_NEAR (e.values[dsp::ChainLevelHistory::input], 20.0f * std::log10 (0.5f), 0.1f);
    // The meters still hold the last block's values, as nothing has been processed since, so the
    // newest entry must match them.
    EXPECT_FLOAT_EQ (e.values[dsp::ChainLevelHistory::input], p.meters().inputLevelDb.load());
    EXPECT_FLOAT_EQ (e.values[dsp::ChainLevelHistory::output], p.meters().outputLevelDb.load());
    EXPECT_FLOAT_EQ (e.values[dsp::ChainLevelHistory::amp], p.ampStage().ampLevelDb.load());
    EXPECT_FLOAT_EQ (e.values[dsp::ChainLevelHistory::cabinet], p.cabinetStage().cabLevelDb.load());
    EXPECT_GT (e.values[dsp::ChainLevelHistory::output], -90.0f);
}

TEST (ProcessorDisplayFeeds, TheBeatClockFollowsTheHostTempoOrItsDefault)
{
    struct Case
    {
        const char* name;
        std::optional<double> hostBpm;
        double expectedBpm;
        bool fromHost;
    };
    // A missing tempo and a tempo of 0 must both fall back to 120 and be reported as not coming
    // from the host.
    for (const auto& c : { Case { "host at 128", 128.0, 128.0, true }, Case { "host without tempo", std::nullopt, 120.0, false },
                           Case { "host at 0", 0.0, 120.0, false } })
    {
        AmpProcessor p (vesperProduct());
        FixedTempoHead head (c.hostBpm);
        p.setPlayHead (&head);
        prepareMono (p);
        const auto& beat = p.getBeatClock();
        EXPECT_EQ (beat.periodSamples(), 240) << c.name;
        double phase = 0.0;
        playTone (p, 4.0, 0.1f, phase);

        EXPECT_NEAR (beat.tempo(), c.expectedBpm, 1e-3) << c.name;
        EXPECT_EQ (beat.followsHost(), c.fromHost) << c.name;
        EXPECT_GE (beat.phase(), 0.0f);
        EXPECT_LT (beat.phase(), 1.0f);
        // Samples per beat: 22500 at 128 BPM and 24000 at 120 BPM. The 192000 samples played hold
        // at least 8 beats' worth, so 7 pulses leaves a margin.
        const double beatSamples = 60.0 / c.expectedBpm * rate;
        ASSERT_GE (beat.written(), 7) << c.name;
        dsp::BeatClock::Pulse last, before;
        ASSERT_TRUE (beat.read (beat.written() - 1, last));
        ASSERT_TRUE (beat.read (beat.written() - 2, before));
        EXPECT_NEAR (last.values[dsp::BeatClock::sampleTime] - before.values[dsp::BeatClock::sampleTime], beatSamples, 1.0)
            << c.name;
        EXPECT_NEAR (last.values[dsp::BeatClock::tempoBpm], c.expectedBpm, 1e-3) << c.name;
        EXPECT_EQ (last.flag, c.fromHost) << c.name;
        EXPECT_LE (last.values[dsp::BeatClock::sampleTime], static_cast<double> (beat.samplesElapsed())) << c.name;
        // The head was declared after the processor and is destroyed first, so the processor must
        // let go of it here.
        p.setPlayHead (nullptr);
    }
}

TEST (ProcessorDisplayFeedsConcurrency, ReadersWalkTheFeedsWhileAudioRunsWithoutAllocating)
{
    AmpProcessor p (vesperProduct());
    prepareMono (p);
    setParameter (p, ids::delayOn, 1.0f);

    // Written by the audio thread and read by this one, hence atomic. The buffer, MIDI and phase
    // are touched only by the audio thread while it runs, and are declared outside the inner scope
    // so that they outlive it.
    std::atomic<std::int64_t> heapCalls { 0 };
    std::atomic<int> blocks { 0 };
    juce::AudioBuffer<float> buffer (1, block);
    juce::MidiBuffer midi;
    double phase = 0.0;
    int readCount = 0;
    {
        RepeatingThread audio ([&]
                               {
                                   for (int i = 0; i < block; ++i, phase += 0.03)
                                       buffer.setSample (0, i, 0.4f * static_cast<float> (std::sin (phase)));
                                   // Starts after the buffer is filled, so only processBlock is
                                   // counted.
                                   ScopedAllocationCheck check;
                                   p.processBlock (buffer, midi);
                                   heapCalls.fetch_add (check.allocations() + check.frees());
                                   blocks.fetch_add (1);
                               },
                               std::chrono::microseconds (50));
        std::int32_t nextPeak = 0, nextLevel = 0, nextPulse = 0;
        // 1500 blocks are 384000 samples, or 8 s of audio, enough for many beats at 120 BPM.
        while (blocks.load() < 1500)
        {
            dsp::PeakTrace::Entry peak;
            // Starting at the oldest entry still held skips those overwritten since the last pass.
            // A read may also fail while the writer moves on, so the position advances only on
            // success.
            for (auto s = std::max (nextPeak, p.getDelayTrace().oldest()); s < p.getDelayTrace().written(); ++s)
                if (p.getDelayTrace().read (s, peak))
                {
                    EXPECT_EQ (peak.sequence, s);
                    EXPECT_TRUE (std::isfinite (peak.values[0]) && peak.values[0] >= 0.0f);
                    nextPeak = s + 1;
                    ++readCount;
                }
            dsp::ChainLevelHistory::Entry level;
            for (auto s = std::max (nextLevel, p.getLevelHistory().oldest()); s < p.getLevelHistory().written(); ++s)
                if (p.getLevelHistory().read (s, level))
                {
                    for (float v : level.values)
                        EXPECT_TRUE (v >= -90.0f && v < 40.0f);
                    nextLevel = s + 1;
                }
            dsp::BeatClock::Pulse pulse;
            for (auto s = std::max (nextPulse, p.getBeatClock().oldest()); s < p.getBeatClock().written(); ++s)
                if (p.getBeatClock().read (s, pulse))
                {
                    // No play head is set, so the clock runs at its default tempo.
                    EXPECT_NEAR (pulse.values[dsp::BeatClock::tempoBpm], 120.0, 1e-6);
                    nextPulse = s + 1;
                }
            EXPECT_GE (p.getBeatClock().tempo(), 0.0f);
        }
        // The audio thread must have stopped before the final counts are checked.
        audio.stop();
    }
    EXPECT_EQ (heapCalls.load(), 0);
    EXPECT_GT (readCount, 0);
    EXPECT_GT (p.getBeatClock().written(), 0);
}

namespace
{
/** Sets the product's process-wide lit-by-guitar flag and puts the old value back. */
struct LitFlagScope
{
    // Needs a product that has the flag, since the pointer is dereferenced unchecked. The order of
    // the members matters: the reference is bound first, then the old value is read through it.
    explicit LitFlagScope (bool lit) : flag (*viewLitByGuitar (vesperProduct())), before (flag.load()) { flag = lit; }
    ~LitFlagScope() { flag = before; }
    std::atomic<bool>& flag;
    const bool before;
};

TEST (ProcessorDisplayFeeds, TheGuitarIsHeardOnceAndOnlyWhileTheSkyIsLitByIt)
{
    for (const bool lit : { true, false })
    {
        SCOPED_TRACE (lit ? "lit" : "not lit");
        // Set before the processor is built and restored after it is destroyed, as locals go in
        // reverse order.
        const LitFlagScope scope (lit);
        AmpProcessor p (vesperProduct());
        prepareMono (p);
        EXPECT_EQ (p.takeHeardLevel(), -1.0f); // nothing before the first block
        double phase = 0.0;
        playTone (p, 0.1, 0.5f, phase);
        // Taking a value also clears it, so each is taken once here and the second takes below
        // must return -1, the mark for nothing heard.
        const auto level = p.takeHeardLevel(), brightness = p.takeHeardBrightness();
        if (lit)
        {
            EXPECT_NEAR (level, 0.5f, 0.01f);
            EXPECT_GE (brightness, 0.0f);
        }
        else
        {
            EXPECT_EQ (level, -1.0f);
            EXPECT_EQ (brightness, -1.0f);
        }
        EXPECT_EQ (p.takeHeardLevel(), -1.0f);
        EXPECT_EQ (p.takeHeardBrightness(), -1.0f);
    }
}

TEST (ProcessorDisplayFeeds, TheChainListensFromTheNextBlockOnceTheFlagTurnsOn)
{
    const LitFlagScope scope (false);
    AmpProcessor p (vesperProduct());
    prepareMono (p);
    double phase = 0.0;
    playTone (p, 0.02, 0.25f, phase);
    EXPECT_EQ (p.takeHeardLevel(), -1.0f);
    // The scope is const, but its member is a reference, so the flag can still be changed. The
    // destructor puts back the value from before the scope, not the false set above.
    scope.flag = true;
    playTone (p, 0.02, 0.25f, phase);
    EXPECT_NEAR (p.takeHeardLevel(), 0.25f, 0.01f);
}
} // namespace
