/*
 * Drives complete AmpProcessor instances block by block with synthetic input and checks what comes
 * out: samples, latency, meters, stage timings, parameter snapshots and display logs. Helpers at
 * the top build the guitar and bass products, set parameters and the bus layout, and put a capture
 * model into the processor's rig. The order of calls matters: the layout is set before
 * prepareToPlay, and a capture is loaded after it because the model is prepared for that rate and
 * block size. Tests declared with TEST_P run once for each product kind, while the bass tests at
 * the end build bass products themselves. Where a test relies on a capture fixture to make its
 * point, it skips itself when the file is absent.
 */
#include "processor/AmpProcessor.h"
#include "capture/rig/RigPlayer.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/BufferChecks.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProductWithFileCabinets.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

using namespace meridian;
using vesper::test::allFinite;

namespace
{
using quillmark::nam::NamStage;

// Takes the value in the parameter's own units and converts it to the 0 to 1 range that the host
// notification expects. An unknown id records a fatal failure, but ASSERT_NE returns from this
// helper alone, so the calling test carries on.
void setParameter (AmpProcessor& p, const char* id, float realValue)
{
    auto* parameter = p.parameterState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

// Gives input and output the same channel set. Call it before prepareToPlay, so that the chain is
// prepared for the layout it will run with.
void setLayout (AmpProcessor& p, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (p.setBusesLayout (layout));
}

// Builds the path without looking at the disk; callers test existsAsFile and skip when the fixture
// is not there.
juce::File captureFile (const char* name)
{
    return juce::File (VESPER_SHARED_DIR).getChildFile ("fixtures/capture").getChildFile (name);
}

/** Makes the processor's rig play one capture in slot A, as the captured block will. Call
    after prepareToPlay; the model is prepared for `rate`, `block` and `channels`. */
bool loadCapture (AmpProcessor& p, const juce::File& file, double rate, int block, int channels)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return false;
    const auto* begin = static_cast<const std::byte*> (data.getData());
    // One shared copy of the file's bytes serves both the rig's model list and prepareModel below,
    // so neither depends on the MemoryBlock, which ends with this function.
    auto bytes = std::make_shared<const std::vector<std::byte>> (begin, begin + data.getSize());
    auto& rig = p.getRigPlayer();
    rig.models = { { "capture", bytes } };
    rig.modelRates = { std::numeric_limits<double>::quiet_NaN() };
    rig.captureModel = { 0 };
    rig.selectedCapture[0] = 0;
    rig.rigLoaded = true;
    // Ownership of the new stage moves to the rig; the raw pointer is kept just to fill the stage
    // and put it in its slot.
    auto* stage = rig.adoptStage (std::make_unique<NamStage>());
    // The model is installed before the stage goes to slot 0. A refused model returns false before
    // playRig, so callers have to check the result.
    if (! stage->install (NamStage::prepareModel (bytes, rate, block, 0.0f, channels, NamStage::Warm::full)))
        return false;
    // The number passed here matches the requestedModel entry set next, so slot 0 holds the model
    // that it is asked to play.
    rig.installStage (0, stage, 1);
    rig.requestedModel[0] = 1;
    p.playRig (true);
    // Latency is refreshed once the capture is in place, because tests read getLatencySamples
    // straight after loading.
    p.updateLatency();
    return true;
}

// The phase is the caller's and is advanced for each sample, so successive blocks join without a
// jump. Channels get identical samples. At 1000 Hz and 48 kHz one period takes 48 samples.
void sine (juce::AudioBuffer<float>& b, double& phase, double hz, double rate, float level)
{
    for (int i = 0; i < b.getNumSamples(); ++i, phase += 2.0 * juce::MathConstants<double>::pi * hz / rate)
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.setSample (c, i, level * static_cast<float> (std::sin (phase)));
}

/** A bass product of the product table, with the hooks a bass edition has: no editor, no
    channels, no extra parameters. */
const Product& bassProduct()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid for processors constructed from it.
    static const Product bass = []
    {
        Product p;
        p.key = "BassAmp";
        p.kind = EditionKind::bass;
        p.hasTuner = true;
        p.tunerLowestHz = 25.0;
        p.version = "1.0.0";
        return p;
    }();
    return bass;
}

// The parameter of the TEST_P suites: it selects the product, and with it the parameter layout a
// test may use.
enum class Kind
{
    guitar,
    bass
};

const Product& productOf (Kind kind) { return kind == Kind::bass ? bassProduct() : vesperProduct(); }

// GoogleTest appends this text to the test name, so it has to be unique per value and made of
// letters, digits or underscores.
std::string kindName (const testing::TestParamInfo<Kind>& info) { return info.param == Kind::bass ? "Bass" : "Guitar"; }

/** A mono processor at 48 kHz with its response-less cabinet off. */
struct MonoRig
{
    // Layout and cabinet switch are set before prepareToPlay. Anything that needs a prepared
    // processor, such as loadCapture, can follow as soon as the constructor returns.
    explicit MonoRig (int block = 64, double rate = 48000.0, Kind kind = Kind::guitar) : p (productOf (kind))
    {
        setLayout (p, juce::AudioChannelSet::mono());
        setParameter (p, ids::cabOn, 0.0f);
        p.prepareToPlay (rate, block);
    }
    AmpProcessor p;
    // Stays empty; processBlock takes a MIDI buffer by reference, so one is kept beside the
    // processor.
    juce::MidiBuffer midi;
};

/** The bass pedals sounding: compressor, octave, envelope filter and chorus present, on and up. */
void soundBassPedals (AmpProcessor& p, float amount = 0.5f)
{
    // Delay and reverb are made present here but not switched on, so a test that wants them sets
    // their on parameters too. Use this with a bass product: the guitar layout lacks pedal ids
    // such as comp and chorus, and setParameter would fail on them.
    for (const char* id : { ids::compPresent, ids::compOn, ids::octavePresent, ids::octaveOn, ids::filterPresent,
                            ids::filterOn, ids::chorusPresent, ids::chorusOn, ids::delayPresent, ids::reverbPresent })
        setParameter (p, id, 1.0f);
    for (const char* id : { ids::comp, ids::octave, ids::filter, ids::chorus })
        setParameter (p, id, amount);
}
} // namespace

// Carries no state of its own; it exists to hand the Kind to the TEST_P bodies through GetParam.
class ProcessorChainKinds : public testing::TestWithParam<Kind>
{
};

INSTANTIATE_TEST_SUITE_P (BothKinds, ProcessorChainKinds, testing::Values (Kind::guitar, Kind::bass), kindName);

// Runs 200 blocks with the stages switched on, then compares the recorded slot order with a list
// written out for each kind. The load figures must agree with that list: positive for slots that
// ran, and zero for the optional ones that did not.
TEST_P (ProcessorChainKinds, RunsTheStagesInOrderAndTimesEachForTheLoadReport)
{
    const bool bass = GetParam() == Kind::bass;
    MonoRig rig (64, 48000.0, GetParam());
    auto& p = rig.p;
    if (bass)
        soundBassPedals (p);
    setParameter (p, ids::gateOn, 1.0f);
    setParameter (p, ids::delayOn, 1.0f);
    setParameter (p, ids::reverbOn, 1.0f);
    setParameter (p, ids::cabOn, 1.0f);
    juce::AudioBuffer<float> buffer (1, 64);
    double phase = 0.0;
    for (int block = 0; block < 200; ++block)
    {
        sine (buffer, phase, 220.0, 48000.0, 0.3f);
        // The macro fails the test if the call allocates memory, which an audio callback must not
        // do because an allocation can block.
        EXPECT_NO_ALLOCATION (p.processBlock (buffer, rig.midi));
    }

    // Input routing and trim, tuner, cut and gate, amp (captures, EQ), effects before the
    // cabinet, cabinet, limiter, output.
    using namespace dsp;
    // The kinds share eight slots in the same relative order. Bass adds compressor, octave and
    // envelope filter between gate and captures, and the chorus between amp EQ and delay. The
    // output slot is not in this list; its load is checked separately below.
    const std::vector<int> expected = bass ? std::vector<int> { slotTuner, slotGate, slotCompressor, slotOctave, slotEnvelope,
                                                                slotCaptures, slotAmpEq, slotChorus, slotDelay, slotReverb,
                                                                slotCabinet, slotLimiter }
                                           : std::vector<int> { slotTuner, slotGate, slotCaptures, slotAmpEq, slotDelay,
                                                                slotReverb, slotCabinet, slotLimiter };
    const auto& timing = p.chainTiming();
    std::vector<int> ran;
    // After 200 blocks the list must still equal a single pass through the chain, so entries may
    // not pile up from block to block.
    for (int k = 0; k < timing.ranSlots(); ++k)
        ran.push_back (timing.ranSlot (k));
    EXPECT_EQ (ran, expected);

    const auto& load = p.loadFigures();
    for (int slot : expected)
        EXPECT_GT (load.stageLoadAverage[static_cast<std::size_t> (slot)].load(), 0.0f) << slot;
    EXPECT_GT (load.stageLoadAverage[slotTotal].load(), 0.0f);
    EXPECT_GT (load.stageLoadAverage[slotOutput].load(), 0.0f);
    // On the guitar this covers the bass pedals' slots. Their peak has to be exactly 0, since a
    // single timed run would leave a positive peak behind.
    for (int slot = slotCompressor; slot < slotOutput; ++slot)
    {
        if (std::find (expected.begin(), expected.end(), slot) == expected.end())
        {
            EXPECT_EQ (load.stageLoadPeak[static_cast<std::size_t> (slot)].load(), 0.0f) << slot; // not run here
        }
    }
    // The sum starts at slot 1 and is compared with the total's own average. The 5 % margin means
    // that a total of 0.100 allows parts adding up to 0.105.
    float parts = 0.0f;
    for (int slot = 1; slot < timingSlotCount; ++slot)
        parts += load.stageLoadAverage[static_cast<std::size_t> (slot)].load();
    EXPECT_LE (parts, load.stageLoadAverage[slotTotal].load() * 1.05f);
    EXPECT_GT (load.blockLoad.load(), 0.0f);

    if (bass)
    {
        // No response here: the bass cabinet convolves silence and only its mix's share of
        // the input (30 % at the default cab_mix) comes out.
        EXPECT_GT (buffer.getMagnitude (0, 64), 0.0f);
        return;
    }
    // The cabinet has no response on this machine: its output fades to silence.
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (p.meters().outputLevelDb.load(), -90.0f);
}

// A loud block goes first so that the meters hold something other than silence. The block with no
// channels still has 64 samples, and it must bring the meters down to -90 dB rather than leave the
// old readings standing.
TEST (ProcessorChain, ABufferWithoutChannelsStillRunsAndMetersSilence)
{
    MonoRig rig (64);
    juce::AudioBuffer<float> loud (1, 64);
    double phase = 0.0;
    sine (loud, phase, 440.0, 48000.0, 0.5f);
    rig.p.processBlock (loud, rig.midi);
    juce::AudioBuffer<float> none (0, 64);
    EXPECT_NO_ALLOCATION (rig.p.processBlock (none, rig.midi));
    EXPECT_EQ (rig.p.meters().inputLevelDb.load(), -90.0f);
    EXPECT_EQ (rig.p.meters().outputLevelDb.load(), -90.0f);
    EXPECT_EQ (rig.p.ampStage().ampLevelDb.load(), -90.0f);
}

// Two identical processors get the same input except for one NaN. If the NaN stayed in the
// capture's internal state, the outputs would still differ long after that block.
TEST (ProcessorChain, ANonFiniteInputDoesNotPoisonTheCapture)
{
    if (! captureFile ("wavenet.nam").existsAsFile())
        GTEST_SKIP() << "no capture fixture";
    MonoRig hit (64), clean (64);
    for (auto* rig : { &hit, &clean })
        ASSERT_TRUE (loadCapture (rig->p, captureFile ("wavenet.nam"), 48000.0, 64, 1));
    juce::AudioBuffer<float> a (1, 64), b (1, 64);
    for (int block = 0; block < 300; ++block)
    {
        a.clear(), b.clear();
        // The bad sample falls in block 100, after a warm-up on silence, and leaves 199 clean
        // blocks for the state to recover before the comparison.
        if (block == 100)
            a.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
        hit.p.processBlock (a, hit.midi);
        clean.p.processBlock (b, clean.midi);
    }
    // Each buffer needs its own phase variable, because sine advances the one it is given; sharing
    // one would feed the processors different signals.
    double phase = 0.0, same = 0.0;
    float worst = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        sine (a, phase, 220.0, 48000.0, 0.3f);
        sine (b, same, 220.0, 48000.0, 0.3f);
        hit.p.processBlock (a, hit.midi);
        clean.p.processBlock (b, clean.midi);
        for (int i = 0; i < 64; ++i)
            worst = std::max (worst, std::abs (a.getSample (0, i) - b.getSample (0, i)));
    }
    // Shows that the capture really sounds, since two silent outputs would pass the comparison
    // below without proving anything.
    EXPECT_GT (b.getMagnitude (0, 64), 0.01f);
    EXPECT_LT (worst, 1e-5f);
}

TEST (ProcessorChain, TheAmpBoostGlidesToItsLevelOnlyWhileTheAmpIsOn)
{
    // 240 samples are 5 ms at 48 kHz, so the 15 ms glide lasts exactly three blocks.
    MonoRig rig (240);
    auto& p = rig.p;
    // Without the limiter the measured peak depends on the boost and not on gain reduction.
    setParameter (p, ids::limiterOn, 0.0f);
    setParameter (p, ids::outBoost, 6.0f);
    juce::AudioBuffer<float> buffer (1, 240);
    double phase = 0.0;
    // Runs the given number of blocks and returns the peak of the last one. A block holds five
    // whole periods of the 1 kHz sine, so the peak does not depend on where the block starts.
    auto level = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            sine (buffer, phase, 1000.0, 48000.0, 0.25f);
            p.processBlock (buffer, rig.midi);
        }
        return buffer.getMagnitude (0, 0, 240);
    };
    const float plain = level (40);
    setParameter (p, ids::preampBoost, 1.0f);
    EXPECT_LT (level (1), plain * 1.9f); // the 15 ms glide has only begun
    // The measured block is the fifth since the boost was switched on, two blocks after the
    // glide's end. The expected ratio is 10^(6/20), about 1.995, which is also why the 1.9 limit
    // above tells a started glide from a finished one.
    EXPECT_NEAR (level (4) / plain, std::pow (10.0f, 6.0f / 20.0f), 0.01f);
    // The boost parameter stays on here, so the return to the plain level must come from the amp
    // switch alone.
    setParameter (p, ids::preampOn, 0.0f);
    EXPECT_NEAR (level (10) / plain, 1.0f, 0.02f); // unboosted, and without the amp EQ
}

TEST (ProcessorChain, PublishesMetersOfEachStage)
{
    MonoRig rig (256);
    auto& p = rig.p;
    juce::AudioBuffer<float> buffer (1, 256);
    double phase = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        sine (buffer, phase, 440.0, 48000.0, 2.0f); // +6 dBFS into the limiter
        p.processBlock (buffer, rig.midi);
    }
    const auto& m = p.meters();
    // A peak of 2.0 is 20 * log10(2) = 6.02 dB. Being above full scale, it must also set the input
    // clip flag.
    EXPECT_NEAR (m.inputLevelDb.load(), 6.02f, 0.1f);
    EXPECT_TRUE (m.inputClip.load());
    EXPECT_NEAR (p.ampStage().ampLevelDb.load(), 6.0f, 0.3f); // no capture: the amp passes, the EQ is flat
    // Bringing about 6 dB down to -0.3 dB takes some 6.3 dB of reduction, so the -5 dB limit
    // leaves room for the meter's own movement.
    EXPECT_LT (m.limiterReductionDb.load(), -5.0f);
    EXPECT_TRUE (m.limiterActive.load());
    EXPECT_LE (m.outputLevelDb.load(), -0.3f + 0.01f);
    EXPECT_FALSE (m.outputClip.load());
    EXPECT_EQ (m.gateLevelDb.load(), 0.0f); // gate off: unity

    // With the limiter off its meters must go back to rest, not keep the last reduction they
    // showed.
    setParameter (p, ids::limiterOn, 0.0f);
    for (int block = 0; block < 10; ++block)
    {
        sine (buffer, phase, 440.0, 48000.0, 0.5f);
        p.processBlock (buffer, rig.midi);
    }
    EXPECT_EQ (m.limiterReductionDb.load(), 0.0f);
    EXPECT_FALSE (m.limiterActive.load());
}

// Measures the largest step between neighbouring samples in steady state, then again while one
// switch is turned over and back. A hard switch would show up as a step far larger than the sine's
// own slope.
TEST (ProcessorChain, EveryStageSwitchesWithAFifteenMillisecondFadeAndNoClick)
{
    if (! captureFile ("linear_fir.nam").existsAsFile())
        GTEST_SKIP() << "no capture fixture";
    struct Case
    {
        // The host's bypass parameter is reached through getBypassParameter, so the flag tells
        // that row from those looked up by id.
        const char* id;
        bool bypass;
    };
    const Case cases[] { { ids::preampOn, false }, { ids::limiterOn, false }, { ids::gateOn, false }, { ids::delayOn, false },
                         { ids::reverbOn, false }, { ids::tunerMute, false }, { ids::bypass, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // A fresh processor for each case keeps one switch's fades and tails out of the next
        // measurement.
        MonoRig rig (64);
        auto& p = rig.p;
        ASSERT_TRUE (loadCapture (p, captureFile ("linear_fir.nam"), 48000.0, 64, 1));
        // A 0.25 sine peaks near -12 dB, far above this threshold, so the gate should not close
        // and add level changes of its own.
        setParameter (p, ids::gateThreshold, -80.0f);
        juce::AudioBuffer<float> buffer (1, 64);
        double phase = 0.0;
        float previous = 0.0f, largestStep = 0.0f;
        // The last sample is carried from block to block, so steps across block boundaries count
        // too. When not watching, it is still updated, which makes the first watched step a real
        // one.
        auto run = [&] (int blocks, bool watch)
        {
            for (int b = 0; b < blocks; ++b)
            {
                sine (buffer, phase, 110.0, 48000.0, 0.25f);
                p.processBlock (buffer, rig.midi);
                for (int i = 0; watch && i < 64; ++i)
                {
                    largestStep = std::max (largestStep, std::abs (buffer.getSample (0, i) - previous));
                    previous = buffer.getSample (0, i);
                }
                if (! watch)
                    previous = buffer.getSample (0, 63);
            }
        };
        run (400, false);
        largestStep = 0.0f;
        // 50 blocks are 3200 samples, more than seven periods of 110 Hz, so the steepest part of
        // the wave is certain to be seen.
        run (50, true);
        const float steady = largestStep;

        auto* parameter = c.bypass ? p.getBypassParameter() : p.parameterState().getParameter (c.id);
        const float was = parameter->getValue();
        // Turns the switch to the opposite of its present state, so both stages that start on and
        // stages that start off are tested in both directions.
        parameter->setValueNotifyingHost (was > 0.5f ? 0.0f : 1.0f);
        run (12, true); // 768 samples: the 720-sample fade is done
        parameter->setValueNotifyingHost (was);
        run (12, true);
        // A 110 Hz sine of 0.25 moves at most about 0.0036 per sample. At unit gain the limit is
        // then about 0.015, while an abrupt switch at the crest would jump by 0.25.
        EXPECT_LT (largestStep, steady * 1.5f + 0.01f) << "steady step " << steady;
        EXPECT_TRUE (allFinite (buffer));
    }
}

// Sends one impulse through different stage combinations and compares its arrival with the
// reported latency. With the amp off the impulse itself is located; with it on, the output is
// correlated with the capture-only response at the same rate.
TEST_P (ProcessorChainKinds, AnImpulseArrivesAtTheReportedLatencyWhateverStagesAreOn)
{
    if (! captureFile ("linear_fir.nam").existsAsFile())
        GTEST_SKIP() << "no capture fixture";
    const bool bass = GetParam() == Kind::bass;
    struct Case
    {
        bool amp, delay, reverb, limiter, pedals; // pedals: the bass compressor and chorus
    };
    // The first row of each rate is the reference: the capture alone.
    const Case cases[] { { true, false, false, false, false }, { true, false, false, true, false },
                         { false, false, false, false, false }, { false, false, false, true, false },
                         { true, true, true, true, false },     { false, true, true, true, false },
                         { true, true, false, false, false },   { false, false, true, false, false },
                         { true, false, true, true, false },    { false, true, false, true, false },
                         { true, false, false, true, true },    { false, false, false, true, true },
                         { true, true, true, true, true } };
    // Builds a new processor for each case and returns 1024 output samples, counted from the start
    // of the block that holds the impulse. The latency comes back through the reference parameter.
    auto respond = [bass, kind = GetParam()] (const Case& c, double rate, int& latency)
    {
        MonoRig rig (128, rate, kind);
        auto& p = rig.p;
        // ASSERT macros return nothing and so cannot be used in a lambda that returns a vector;
        // EXPECT records the failure and goes on.
        EXPECT_TRUE (loadCapture (p, captureFile ("linear_fir.nam"), rate, 128, 1));
        setParameter (p, ids::preampOn, c.amp ? 1.0f : 0.0f);
        setParameter (p, ids::delayOn, c.delay ? 1.0f : 0.0f);
        setParameter (p, ids::reverbOn, c.reverb ? 1.0f : 0.0f);
        setParameter (p, ids::limiterOn, c.limiter ? 1.0f : 0.0f);
        if (bass)
        {
            // A bass stage sounds only when it is both present and on, so the two parameters are
            // set together.
            setParameter (p, ids::delayPresent, c.delay ? 1.0f : 0.0f);
            setParameter (p, ids::reverbPresent, c.reverb ? 1.0f : 0.0f);
            for (const char* id : { ids::compPresent, ids::compOn, ids::chorusPresent, ids::chorusOn })
                setParameter (p, id, c.pedals ? 1.0f : 0.0f);
            setParameter (p, ids::comp, 0.5f);
            setParameter (p, ids::chorus, 0.5f);
        }
        juce::AudioBuffer<float> buffer (1, 128);
        for (int block = 0; block < 400; ++block) // past the capture's warm-up and every fade
        {
            buffer.clear();
            p.processBlock (buffer, rig.midi);
        }
        latency = p.getLatencySamples();
        if (rate != 48000.0)
        {
            EXPECT_GT (p.ampStage().captureLatency(), 0); // the capture runs at 48 kHz, resampled
        }
        // Taken from the last sample of settled silence and subtracted below, because a constant
        // offset would distort both the peak search and the correlation.
        const float baseline = buffer.getSample (0, 127); // the capture's bias
        std::vector<float> out;
        for (int block = 0; block < 8; ++block)
        {
            buffer.clear();
            // The impulse sits at sample 10 of the first block, hence the 10 in the expected
            // position further down.
            if (block == 0)
                buffer.setSample (0, 10, 0.5f);
            p.processBlock (buffer, rig.midi);
            for (int i = 0; i < 128; ++i)
                out.push_back (buffer.getSample (0, i) - baseline);
        }
        return out;
    };
    // Searches the first 700 samples and keeps the earliest of equal peaks, because the comparison
    // is strict.
    auto loudest = [] (const std::vector<float>& x)
    {
        int at = 0;
        for (int i = 0; i < 700; ++i)
            if (std::abs (x[static_cast<std::size_t> (i)]) > std::abs (x[static_cast<std::size_t> (at)]))
                at = i;
        return at;
    };
    for (double rate : { 44100.0, 48000.0 })
    {
        int referenceLatency = 0;
        // Taken anew for each rate: at 44.1 kHz the capture is resampled, which changes both its
        // response and its latency.
        const auto reference = respond (cases[0], rate, referenceLatency);
        for (const auto& c : cases)
        {
            if (c.pedals && ! bass)
                continue;
            SCOPED_TRACE (testing::Message() << rate << " Hz amp " << c.amp << " delay " << c.delay << " reverb "
                                             << c.reverb << " limiter " << c.limiter << " pedals " << c.pedals);
            int latency = 0;
            const auto out = respond (c, rate, latency);
            if (! c.amp)
            {
                // With a reported latency of 64, for example, the loudest sample has to be number
                // 74.
                EXPECT_EQ (loudest (out), 10 + latency); // the impulse itself
                continue;
            }
            // The capture's response, moved by exactly the latency difference.
            int bestLag = 0;
            double best = -1.0;
            // Tries 16 samples to either side of the predicted shift. If the reference latency is
            // 20 and this case's is 80, lag 0 pairs reference sample 30 with output sample 90.
            // Another winning lag means the reported latency is off by that many samples. Latency
            // differences up to 608 keep the index inside the 1024 output samples.
            for (int lag = -16; lag <= 16; ++lag)
            {
                const int shift = latency - referenceLatency + lag;
                double sum = 0.0;
                for (int i = 0; i < 400; ++i)
                    if (i + shift >= 0)
                        sum += static_cast<double> (reference[static_cast<std::size_t> (i)]) * out[static_cast<std::size_t> (i + shift)];
                if (sum > best)
                    best = sum, bestLag = lag;
            }
            EXPECT_EQ (bestLag, 0);
        }
    }
}

// Feeds the same three-second signal to two processors, one in blocks of changing size and one in
// blocks of 64, and compares the results sample by sample.
TEST_P (ProcessorChainKinds, HostBlocksOfAnySizeGiveTheSameOutputAsFixedBlocks)
{
    if (! captureFile ("wavenet.nam").existsAsFile())
        GTEST_SKIP() << "no capture fixture";
    AmpProcessor varied (productOf (GetParam())), fixed (productOf (GetParam()));
    for (auto* p : { &varied, &fixed })
    {
        if (GetParam() == Kind::bass)
            soundBassPedals (*p, 0.4f);
        setParameter (*p, ids::cabOn, 0.0f);
        setParameter (*p, ids::gateOn, 1.0f);
        setParameter (*p, ids::delayOn, 1.0f);
        setParameter (*p, ids::delayMix, 40.0f);
        setParameter (*p, ids::reverbOn, 1.0f);
        setParameter (*p, ids::reverbMix, 40.0f);
    }
    varied.prepareToPlay (48000.0, 4096);
    fixed.prepareToPlay (48000.0, 64);
    // Each capture is prepared for its own processor's maximum block, so the two copies must agree
    // in sound although their block limits differ.
    ASSERT_TRUE (loadCapture (varied, captureFile ("wavenet.nam"), 48000.0, 4096, 2));
    ASSERT_TRUE (loadCapture (fixed, captureFile ("wavenet.nam"), 48000.0, 64, 2));
    // The comparison uses the same index in both outputs, so it has a meaning only when the
    // latencies are equal.
    ASSERT_EQ (varied.getLatencySamples(), fixed.getLatencySamples());

    const int total = 48000 * 3;
    const int quiet = 24000; // the captures warm up and fade in, each at its own block pace
    juce::AudioBuffer<float> input (2, total);
    // A fixed seed repeats the same noise and block sizes on each run, so a failure can be
    // reproduced.
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-0.02f, 0.02f);
    double phase = 0.0;
    input.clear();
    for (int i = quiet; i < total; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 196.0 / 48000.0)
    {
        // Restarts at 1 every 24000 samples and falls to exp(-4), about 0.018, before the next
        // attack, so loud and quiet passages both pass through the gate.
        const float env = std::exp (-static_cast<float> (i % 24000) / 6000.0f);
        input.setSample (0, i, env * 0.4f * static_cast<float> (std::sin (phase)) + noise (rng));
        // The right channel has another pitch and level, so swapped or merged channels would not
        // go unnoticed.
        input.setSample (1, i, env * 0.3f * static_cast<float> (std::sin (1.5 * phase)) + noise (rng));
    }
    juce::AudioBuffer<float> a (input), b (input);
    juce::MidiBuffer midi;
    std::uniform_int_distribution<int> size (1, 4096);
    for (int start = 0; start < total;)
    {
        // Start 0 picks a block of one sample and start 1 the full 4096; from there on the sizes
        // are random. The outer minimum keeps the last block inside the signal.
        const int n = std::min (total - start, start < 4096 ? std::array<int, 3> { 1, 4096, 7 }[static_cast<std::size_t> (start % 3)] : size (rng));
        // The view refers to the samples of the long buffer, so processing happens in place and
        // the result stays there for the comparison.
        juce::AudioBuffer<float> view (a.getArrayOfWritePointers(), 2, start, n);
        varied.processBlock (view, midi);
        start += n;
    }
    for (int start = 0; start < total; start += 64)
    {
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, std::min (64, total - start));
        fixed.processBlock (view, midi);
    }
    float worst = 0.0f, level = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = quiet; i < total; ++i)
        {
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
            level = std::max (level, std::abs (b.getSample (c, i)));
        }
    EXPECT_GT (level, 0.01f);
    // The tolerance is absolute up to a level of 1 and grows with the signal above it: a level of
    // 2 allows a difference of 2e-4.
    EXPECT_LT (worst, 1e-4f * std::max (1.0f, level));
}

TEST (ProcessorChain, BypassGivesTheInputDelayedByTheLatencyAndTunerMuteSilencesOnlyWithTheTuner)
{
    if (! captureFile ("linear_fir.nam").existsAsFile())
        GTEST_SKIP() << "no capture fixture";
    // 44.1 kHz makes the capture run resampled, which gives the chain a latency above zero for the
    // bypass to reproduce.
    MonoRig rig (100, 44100.0);
    auto& p = rig.p;
    ASSERT_TRUE (loadCapture (p, captureFile ("linear_fir.nam"), 44100.0, 100, 1));
    *dynamic_cast<juce::AudioParameterBool*> (p.getBypassParameter()) = true;
    const int latency = p.getLatencySamples();
    ASSERT_GT (p.ampStage().captureLatency(), 0);
    std::vector<float> sent, heard;
    juce::AudioBuffer<float> buffer (1, 100);
    double phase = 0.0;
    for (int block = 0; block < 100; ++block)
    {
        sine (buffer, phase, 330.0, 44100.0, 0.4f);
        // The input has to be stored before the call, because processBlock overwrites the buffer
        // with its output.
        sent.insert (sent.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 100);
        p.processBlock (buffer, rig.midi);
        heard.insert (heard.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 100);
    }
    float worst = 0.0f;
    // The 15 ms switch takes about 662 samples at this rate. Starting at 1000 leaves that out and
    // also keeps the index below from going under zero for latencies up to 1000.
    for (std::size_t i = 1000; i < heard.size(); ++i) // past the 15 ms switch
        worst = std::max (worst, std::abs (heard[i] - sent[i - static_cast<std::size_t> (latency)]));
    // Exact equality is meant: bypass may delay the samples but not alter a single one.
    EXPECT_EQ (worst, 0.0f);

    *dynamic_cast<juce::AudioParameterBool*> (p.getBypassParameter()) = false;
    setParameter (p, ids::tunerMute, 1.0f);
    for (int block = 0; block < 20; ++block)
    {
        sine (buffer, phase, 330.0, 44100.0, 0.4f);
        p.processBlock (buffer, rig.midi);
    }
    EXPECT_EQ (buffer.getMagnitude (0, 100), 0.0f);
    // The mute parameter is still on. Turning the tuner off must be enough to bring the sound
    // back, within 2000 samples or about 45 ms.
    setParameter (p, ids::tunerOn, 0.0f);
    for (int block = 0; block < 20; ++block)
    {
        sine (buffer, phase, 330.0, 44100.0, 0.4f);
        p.processBlock (buffer, rig.midi);
    }
    EXPECT_GT (buffer.getMagnitude (0, 100), 0.05f);
}

// One processor goes through six pairings of rate and block size, with random call lengths, levels
// and parameters. Output must stay finite and processBlock must not allocate.
TEST_P (ProcessorChainKinds, SurvivesATortureOfSizesRatesPreparesAndParameters)
{
    const auto capture = captureFile ("wavenet.nam");
    // The same instance serves all six cycles, so each new prepare has to cope with the state left
    // by the one before.
    AmpProcessor p (productOf (GetParam()));
    std::mt19937 rng (2027);
    std::uniform_int_distribution<int> size (1, 4096);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const double rates[] { 44100.0, 48000.0, 96000.0, 22050.0, 192000.0, 88200.0 };
    auto& parameters = p.getParameters();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 4096);
    for (int cycle = 0; cycle < 6; ++cycle)
    {
        const double rate = rates[cycle];
        // Pairs with the rate of the same cycle, for example 48 kHz with a block of 1. The calls
        // below still use up to 4096 samples, so many are far longer than the prepared block.
        const int block = std::array<int, 6> { 64, 1, 512, 4096, 128, 37 }[static_cast<std::size_t> (cycle)];
        SCOPED_TRACE (testing::Message() << rate << " Hz, block " << block);
        p.releaseResources();
        // The previous cycle left parameters at random values, so the main stages are switched on
        // again before the next prepare.
        for (const char* id : { ids::gateOn, ids::delayOn, ids::reverbOn, ids::cabOn, ids::limiterOn, ids::preampOn, ids::tunerOn })
            setParameter (p, id, 1.0f);
        if (GetParam() == Kind::bass)
            soundBassPedals (p);
        p.prepareToPlay (rate, block);
        if (capture.existsAsFile())
        {
            ASSERT_TRUE (loadCapture (p, capture, rate, block, 2));
        }
        for (int call = 0; call < 60; ++call)
        {
            const int n = size (rng);
            buffer.setSize (2, n, false, false, true);
            // Samples normally lie within 0.25 of zero; on every seventh call, starting with call
            // 0, they reach up to 4, well above full scale.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, (unit (rng) - 0.5f) * (call % 7 == 0 ? 8.0f : 0.5f));
            // Hits calls 3, 14, 25, 36, 47 and 58, with one bad sample in the middle of the left
            // channel.
            if (call % 11 == 3)
                buffer.setSample (0, n / 2, std::numeric_limits<float>::quiet_NaN());
            // Every block moves some parameter, as automation would.
            for (int k = 0; k < 4; ++k)
            {
                auto* parameter = parameters[static_cast<int> (rng() % static_cast<unsigned> (parameters.size()))];
                // Bypass is left alone, because once it was on the chain's output would no longer
                // be what is tested.
                if (parameter != p.getBypassParameter())
                    parameter->setValue (unit (rng));
            }
            // A bass chain also meets hosts with fewer channels than it runs, or none.
            const int channels = GetParam() == Kind::bass && call % 5 >= 3 ? call % 5 - 3 : 2;
            // On bass, calls 3 and 4 of each group of five get zero and one channel; the others,
            // and the guitar throughout, get two.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, n);
            EXPECT_NO_ALLOCATION (p.processBlock (view, midi));
            ASSERT_TRUE (allFinite (view)) << "call " << call;
            // Happens on calls 19, 39 and 59, outside the allocation check, so applySettings is
            // free to allocate.
            if (call % 20 == 19)
                p.applySettings(); // the timer's work, between blocks
        }
    }
}

TEST (ProcessorChain, TheStageTableNamesTheTimingSlotsTheChainFills)
{
    for (int row = 0; row < stageCount; ++row)
    {
        const auto& r = stageTable[static_cast<std::size_t> (row)];
        // Slot 0 is refused, and 16 is accepted even if it lies outside the range of slots the
        // chain uses.
        EXPECT_TRUE (r.timingSlot == 16 || (r.timingSlot > 0 && r.timingSlot < dsp::timingSlotCount)) << r.label;
    }
    EXPECT_EQ (stageTable[stageAmp].timingSlot, dsp::slotCaptures);
    EXPECT_EQ (stageTable[stageAmp].secondSlot, dsp::slotAmpEq);
    EXPECT_EQ (stageTable[stageCabinet].timingSlot, dsp::slotCabinet);
    EXPECT_EQ (stageTable[stageLimiter].timingSlot, dsp::slotLimiter);
    EXPECT_EQ (stageTable[stageOutput].timingSlot, dsp::slotOutput);
    EXPECT_STREQ (stageTotalLabel, "TOTAL");
}

// Compares the snapshot of a first call with a default-constructed one, then moves some controls
// and expects the very next call to show them.
TEST (ProcessorBassChain, TakesItsSnapshotFromTheBassLayoutEveryCall)
{
    MonoRig rig (64, 48000.0, Kind::bass);
    auto& p = rig.p;
    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    p.processBlock (buffer, rig.midi);
    // The layout's defaults are the snapshot's own; the pedals that are absent are off.
    const dsp::ParameterSnapshot defaults;
    const auto& s = p.lastSnapshot();
    // A pedal's flag in the snapshot combines its on switch with its present switch, which is why
    // three flags are false and the other three true at the defaults.
    EXPECT_FALSE (s.compOn); // comp_present starts off
    EXPECT_FALSE (s.octaveOn);
    EXPECT_FALSE (s.reverbOn);
    EXPECT_TRUE (s.filterOn);
    EXPECT_TRUE (s.chorusOn);
    EXPECT_TRUE (s.delayOn);
    EXPECT_EQ (s.comp, 0.5f);
    EXPECT_EQ (s.compThreshold, defaults.compThreshold);
    EXPECT_EQ (s.compRatio, defaults.compRatio);
    EXPECT_EQ (s.compAttack, defaults.compAttack);
    EXPECT_EQ (s.compCharacter, defaults.compCharacter);
    EXPECT_EQ (s.octaveToneHz, defaults.octaveToneHz);
    EXPECT_EQ (s.filterResonance, defaults.filterResonance);
    EXPECT_EQ (s.filterRange, defaults.filterRange);
    EXPECT_EQ (s.filterKeepHz, defaults.filterKeepHz);
    EXPECT_EQ (s.filterReleaseMs, defaults.filterReleaseMs);
    EXPECT_NEAR (s.chorusRateHz, defaults.chorusRateHz, 1e-6f);
    EXPECT_EQ (s.chorusCrossoverHz, defaults.chorusCrossoverHz);
    EXPECT_EQ (s.cabMix, defaults.cabMix);
    EXPECT_EQ (s.bassHpfHz4, defaults.bassHpfHz4);
    EXPECT_EQ (s.bassHpfHz5, defaults.bassHpfHz5);
    EXPECT_EQ (s.bassLpfHzFingers, defaults.bassLpfHzFingers);
    EXPECT_EQ (s.bassLpfHzSlap, defaults.bassLpfHzSlap);

    // A moved control is in the next call's snapshot; a pedal that is not present is off.
    setParameter (p, ids::filterMode, 1.0f);
    setParameter (p, ids::gatePos, 0.0f);
    setParameter (p, ids::bassHpf, 1.0f);
    // The compressor is switched on while still not present, and the filter is made absent while
    // still on. Both must come out as off.
    setParameter (p, ids::compOn, 1.0f);
    setParameter (p, ids::filterPresent, 0.0f);
    p.processBlock (buffer, rig.midi);
    EXPECT_EQ (p.lastSnapshot().filterMode, 1);
    EXPECT_TRUE (p.lastSnapshot().gateMuteAtStart);
    EXPECT_EQ (p.lastSnapshot().bassHpf, 1);
    EXPECT_FALSE (p.lastSnapshot().compOn);
    EXPECT_FALSE (p.lastSnapshot().filterOn);

    // The guitar edition has none of these parameters.
    AmpProcessor guitar (vesperProduct());
    // A null parameter is the expected result here, which is why the lookup is made directly and
    // not through setParameter.
    for (const char* id : { ids::comp, ids::filter, ids::chorus, ids::octave, ids::bassHpfOn, ids::cabMix })
        EXPECT_EQ (guitar.parameterState().getParameter (id), nullptr) << id;
}

TEST (ProcessorBassChain, TheEnvelopeFilterAndTheChorusShapeTheSound)
{
    // Stereo bass, a plucked line: each pedal alone changes the output; the chorus needs the
    // second channel the widening gives it.
    const auto signal = vesper::test::pluckedSignal (48000);
    // Renders the line through a new processor, so no filter or chorus state passes between
    // renders. A null pedal gives the reference.
    auto render = [&] (const char* pedal, float amount)
    {
        AmpProcessor p (bassProduct());
        setLayout (p, juce::AudioChannelSet::stereo());
        setParameter (p, ids::cabOn, 0.0f);
        setParameter (p, ids::delayOn, 0.0f);
        // Filter and chorus are present and on in the bass layout's defaults, so setting the
        // amount is enough to hear them.
        if (pedal != nullptr)
            setParameter (p, pedal, amount);
        p.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        std::vector<float> left, right;
        // Takes whole blocks only; a remainder shorter than 64 samples is dropped.
        for (std::size_t start = 0; start + 64 <= signal.size(); start += 64)
        {
            buffer.copyFrom (0, 0, signal.data() + start, 64);
            buffer.copyFrom (1, 0, signal.data() + start, 64);
            EXPECT_NO_ALLOCATION (p.processBlock (buffer, midi));
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 64);
            right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 64);
        }
        return std::pair { left, right };
    };
    // Gives the energy of the difference relative to b, as a ratio of root sums. If b is 1
    // throughout and a is 1.1, the result is 0.1. The small floor avoids dividing by zero when b
    // is silent.
    auto difference = [] (const std::vector<float>& a, const std::vector<float>& b)
    {
        double sum = 0.0, level = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i)
            sum += (a[i] - b[i]) * (a[i] - b[i]), level += b[i] * b[i];
        return std::sqrt (sum / std::max (level, 1e-30));
    };
    const auto plain = render (nullptr, 0.0f);
    // The reference must not be silent, or the ratios below would say nothing.
    EXPECT_GT (std::sqrt (std::inner_product (plain.first.begin(), plain.first.end(), plain.first.begin(), 0.0)), 0.1);
    EXPECT_EQ (difference (plain.first, plain.second), 0.0) << "mono bass widened to both channels";
    const auto wah = render (ids::filter, 0.8f);
    EXPECT_GT (difference (wah.first, plain.first), 0.05);
    const auto chorus = render (ids::chorus, 0.8f);
    EXPECT_GT (difference (chorus.first, plain.first), 0.02);
    EXPECT_GT (difference (chorus.second, plain.second), 0.02);
}

TEST (ProcessorBassChain, AUserResponseAddedBeforeAudioStartsIsConvolvedFromTheStart)
{
    // The app's route: the file is added and the timer runs before the audio does; the
    // response then sounds within the convolver's 50 ms fade-in, not after later timer ticks.
    // With the mix fully wet, only the convolved signal comes out.
    static const Product withSlots = []
    {
        // Copies another product and changes its kind, which combines that product's cabinet setup
        // with the bass chain.
        Product b = vesperProduct();
        b.kind = EditionKind::bass;
        return b;
    }();
    static const Product withFiles = []
    {
        Product b = vesper::test::productWithFileCabinets();
        b.kind = EditionKind::bass;
        return b;
    }();
    vesper::test::TemporaryFolder folder;
    const auto file = folder.get().getChildFile ("bass cab.wav");
    {
        // The inner scope destroys the writer before the file is used, which completes the WAV
        // header and closes the stream.
        juce::AudioBuffer<float> ir (1, 64);
        ir.clear();
        ir.setSample (0, 0, 0.8f);
        ir.setSample (0, 1, 0.4f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
        ASSERT_TRUE (writer != nullptr && writer->writeFromAudioSampleBuffer (ir, 0, 64));
    }
    // Mixes mono and stereo with three host rates; the response is written at 48 kHz, so two of
    // the cases play it at another rate.
    const struct
    {
        const Product* product;
        int channels;
        double rate;
    } cases[] { { &bassProduct(), 1, 48000.0 }, { &bassProduct(), 2, 44100.0 }, { &withSlots, 2, 48000.0 },
                { &withFiles, 1, 48000.0 }, { &withFiles, 2, 96000.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.product->key << " " << c.channels << " ch " << c.rate);
        AmpProcessor p (*c.product);
        setLayout (p, c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        p.prepareToPlay (c.rate, 64);
        setParameter (p, ids::cabOn, 1.0f);
        setParameter (p, ids::cabMix, 100.0f);
        setParameter (p, ids::delayOn, 0.0f);
        setParameter (p, ids::limiterOn, 0.0f);
        juce::String refusal;
        ASSERT_TRUE (p.addCabIrFile (file, &refusal)) << refusal;
        // The condition never becomes true, so messages are pumped for the full 150 ms and the
        // timer gets its turn before the first audio block.
        vesper::test::pumpMessagesUntil ([] { return false; }, 150); // a few timer ticks

        juce::AudioBuffer<float> buffer (c.channels, 64);
        juce::MidiBuffer midi;
        double phase = 0.0;
        // Rounded up to whole blocks: at 48 kHz, 2400 / 64 = 37.5 becomes 38, so the early window
        // covers blocks 38 to 42.
        const int fadeBlocks = static_cast<int> (std::ceil (0.05 * c.rate / 64.0));
        float early = 0.0f, late = 0.0f;
        for (int block = 0; block < 400; ++block)
        {
            if (block % 20 == 19) // the timer keeps ticking between audio blocks
                vesper::test::pumpMessagesUntil ([] { return false; }, 40);
            sine (buffer, phase, 110.0, c.rate, 0.3f);
            EXPECT_NO_ALLOCATION (p.processBlock (buffer, midi));
            const float peak = buffer.getMagnitude (0, 64);
            if (block >= fadeBlocks && block < fadeBlocks + 5)
                early = std::max (early, peak);
            // The last 50 blocks show that the response keeps sounding after many more timer
            // ticks.
            if (block >= 350)
                late = std::max (late, peak);
        }
        EXPECT_FALSE (p.isCabinetMissing());
        EXPECT_GT (early, 0.1f) << "the response sounds once its fade-in is over";
        EXPECT_GT (late, 0.1f);
    }
}

TEST_P (ProcessorChainKinds, TheOctaveDisplayIsFedOnlyWhileOpenAndTheOctaveSounds)
{
    const bool bass = GetParam() == Kind::bass;
    // Declared before the processor and so destroyed after it, which keeps the product alive for
    // as long as the processor is.
    Product guitarWithOctave = vesperProduct();
    guitarWithOctave.hasOctave = true;
    AmpProcessor p (bass ? bassProduct() : guitarWithOctave);
    if (p.parameterState().getParameter (ids::octave) == nullptr)
        GTEST_SKIP() << "this edition's layout has no octave";
    setLayout (p, juce::AudioChannelSet::mono());
    // Presence and on switches are set where the layout has them; the amount parameter was already
    // checked above.
    for (const char* id : { ids::octavePresent, ids::octaveOn })
        if (p.parameterState().getParameter (id) != nullptr)
            setParameter (p, id, 1.0f);
    setParameter (p, ids::octave, 0.8f);
    p.prepareToPlay (48000.0, 600);
    juce::AudioBuffer<float> buffer (1, 600);
    juce::MidiBuffer midi;
    double phase = 0.0;
    auto run = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            sine (buffer, phase, 82.0, 48000.0, 0.4f);
            EXPECT_NO_ALLOCATION (p.processBlock (buffer, midi));
        }
    };
    run (10);
    EXPECT_EQ (p.octaveDisplay().writeIndex(), 0) << "closed: nothing is written";

    p.setOctaveDisplayOpen (true);
    run (10);
    // Ten blocks of 600 samples make 6000 points. The blocks run while closed must not have moved
    // the index.
    EXPECT_EQ (p.octaveDisplay().writeIndex(), 6000) << "one point per sample at 48 kHz";
    const auto& octaveTrace = p.octaveDisplay().octaveTrace();
    EXPECT_GT (*std::max_element (octaveTrace.begin(), octaveTrace.begin() + 6000), 0.01f) << "the added octave";

    setParameter (p, ids::octave, 0.0f);
    // Two blocks, or 25 ms, give the octave time to fade out before the index is read; the four
    // after that must add nothing.
    run (2);
    const int stopped = p.octaveDisplay().writeIndex();
    run (4);
    EXPECT_EQ (p.octaveDisplay().writeIndex(), stopped) << "an octave at 0 feeds nothing";
}

TEST (ProcessorBassChain, TheEnvelopeLogFollowsTheCornerEveryFiveMillisecondsWhileOpen)
{
    AmpProcessor p (bassProduct());
    setLayout (p, juce::AudioChannelSet::mono());
    for (const char* id : { ids::filterPresent, ids::filterOn })
        setParameter (p, id, 1.0f);
    setParameter (p, ids::filter, 0.8f);
    p.prepareToPlay (48000.0, 500);
    const auto& log = p.envelopeDisplay();
    // 5 ms at 48 kHz are 240 samples. The block of 500 is no multiple of that, so 20 samples
    // remain after two periods and the count has to carry over between blocks.
    EXPECT_EQ (log.periodSamples(), 240);
    juce::AudioBuffer<float> buffer (1, 500);
    juce::MidiBuffer midi;
    const auto pluck = vesper::test::pluckedSignal (48000);
    std::size_t at = 0;
    // The read position wraps early enough that a full block of 500 samples can still be copied.
    // It moves on during silent runs as well.
    auto run = [&] (int blocks, bool silent)
    {
        for (int b = 0; b < blocks; ++b, at = (at + 500) % (pluck.size() - 500))
        {
            if (silent)
                buffer.clear();
            else
                buffer.copyFrom (0, 0, pluck.data() + at, 500);
            EXPECT_NO_ALLOCATION (p.processBlock (buffer, midi));
        }
    };
    run (10, false);
    EXPECT_EQ (log.writeIndex(), 0) << "closed: nothing is logged";

    p.setEnvelopeDisplayOpen (true);
    run (24, false); // 12,000 samples: 50 periods
    EXPECT_EQ (log.writeIndex(), 50);
    float lowest = 1e9f, highest = 0.0f;
    for (int i = 0; i < 50; ++i)
    {
        const auto& entry = log.entries()[static_cast<std::size_t> (i)];
        // Entry i carries stamp i + 1, so the stamps show that the entries were written in order,
        // without a gap.
        EXPECT_EQ (entry.stamp.load(), i + 1);
        lowest = std::min (lowest, entry.corner.load());
        highest = std::max (highest, entry.corner.load());
    }
    EXPECT_GT (lowest, 0.0f);
    EXPECT_GT (highest / lowest, 1.2f) << "the corner moves with the plucks";

    // 200 blocks are 100,000 samples, or 416 full periods, far more than the log takes before it
    // falls silent.
    run (200, true); // the corner settles: 48 repeats are logged, then nothing
    const int settled = log.writeIndex();
    // Another 20,000 samples hold more than 80 periods, so an unchanged index proves that logging
    // has stopped.
    run (40, true);
    EXPECT_EQ (log.writeIndex(), settled);
    run (10, false);
    EXPECT_GT (log.writeIndex(), settled) << "logging resumes when the corner moves";
}
