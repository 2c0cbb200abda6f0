#include "processor/AmpProcessor.h"
#include "capture/rig/RigPlayer.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/BufferChecks.h"
#include "tests/support/Fixtures.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace meridian;
using vesper::test::allFinite;

namespace
{
using quillmark::nam::NamStage;

void setParameter (AmpProcessor& p, const char* id, float realValue)
{
    auto* parameter = p.parameterState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

void setLayout (AmpProcessor& p, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (p.setBusesLayout (layout));
}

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
    auto bytes = std::make_shared<const std::vector<std::byte>> (begin, begin + data.getSize());
    auto& rig = p.getRigPlayer();
    rig.models = { { "capture", bytes } };
    rig.modelRates = { std::numeric_limits<double>::quiet_NaN() };
    rig.captureModel = { 0 };
    rig.selectedCapture[0] = 0;
    rig.rigLoaded = true;
    auto* stage = rig.adoptStage (std::make_unique<NamStage>());
    if (! stage->install (NamStage::prepareModel (bytes, rate, block, 0.0f, channels, NamStage::Warm::full)))
        return false;
    rig.installStage (0, stage, 1);
    rig.requestedModel[0] = 1;
    p.playRig (true);
    p.updateLatency();
    return true;
}

void sine (juce::AudioBuffer<float>& b, double& phase, double hz, double rate, float level)
{
    for (int i = 0; i < b.getNumSamples(); ++i, phase += 2.0 * juce::MathConstants<double>::pi * hz / rate)
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.setSample (c, i, level * static_cast<float> (std::sin (phase)));
}

/** A mono processor at 48 kHz with its response-less cabinet off. */
struct MonoRig
{
    explicit MonoRig (int block = 64, double rate = 48000.0)
    {
        setLayout (p, juce::AudioChannelSet::mono());
        setParameter (p, ids::cabOn, 0.0f);
        p.prepareToPlay (rate, block);
    }
    AmpProcessor p { vesperProduct() };
    juce::MidiBuffer midi;
};
} // namespace

TEST (ProcessorChain, RunsTheStagesInOrderAndTimesEachForTheLoadReport)
{
    MonoRig rig;
    auto& p = rig.p;
    setParameter (p, ids::gateOn, 1.0f);
    setParameter (p, ids::delayOn, 1.0f);
    setParameter (p, ids::reverbOn, 1.0f);
    setParameter (p, ids::cabOn, 1.0f);
    juce::AudioBuffer<float> buffer (1, 64);
    double phase = 0.0;
    for (int block = 0; block < 200; ++block)
    {
        sine (buffer, phase, 220.0, 48000.0, 0.3f);
        EXPECT_NO_ALLOCATION (p.processBlock (buffer, rig.midi));
    }

    // Input routing and trim, tuner, cut and gate, amp (captures, EQ), effects before the
    // cabinet, cabinet, limiter, output.
    using namespace dsp;
    const std::vector<int> expected { slotTuner, slotGate, slotCaptures, slotAmpEq, slotDelay, slotReverb, slotCabinet, slotLimiter };
    const auto& timing = p.chainTiming();
    std::vector<int> ran;
    for (int k = 0; k < timing.ranSlots(); ++k)
        ran.push_back (timing.ranSlot (k));
    EXPECT_EQ (ran, expected);

    const auto& load = p.loadFigures();
    for (int slot : { slotTotal, slotTuner, slotGate, slotCaptures, slotAmpEq, slotDelay, slotReverb, slotCabinet, slotLimiter, slotOutput })
        EXPECT_GT (load.stageLoadAverage[static_cast<std::size_t> (slot)].load(), 0.0f) << slot;
    for (int slot : { slotCompressor, slotOctave, slotEnvelope, slotDrive, slotChorus, slotPhaser })
        EXPECT_EQ (load.stageLoadPeak[static_cast<std::size_t> (slot)].load(), 0.0f) << slot; // not in this edition
    float parts = 0.0f;
    for (int slot = 1; slot < timingSlotCount; ++slot)
        parts += load.stageLoadAverage[static_cast<std::size_t> (slot)].load();
    EXPECT_LE (parts, load.stageLoadAverage[slotTotal].load() * 1.05f);
    EXPECT_GT (load.blockLoad.load(), 0.0f);

    // The cabinet has no response on this machine: its output fades to silence.
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (p.meters().outputLevelDb.load(), -90.0f);
}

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
        if (block == 100)
            a.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
        hit.p.processBlock (a, hit.midi);
        clean.p.processBlock (b, clean.midi);
    }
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
    EXPECT_GT (b.getMagnitude (0, 64), 0.01f);
    EXPECT_LT (worst, 1e-5f);
}

TEST (ProcessorChain, TheAmpBoostGlidesToItsLevelOnlyWhileTheAmpIsOn)
{
    MonoRig rig (240);
    auto& p = rig.p;
    setParameter (p, ids::limiterOn, 0.0f);
    setParameter (p, ids::outBoost, 6.0f);
    juce::AudioBuffer<float> buffer (1, 240);
    double phase = 0.0;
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
    EXPECT_NEAR (level (4) / plain, std::pow (10.0f, 6.0f / 20.0f), 0.01f);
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
    EXPECT_NEAR (m.inputLevelDb.load(), 6.02f, 0.1f);
    EXPECT_TRUE (m.inputClip.load());
    EXPECT_NEAR (p.ampStage().ampLevelDb.load(), 6.0f, 0.3f); // no capture: the amp passes, the EQ is flat
    EXPECT_LT (m.limiterReductionDb.load(), -5.0f);
    EXPECT_TRUE (m.limiterActive.load());
    EXPECT_LE (m.outputLevelDb.load(), -0.3f + 0.01f);
    EXPECT_FALSE (m.outputClip.load());
    EXPECT_EQ (m.gateLevelDb.load(), 0.0f); // gate off: unity

    setParameter (p, ids::limiterOn, 0.0f);
    for (int block = 0; block < 10; ++block)
    {
        sine (buffer, phase, 440.0, 48000.0, 0.5f);
        p.processBlock (buffer, rig.midi);
    }
    EXPECT_EQ (m.limiterReductionDb.load(), 0.0f);
    EXPECT_FALSE (m.limiterActive.load());
}

TEST (ProcessorChain, EveryStageSwitchesWithAFifteenMillisecondFadeAndNoClick)
{
    if (! captureFile ("linear_fir.nam").existsAsFile())
        GTEST_SKIP() << "no capture fixture";
    struct Case
    {
        const char* id;
        bool bypass;
    };
    const Case cases[] { { ids::preampOn, false }, { ids::limiterOn, false }, { ids::gateOn, false }, { ids::delayOn, false },
                         { ids::reverbOn, false }, { ids::tunerMute, false }, { ids::bypass, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        MonoRig rig (64);
        auto& p = rig.p;
        ASSERT_TRUE (loadCapture (p, captureFile ("linear_fir.nam"), 48000.0, 64, 1));
        setParameter (p, ids::gateThreshold, -80.0f);
        juce::AudioBuffer<float> buffer (1, 64);
        double phase = 0.0;
        float previous = 0.0f, largestStep = 0.0f;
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
        run (50, true);
        const float steady = largestStep;

        auto* parameter = c.bypass ? p.getBypassParameter() : p.parameterState().getParameter (c.id);
        const float was = parameter->getValue();
        parameter->setValueNotifyingHost (was > 0.5f ? 0.0f : 1.0f);
        run (12, true); // 768 samples: the 720-sample fade is done
        parameter->setValueNotifyingHost (was);
        run (12, true);
        EXPECT_LT (largestStep, steady * 1.5f + 0.01f) << "steady step " << steady;
        EXPECT_TRUE (allFinite (buffer));
    }
}

TEST (ProcessorChain, AnImpulseArrivesAtTheReportedLatencyWhateverStagesAreOn)
{
    if (! captureFile ("linear_fir.nam").existsAsFile())
        GTEST_SKIP() << "no capture fixture";
    struct Case
    {
        bool amp, delay, reverb, limiter;
    };
    // The first row of each rate is the reference: the capture alone.
    const Case cases[] { { true, false, false, false }, { true, false, false, true },  { false, false, false, false },
                         { false, false, false, true }, { true, true, true, true },    { false, true, true, true },
                         { true, true, false, false },  { false, false, true, false }, { true, false, true, true },
                         { false, true, false, true } };
    auto respond = [] (const Case& c, double rate, int& latency)
    {
        MonoRig rig (128, rate);
        auto& p = rig.p;
        EXPECT_TRUE (loadCapture (p, captureFile ("linear_fir.nam"), rate, 128, 1));
        setParameter (p, ids::preampOn, c.amp ? 1.0f : 0.0f);
        setParameter (p, ids::delayOn, c.delay ? 1.0f : 0.0f);
        setParameter (p, ids::reverbOn, c.reverb ? 1.0f : 0.0f);
        setParameter (p, ids::limiterOn, c.limiter ? 1.0f : 0.0f);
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
        const float baseline = buffer.getSample (0, 127); // the capture's bias
        std::vector<float> out;
        for (int block = 0; block < 8; ++block)
        {
            buffer.clear();
            if (block == 0)
                buffer.setSample (0, 10, 0.5f);
            p.processBlock (buffer, rig.midi);
            for (int i = 0; i < 128; ++i)
                out.push_back (buffer.getSample (0, i) - baseline);
        }
        return out;
    };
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
        const auto reference = respond (cases[0], rate, referenceLatency);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz amp " << c.amp << " delay " << c.delay << " reverb "
                                             << c.reverb << " limiter " << c.limiter);
            int latency = 0;
            const auto out = respond (c, rate, latency);
            if (! c.amp)
            {
                EXPECT_EQ (loudest (out), 10 + latency); // the impulse itself
                continue;
            }
            // The capture's response, moved by exactly the latency difference.
            int bestLag = 0;
            double best = -1.0;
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

TEST (ProcessorChain, HostBlocksOfAnySizeGiveTheSameOutputAsFixedBlocks)
{
    if (! captureFile ("wavenet.nam").existsAsFile())
        GTEST_SKIP() << "no capture fixture";
    AmpProcessor varied (vesperProduct()), fixed (vesperProduct());
    for (auto* p : { &varied, &fixed })
    {
        setParameter (*p, ids::cabOn, 0.0f);
        setParameter (*p, ids::gateOn, 1.0f);
        setParameter (*p, ids::delayOn, 1.0f);
        setParameter (*p, ids::delayMix, 40.0f);
        setParameter (*p, ids::reverbOn, 1.0f);
        setParameter (*p, ids::reverbMix, 40.0f);
    }
    varied.prepareToPlay (48000.0, 4096);
    fixed.prepareToPlay (48000.0, 64);
    ASSERT_TRUE (loadCapture (varied, captureFile ("wavenet.nam"), 48000.0, 4096, 2));
    ASSERT_TRUE (loadCapture (fixed, captureFile ("wavenet.nam"), 48000.0, 64, 2));
    ASSERT_EQ (varied.getLatencySamples(), fixed.getLatencySamples());

    const int total = 48000 * 3;
    const int quiet = 24000; // the captures warm up and fade in, each at its own block pace
    juce::AudioBuffer<float> input (2, total);
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-0.02f, 0.02f);
    double phase = 0.0;
    input.clear();
    for (int i = quiet; i < total; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 196.0 / 48000.0)
    {
        const float env = std::exp (-static_cast<float> (i % 24000) / 6000.0f);
        input.setSample (0, i, env * 0.4f * static_cast<float> (std::sin (phase)) + noise (rng));
        input.setSample (1, i, env * 0.3f * static_cast<float> (std::sin (1.5 * phase)) + noise (rng));
    }
    juce::AudioBuffer<float> a (input), b (input);
    juce::MidiBuffer midi;
    std::uniform_int_distribution<int> size (1, 4096);
    for (int start = 0; start < total;)
    {
        const int n = std::min (total - start, start < 4096 ? std::array<int, 3> { 1, 4096, 7 }[static_cast<std::size_t> (start % 3)] : size (rng));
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
    EXPECT_LT (worst, 1e-4f * std::max (1.0f, level));
}

TEST (ProcessorChain, BypassGivesTheInputDelayedByTheLatencyAndTunerMuteSilencesOnlyWithTheTuner)
{
    if (! captureFile ("linear_fir.nam").existsAsFile())
        GTEST_SKIP() << "no capture fixture";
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
        sent.insert (sent.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 100);
        p.processBlock (buffer, rig.midi);
        heard.insert (heard.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 100);
    }
    float worst = 0.0f;
    for (std::size_t i = 1000; i < heard.size(); ++i) // past the 15 ms switch
        worst = std::max (worst, std::abs (heard[i] - sent[i - static_cast<std::size_t> (latency)]));
    EXPECT_EQ (worst, 0.0f);

    *dynamic_cast<juce::AudioParameterBool*> (p.getBypassParameter()) = false;
    setParameter (p, ids::tunerMute, 1.0f);
    for (int block = 0; block < 20; ++block)
    {
        sine (buffer, phase, 330.0, 44100.0, 0.4f);
        p.processBlock (buffer, rig.midi);
    }
    EXPECT_EQ (buffer.getMagnitude (0, 100), 0.0f);
    setParameter (p, ids::tunerOn, 0.0f);
    for (int block = 0; block < 20; ++block)
    {
        sine (buffer, phase, 330.0, 44100.0, 0.4f);
        p.processBlock (buffer, rig.midi);
    }
    EXPECT_GT (buffer.getMagnitude (0, 100), 0.05f);
}

TEST (ProcessorChain, SurvivesATortureOfSizesRatesPreparesAndParameters)
{
    const auto capture = captureFile ("wavenet.nam");
    AmpProcessor p (vesperProduct());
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
        const int block = std::array<int, 6> { 64, 1, 512, 4096, 128, 37 }[static_cast<std::size_t> (cycle)];
        SCOPED_TRACE (testing::Message() << rate << " Hz, block " << block);
        p.releaseResources();
        for (const char* id : { ids::gateOn, ids::delayOn, ids::reverbOn, ids::cabOn, ids::limiterOn, ids::preampOn, ids::tunerOn })
            setParameter (p, id, 1.0f);
        p.prepareToPlay (rate, block);
        if (capture.existsAsFile())
        {
            ASSERT_TRUE (loadCapture (p, capture, rate, block, 2));
        }
        for (int call = 0; call < 60; ++call)
        {
            const int n = size (rng);
            buffer.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, (unit (rng) - 0.5f) * (call % 7 == 0 ? 8.0f : 0.5f));
            if (call % 11 == 3)
                buffer.setSample (0, n / 2, std::numeric_limits<float>::quiet_NaN());
            // Every block moves some parameter, as automation would.
            for (int k = 0; k < 4; ++k)
            {
                auto* parameter = parameters[static_cast<int> (rng() % static_cast<unsigned> (parameters.size()))];
                if (parameter != p.getBypassParameter())
                    parameter->setValue (unit (rng));
            }
            EXPECT_NO_ALLOCATION (p.processBlock (buffer, midi));
            ASSERT_TRUE (allFinite (buffer)) << "call " << call;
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
        EXPECT_TRUE (r.timingSlot == 16 || (r.timingSlot > 0 && r.timingSlot < dsp::timingSlotCount)) << r.label;
    }
    EXPECT_EQ (stageTable[stageAmp].timingSlot, dsp::slotCaptures);
    EXPECT_EQ (stageTable[stageAmp].secondSlot, dsp::slotAmpEq);
    EXPECT_EQ (stageTable[stageCabinet].timingSlot, dsp::slotCabinet);
    EXPECT_EQ (stageTable[stageLimiter].timingSlot, dsp::slotLimiter);
    EXPECT_EQ (stageTable[stageOutput].timingSlot, dsp::slotOutput);
    EXPECT_STREQ (stageTotalLabel, "TOTAL");
}
