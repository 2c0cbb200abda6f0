/*
 * Drives the whole processor as a host would: it sets parameters and a bus layout, prepares, feeds
 * blocks and compares the output with a computed reference or a second processor. Stages that
 * would hide the effect under test are switched off before preparing, and the reported latency is
 * used to line output up with input. Many calls to processBlock run under an allocation check,
 * since the audio thread must not touch the heap. The concurrency tests keep settings and messages
 * on the test's thread while another thread prepares or plays. Responses reach the chain in two
 * steps, adding a file and then applying settings, either directly or by the timer.
 */
#include "processor/AmpProcessor.h"
#include "dsp/effects/filters/CutFilters.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/BufferChecks.h"
#include "tests/support/ProductWithoutChannels.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProblemLogLines.h"
#include "tests/support/TemporaryHome.h"
#include "resources/FactoryIrTable.h"
#include "resources/ParameterIds.h"
#include "resources/UserFolders.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

using namespace meridian;
using vesper::test::allFinite;

namespace
{
// A sine of 0.4 plus noise of up to 0.05, with a different pitch in each channel so that swapped
// channels would show. The offset continues the sine across blocks. Two generators with the same
// seed give identical buffers as long as the sizes match call by call.
void fillGuitarLike (juce::AudioBuffer<float>& buffer, int offset, std::mt19937& rng)
{
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float t = static_cast<float> (offset + i);
            buffer.setSample (c, i, 0.4f * std::sin (0.0123f * t * (1.0f + 0.3f * c)) + noise (rng));
        }
}

// Channel and sample counts are taken from the first buffer, so the second must be at least as
// large.
float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

/** With no factory responses installed the cabinet is missing and muted: tests of the rest
    of the chain switch it off. */
void switchCabinetOff (AmpProcessor& p) { p.parameterState().getParameter (ids::cabOn)->setValueNotifyingHost (0.0f); }

/** A 64-sample response at 48 kHz: 0.8, then 0.8 * second, then 0.8 * second². */
bool writeShortResponse (const juce::File& file, float second)
{
    juce::AudioBuffer<float> ir (1, 64);
    ir.clear();
    ir.setSample (0, 0, 0.8f);
    ir.setSample (0, 1, 0.8f * second);
    ir.setSample (0, 2, 0.8f * second * second);
    // A FileOutputStream on an existing file appends to it, so a name used before has to be
    // deleted first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
    // The writer is destroyed on return, which completes the header and closes the file, so
    // callers can read it straight away. With second = 0.5 the samples are 0.8, 0.4 and 0.2.
    return writer != nullptr && writer->writeFromAudioSampleBuffer (ir, 0, 64);
}

/** Switched off, the limiter's stage passes its input delayed by its latency, exactly. */
void switchLimiterOff (AmpProcessor& p) { p.parameterState().getParameter (ids::limiterOn)->setValueNotifyingHost (0.0f); }

/** Delay and reverb off: what is left of the chain only delays and high-passes the input. */
void switchEffectsOff (AmpProcessor& p)
{
    for (const char* id : { ids::delayOn, ids::reverbOn })
        p.parameterState().getParameter (id)->setValueNotifyingHost (0.0f);
}

// Call it before prepareToPlay, as the tests do, so that the chain is prepared for the chosen
// channels. The assertion leaves only this helper; the calling test is marked as failed but goes
// on.
void setLayout (AmpProcessor& p, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (p.setBusesLayout (layout));
}
} // namespace

TEST (Processor, AnswersTheHostAsAnEffectOfThisEdition)
{
    AmpProcessor p (vesperProduct());
    EXPECT_EQ (p.getName(), "Vesper Amp");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 8.0);
    EXPECT_EQ (static_cast<int> (p.parameterState().state.getProperty ("cab_opening")), 29);

    auto layout = [] (std::initializer_list<juce::AudioChannelSet> ins, std::initializer_list<juce::AudioChannelSet> outs)
    {
        juce::AudioProcessor::BusesLayout l;
        for (auto& s : ins) l.inputBuses.add (s);
        for (auto& s : outs) l.outputBuses.add (s);
        return l;
    };
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    // Input and output must have the same layout, mono or stereo: no widening, no folding down,
    // and no layout without an input.
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout ({ mono }, { mono })));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout ({ stereo }, { stereo })));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout ({ mono }, { stereo })));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout ({ stereo }, { mono })));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout ({}, { stereo })));
}

TEST (Processor, CachesOnlyTheStageSwitchesThisEditionHas)
{
    AmpProcessor p (vesperProduct());
    const auto& ptr = p.parameterPointers();
    int switches = 0;
    for (int s = 0; s < stageCount; ++s)
    {
        EXPECT_EQ (ptr.stagePresence[static_cast<std::size_t> (s)], nullptr) << stageTable[s].label;
        switches += ptr.stageSwitches[static_cast<std::size_t> (s)] != nullptr;
    }
    // The count and the list below work together: seven switches in total, and these seven
    // present, mean that no other stage has one.
    EXPECT_EQ (switches, 7);
    for (int s : { stageTuner, stageGate, stageAmp, stageDelay, stageReverb, stageCabinet, stageLimiter })
        EXPECT_NE (ptr.stageSwitches[static_cast<std::size_t> (s)], nullptr) << stageTable[s].label;
    // Parameters of stages this edition lacks stay null, so code that uses these pointers has to
    // check them first.
    EXPECT_EQ (ptr.comp, nullptr);
    EXPECT_EQ (ptr.driveGain, nullptr);
    EXPECT_NE (ptr.gateThreshold, nullptr);

    Product noTuner = vesperProduct();
    noTuner.hasTuner = false;
    AmpProcessor q (noTuner);
    EXPECT_EQ (q.parameterPointers().stageSwitches[stageTuner], nullptr);
}

TEST (Processor, StereoModeStartsFromTheHostsInputs)
{
    AmpProcessor p (vesperProduct());
    // Both processors start with the same default buses and differ only in kind: the guitar
    // edition starts with stereo mode on, the bass edition with it off.
    EXPECT_EQ (p.parameterState().getRawParameterValue (ids::stereoMode)->load(), 1.0f);

    Product bass = vesperProduct();
    bass.kind = EditionKind::bass;
    AmpProcessor b (bass);
    EXPECT_EQ (b.parameterState().getRawParameterValue (ids::stereoMode)->load(), 0.0f);
}

TEST (Processor, PassesAudioOnlyHighPassedAndDelayedWithoutCaptureOrCabinetAtAnyRateAndBlock)
{
    struct Case { double rate; int prepared; bool stereo; };
    const Case cases[] { { 44100.0, 1, false }, { 48000.0, 64, true }, { 96000.0, 512, false },
                         { 48000.0, 4096, true }, { 44100.0, 100, true } };
    std::mt19937 rng (7);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, prepared " << c.prepared << (c.stereo ? " stereo" : " mono"));
        AmpProcessor p (vesperProduct());
        switchCabinetOff (p);
        switchLimiterOff (p);
        switchEffectsOff (p);
        setLayout (p, c.stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono());
        p.prepareToPlay (c.rate, c.prepared);
        // The same filter runs beside the processor and keeps its state from block to block, so
        // the reference stays one continuous signal however the blocks are cut.
        dsp::cutFilters inputCut; // the guitar chain's fixed 50 Hz input high-pass
        inputCut.prepare ({ c.rate, 64, 2 });
        const int latency = p.getLatencySamples();
        EXPECT_GT (latency, 0); // the output limiter's oversampling and look-ahead
        // The bound is 20 ms plus 64 samples, for example 960 + 64 = 1024 at 48 kHz.
        EXPECT_LE (latency, static_cast<int> (std::ceil (0.02 * c.rate)) + 64);

        const int channels = c.stereo ? 2 : 1;
        std::vector<std::vector<float>> sent (static_cast<std::size_t> (channels));
        std::uniform_int_distribution<int> size (1, 4096);
        int offset = 0;
        for (int block = 0; block < 40; ++block)
        {
            // The extremes come first: one sample, 4096 samples, then exactly the prepared size.
            // The remaining blocks are random, and many are longer than what was prepared.
            const int n = block < 3 ? std::array<int, 3> { 1, 4096, c.prepared }[static_cast<std::size_t> (block)] : size (rng);
            juce::AudioBuffer<float> buffer (channels, n);
            fillGuitarLike (buffer, offset, rng);
            // Copied before processing, because processBlock overwrites its buffer in place.
            juce::AudioBuffer<float> reference (buffer);
            inputCut.process (reference.getArrayOfWritePointers(), channels, n, dsp::guitarInputCutSettings());
            // The whole filtered stream is kept, since the delayed output of one block may come
            // from samples sent several blocks earlier.
            for (int ch = 0; ch < channels; ++ch)
                sent[static_cast<std::size_t> (ch)].insert (sent[static_cast<std::size_t> (ch)].end(), reference.getReadPointer (ch),
                                                            reference.getReadPointer (ch) + n);
            juce::MidiBuffer midi;
            EXPECT_NO_ALLOCATION (p.processBlock (buffer, midi));
            EXPECT_TRUE (allFinite (buffer));
            float worst = 0.0f;
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    // Output sample offset + i must equal the stream at that position minus the
                    // latency. Before the first delayed sample arrives the index is negative and
                    // silence is expected.
                    const int from = offset + i - latency;
                    const float expected = from >= 0 ? sent[static_cast<std::size_t> (ch)][static_cast<std::size_t> (from)] : 0.0f;
                    worst = std::max (worst, std::abs (buffer.getSample (ch, i) - expected));
                }
            EXPECT_LT (worst, 1e-5f) << "block " << block; // the high-passed input, delayed by the reported latency
            offset += n;
        }
    }
}

TEST (Processor, LimitsPeaksToItsCeiling)
{
    AmpProcessor p (vesperProduct());
    switchCabinetOff (p);
    p.prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 256);
    float peak = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, ((block * 256 + i) / 37) % 2 == 0 ? 2.0f : -2.0f); // +6 dBFS square
        p.processBlock (buffer, midi);
        // The first three blocks, 768 samples, are left out while the limiter's delay fills and
        // its gain settles.
        if (block > 2)
            peak = std::max (peak, buffer.getMagnitude (0, 256));
    }
    // The ceiling of -0.3 dB is a gain of about 0.966, with a little room for rounding. The lower
    // bound below makes sure that a muted output cannot pass.
    EXPECT_LE (peak, juce::Decibels::decibelsToGain (-0.3f) * 1.0001f);
    EXPECT_GT (peak, 0.5f);
}

TEST (Processor, CutsLongBlocksIntoPreparedPieces)
{
    AmpProcessor p (vesperProduct());
    switchCabinetOff (p);
    switchLimiterOff (p);
    switchEffectsOff (p);
    p.prepareToPlay (48000.0, 256);
    const int latency = p.getLatencySamples();
    // Keeps both delayed impulses inside the block of 1000: the later one lands at 850 + latency,
    // below 950.
    ASSERT_LT (latency, 100);
    juce::AudioBuffer<float> buffer (2, 1000);
    buffer.clear();
    buffer.setSample (0, 100, 0.9f);   // in the first piece
    buffer.setSample (1, 850, 0.125f); // in the last piece (768 … 999)
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    // The input meter holds the last piece's peak, not the whole block's.
    EXPECT_NEAR (p.inputLevel(), 20.0f * std::log10 (0.125f), 1e-3f);
    EXPECT_NEAR (buffer.getSample (0, 100 + latency), 0.9f, 0.01f); // through the 50 Hz input high-pass
    EXPECT_NEAR (buffer.getSample (1, 850 + latency), 0.125f, 0.002f);
    EXPECT_NEAR (buffer.getSample (0, 99 + latency), 0.0f, 1e-6f);
}

TEST (Processor, PreparesForSaneSizesWhateverTheHostPasses)
{
    AmpProcessor p (vesperProduct());
    p.prepareToPlay (44100.0, 0);
    // A block size of zero is raised to one. A sample rate of zero below still records the block
    // size but reports no latency.
    EXPECT_EQ (p.preparedBlockSize(), 1);
    p.prepareToPlay (0.0, 512);
    EXPECT_EQ (p.preparedBlockSize(), 512);
    EXPECT_EQ (p.getLatencySamples(), 0);

    juce::AudioBuffer<float> buffer (2, 600);
    buffer.clear();
    juce::MidiBuffer midi;
    // The processor was last prepared with a rate of zero, and 600 samples are more than the 512
    // prepared. Such a call must still return finite samples.
    p.processBlock (buffer, midi);
    EXPECT_TRUE (allFinite (buffer));
}

TEST (Processor, MidiControllersAndProgramsReachTheInbox)
{
    AmpProcessor p (vesperProduct());
    p.prepareToPlay (48000.0, 64);
    // -1 means that nothing is waiting. It cannot be confused with a real value, since controllers
    // and programs run from 0 to 127.
    for (int cc = 0; cc < 128; ++cc)
        EXPECT_EQ (p.takeMidiController (cc), -1);
    EXPECT_EQ (p.takeMidiProgram(), -1);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 7, 20), 10);
    midi.addEvent (juce::MidiMessage::programChange (10, 5), 20);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 30);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    EXPECT_NO_ALLOCATION (p.processBlock (buffer, midi));

    // The two controller events share number 7 on channels 1 and 3. The channel is not considered
    // and the later event wins, so 20 is left and not 100.
    EXPECT_EQ (p.takeMidiController (7), 20);
    EXPECT_EQ (p.takeMidiController (7), -1); // taken once
    EXPECT_EQ (p.takeMidiProgram(), 5);
    EXPECT_EQ (p.takeMidiProgram(), -1);
    EXPECT_EQ (p.takeMidiController (60), -1); // the note left nothing
    // The processor reads the host's MIDI buffer without removing anything.
    EXPECT_EQ (midi.getNumEvents(), 4);
}

TEST (Processor, NonFiniteInputDoesNotPoisonLaterBlocks)
{
    // Two processors hear the same music; one of them first gets a block with a NaN and an infinity.
    AmpProcessor p (vesperProduct()), q (vesperProduct());
    for (auto* x : { &p, &q })
        x->prepareToPlay (48000.0, 64);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> bad (2, 64), silent (2, 64);
    bad.clear();
    silent.clear();
    bad.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    bad.setSample (1, 9, std::numeric_limits<float>::infinity());
    p.processBlock (bad, midi);
    // The twin gets plain silence for the same block. Later equality therefore means the NaN and
    // the infinity left no more trace in the filters and delays than zeros would.
    q.processBlock (silent, midi);
    EXPECT_TRUE (allFinite (bad));

    // Two generators with one seed, so both processors get the same noise without sharing a buffer
    // that processing overwrites.
    std::mt19937 rng (3), same (3);
    for (int block = 0; block < 20; ++block)
    {
        juce::AudioBuffer<float> a (2, 64), b (2, 64);
        fillGuitarLike (a, block * 64, rng);
        fillGuitarLike (b, block * 64, same);
        p.processBlock (a, midi);
        q.processBlock (b, midi);
        EXPECT_LT (maxAbsDifference (a, b), 1e-6f) << block;
    }

    // A block of no samples must pass through without being resized.
    juce::AudioBuffer<float> empty (2, 0);
    p.processBlock (empty, midi);
    EXPECT_EQ (empty.getNumSamples(), 0);
}

TEST (Processor, NonFiniteParameterValuesAreRepairedBeforeTheBlockRuns)
{
    AmpProcessor p (vesperProduct()), q (vesperProduct());
    for (auto* x : { &p, &q })
        x->prepareToPlay (48000.0, 64);
    auto* trim = p.parameterState().getRawParameterValue (ids::inTrim);
    // Written straight to the atomic, because setting the parameter the usual way would go through
    // its range conversion.
    trim->store (std::numeric_limits<float>::infinity());
    std::mt19937 rng (5), same (5);
    juce::AudioBuffer<float> a (2, 64), b (2, 64);
    fillGuitarLike (a, 0, rng);
    fillGuitarLike (b, 0, same);
    juce::MidiBuffer midi;
    p.processBlock (a, midi);
    q.processBlock (b, midi);
    // The repaired value is stored back, not just replaced for this block, and the output matches
    // a processor whose trim was never touched.
    EXPECT_EQ (trim->load(), 0.0f);
    EXPECT_LT (maxAbsDifference (a, b), 1e-6f);
}

TEST (Processor, TrimsAndBypassRampInsteadOfJumping)
{
    AmpProcessor p (vesperProduct());
    switchCabinetOff (p);
    switchLimiterOff (p);
    switchEffectsOff (p);
    p.prepareToPlay (48000.0, 480);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> tone (1, 480);
    double phase = 0.0;
    float previous = 0.0f, largestStep = 0.0f;
    // One block is 480 samples, 10 ms, which is exactly one cycle of the 100 Hz tone. The peak of
    // a single block is therefore the peak of the tone, and the phase runs on between blocks.
    auto run = [&]
    {
        for (int i = 0; i < 480; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 100.0 / 48000.0)
            tone.setSample (0, i, static_cast<float> (0.5 * std::sin (phase)));
        p.processBlock (tone, midi);
    };
    // Compares neighbouring samples, including the last of one block with the first of the next,
    // where a gain change made per block would show as a step.
    auto watch = [&]
    {
        for (int i = 0; i < 480; ++i)
        {
            largestStep = std::max (largestStep, std::abs (tone.getSample (0, i) - previous));
            previous = tone.getSample (0, i);
        }
    };
    // Lets 200 ms pass so that latency and start-up ramps are over before the reference level is
    // taken.
    for (int block = 0; block < 20; ++block)
        run();
    previous = tone.getSample (0, 479);
    const float level = tone.getMagnitude (0, 0, 480); // 0.5 through the 50 Hz high-pass
    EXPECT_NEAR (level, 0.5f, 0.05f);

    p.parameterState().getRawParameterValue (ids::outTrim)->store (-6.0f);
    for (int block = 0; block < 4; ++block)
        run(), watch();
    // -6 dB is a gain of 10^(-6/20) = 0.5012. Dividing by the measured level removes the small
    // loss in the high-pass.
    EXPECT_NEAR (tone.getMagnitude (0, 0, 480) / level, 0.5012f, 2e-3f);
    EXPECT_LT (largestStep, 0.01f); // a 100 Hz tone at 0.5 moves at most 0.0066 per sample: no jump

    auto* bypass = dynamic_cast<juce::AudioParameterBool*> (p.getBypassParameter());
    *bypass = true;
    for (int block = 0; block < 4; ++block)
        run(), watch();
    EXPECT_NEAR (tone.getMagnitude (0, 0, 480), 0.5f, 1e-3f); // the dry input after the crossfade
    EXPECT_LT (largestStep, 0.01f);
}

TEST (Processor, FeedsTheTunerWhichReadsOnTheTimer)
{
    meridian::test::GeneratedArtScope art;
    AmpProcessor p (vesperProduct());
    // prepareToPlay called directly does not set the rate and block size that the base class
    // reports, so they are set first, as a host does.
    p.setRateAndBufferSizeDetails (48000.0, 64);
    p.prepareToPlay (48000.0, 64);
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 64);
    double phase = 0.0;
    for (int block = 0; block < 1500; ++block) // 2 s
    {
        for (int i = 0; i < 64; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 110.0 / 48000.0)
            buffer.setSample (0, i, static_cast<float> (0.3 * std::sin (phase))), buffer.setSample (1, i, 0.0f);
        EXPECT_NO_ALLOCATION (p.processBlock (buffer, midi));
        // Every 25 blocks are 1600 samples, or 33.3 ms. A block lasts 64 / 48 = 1.33 ms, so the
        // time passed in grows with the audio: the first call, at block 24, gets 1000 + 32 = 1032.
        if (block % 25 == 24)
            p.updateTuner (static_cast<std::uint32_t> (1000 + block * 64 / 48)); // 30 ticks a second
    }
    EXPECT_NEAR (p.getNeedle().frequencyHz, 110.0f, 0.05f);
    EXPECT_NEAR (p.getNeedle().cents, 0.0f, 0.5f);
    // An editor refers to its processor and has to be gone before the processor is destroyed.
    editor.reset();
}

TEST (ProcessorConcurrency, PreparesOnAnAudioDeviceThreadWhileTheMessageThreadRuns)
{
    AmpProcessor p (vesperProduct());
    std::thread device ([&p]
    {
        p.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        for (int i = 0; i < 100; ++i)
            p.processBlock (buffer, midi);
    });
    // Runs the timer's work by hand on the test's thread while the device thread prepares and
    // plays.
    for (int tick = 0; tick < 50; ++tick)
    {
        p.getHistory().tick();
        p.refreshStateBlob (false);
    }
    device.join();
    EXPECT_EQ (p.preparedBlockSize(), 256);
}

// A host may prepare on its own thread while the message thread's timer applies settings and
// updates the latency.
TEST (ProcessorConcurrency, PreparesOnAnotherThreadWhileTheTimerAppliesSettings)
{
    AmpProcessor p (vesperProduct());
    p.prepareToPlay (48000.0, 128);
    std::atomic<bool> done { false };
    std::thread device ([&]
    {
        const double rates[] = { 44100.0, 48000.0, 96000.0 };
        // Rate and block size change together: 44.1 kHz with 64, 48 kHz with 128, 96 kHz with 256.
        // The last round has i = 11, and 11 % 3 = 2, so the final block size is 256.
        for (int i = 0; i < 12; ++i)
            p.prepareToPlay (rates[i % 3], 64 << (i % 3));
        done = true;
    });
    while (! done.load())
    {
        p.applySettings();
        // The condition is never true, so this only gives queued messages time to run.
        vesper::test::pumpMessagesUntil ([] { return false; }, 1);
    }
    device.join();
    // After the join, messages posted by the last prepare can still be waiting. They are let
    // through before the final settings and the checks.
    vesper::test::pumpMessagesUntil ([] { return false; }, 50);
    p.applySettings();
    EXPECT_EQ (p.preparedBlockSize(), 64 << (11 % 3));
    EXPECT_GE (p.getLatencySamples(), 0);
}

// The timer applies what the message thread changes while the audio thread runs, and the
// audio thread neither allocates nor frees meanwhile.
TEST (ProcessorConcurrency, TheTimerAppliesChangesWhileAudioRunsUntouched)
{
    AmpProcessor p (vesper::test::productWithoutChannels());
    p.prepareToPlay (48000.0, 128);
    ASSERT_TRUE (p.isCabinetMissing());

    std::atomic<bool> stop { false };
    std::atomic<std::int64_t> heapCalls { 0 };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            for (int i = 0; i < 128; ++i)
                buffer.setSample (0, i, 0.1f * std::sin (0.05f * static_cast<float> (i))), buffer.setSample (1, i, 0.0f);
            {
                // The check covers processBlock alone. The buffers are made before the loop, so
                // the count holds nothing but the processor's own heap calls on this thread.
                vesper::test::ScopedAllocationCheck check;
                p.processBlock (buffer, midi);
                heapCalls += check.allocations() + check.frees();
            }
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    vesper::test::TemporaryFolder folder;
    const auto file = folder.get().getChildFile ("room.wav");
    ASSERT_TRUE (writeShortResponse (file, 0.5f));
    ASSERT_TRUE (p.addCabIrFile (file));
    // The result is kept and tested after the audio thread has been joined. applySettings is not
    // called here: the response has to arrive through the timer while audio runs.
    const bool applied = vesper::test::pumpMessagesUntil ([&p] { return ! p.isCabinetMissing(); }, 5000);

    std::mt19937 random (7);
    auto& state = p.parameterState();
    for (int step = 0; step < 60; ++step)
    {
        // The values are normalised, so the delay switch flips on and off as the random number
        // crosses the middle, while the others move through their ranges.
        for (const char* id : { ids::inTrim, ids::outTrim, ids::cabTrim, ids::preampGain, ids::reverbMix, ids::delayOn })
            state.getParameter (id)->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
        vesper::test::pumpMessagesUntil ([] { return false; }, 10);
    }
    stop = true;
    audio.join();

    EXPECT_TRUE (applied) << "the timer installs the added response";
    EXPECT_EQ (heapCalls.load(), 0);
    // Without this, an audio thread that hardly ran would meet the heap check trivially.
    EXPECT_GT (blocks.load(), 20);
}

TEST (Processor, AMissingCabinetIsMutedAndAUserResponseIsConvolved)
{
    AmpProcessor p (vesper::test::productWithoutChannels());
    switchLimiterOff (p);
    switchEffectsOff (p);
    p.prepareToPlay (48000.0, 480);
    const int latency = p.getLatencySamples(); // the limiter's; the convolver adds none
    // Leaves room for the later impulse at sample 10: its response starts below 410 and its next
    // two samples still fall inside the 480-sample block.
    ASSERT_LT (latency, 400);
    ASSERT_TRUE (p.isCabinetMissing()); // no factory responses are installed on this machine
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 480);
    auto run = [&] (float value, int at)
    {
        buffer.clear();
        if (at >= 0)
            buffer.setSample (0, at, value), buffer.setSample (1, at, value);
        EXPECT_NO_ALLOCATION (p.processBlock (buffer, midi));
    };
    for (int i = 0; i < 10; ++i)
        run (0.5f, 100);
    // Only the last of the ten blocks is looked at, after the mute has closed, and it must be
    // exactly zero although each block carries an impulse.
    EXPECT_EQ (buffer.getMagnitude (0, 480), 0.0f);

    vesper::test::TemporaryFolder folder;
    const auto file = folder.get().getChildFile ("tiny cab.wav");
    ASSERT_TRUE (writeShortResponse (file, 0.5f));
    ASSERT_TRUE (p.addCabIrFile (file));
    EXPECT_EQ (p.parameterState().state.getProperty ("cab_ir_name").toString(), "tiny cab");
    // Adding the file only stores the choice; applying the settings installs the response. It is
    // called directly so that the test need not wait for the timer.
    p.applySettings();
    EXPECT_FALSE (p.isCabinetMissing());

    for (int i = 0; i < 20; ++i) // past the mute's release and the convolver's crossfade
        run (0.0f, -1);
    run (1.0f, 10);
    const int at = 10 + latency;
    const float first = buffer.getSample (0, at);
    EXPECT_GT (std::abs (first), 0.01f);
    EXPECT_NEAR (buffer.getSample (0, at - 1), 0.0f, 1e-6f); // nothing before the impulse
    // Ratios are compared, so the overall gain given to the response does not matter: 0.4 / 0.8 =
    // 0.5 and 0.2 / 0.8 = 0.25. The tolerance leaves room for the input high-pass, and the check
    // on first above keeps the division meaningful.
    EXPECT_NEAR (buffer.getSample (0, at + 1) / first, 0.5f, 0.02f);
    EXPECT_NEAR (buffer.getSample (0, at + 2) / first, 0.25f, 0.02f);
}

TEST (Processor, RefusedCabinetFilesAreLoggedOnceWithTheReadersWords)
{
    VESPER_REQUIRE_FIXTURE (noFormat, "broken/wav_no_fmt_chunk.wav");
    const vesper::test::TemporaryHome home;
    vesper::test::EnvironmentScope environment;
    const auto factory = home.get().getChildFile ("Factory");
    // Set before the processor is built, so that its factory responses are looked up in the
    // temporary folder.
    environment.set ("VESPER_FACTORY_DIR", factory.getFullPathName());
    const auto* row = factoryIrRow (defaultFactoryIr);
    const auto path = factoryIrPath (juce::String (row->category.data(), row->category.size()),
                                     juce::String (row->fileName.data(), row->fileName.size()));
    const auto factoryFile = factory.getChildFile (path);
    ASSERT_TRUE (factoryFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (noFormat.copyFileTo (factoryFile)); // a damaged factory response
    ASSERT_TRUE (factory.getChildFile ("sets").createDirectory());
    // The set file lists the response for this edition, so the damaged file counts as installed
    // and gets as far as being read.
    ASSERT_TRUE (factory.getChildFile ("sets/VesperAmp.txt").replaceWithText (path + "\n"));

    AmpProcessor p (vesper::test::productWithoutChannels());
    const auto key = p.getProduct().keyText();
    p.prepareToPlay (48000.0, 256);
    // Settings are applied over and over by the timer, so a file that stays damaged must not add a
    // log line at each poll.
    for (int poll = 0; poll < 3; ++poll)
        p.applySettings();
    EXPECT_EQ (p.refusedCabinetName(), juce::String (row->fileName.data(), row->fileName.size()));
    auto lines = vesper::test::refusalsOf (key, factoryFile);
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].endsWith (": audio data before the format")) << lines[0];

    // Files the player chooses, read where they lie, each chosen twice.
    struct Case
    {
        const char* name;
        const char* says; // the reader's words in the refusal
    };
    const Case cases[] = {
        { "broken/wav_empty.wav", "(empty file)" },
        { "broken/wav_riff_only.wav", "(" },
        { "broken/aiff_rate_zero.aif", "(sample rate outside" },
        { "broken/wav_over_8MiB.wav", "larger than 8 MB (8,388,608 bytes)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = vesper::test::fixture (c.name);
        // A fixture that is not available comes back as an empty File, and its case is passed
        // over.
        if (file == juce::File())
            continue;
        juce::String refusal;
        EXPECT_FALSE (p.addCabIrFile (file, &refusal));
        EXPECT_FALSE (p.addCabIrFile (file));
        EXPECT_TRUE (refusal.contains (c.says)) << refusal;
        lines = vesper::test::refusalsOf (key, file);
        ASSERT_EQ (lines.size(), 1);
        // The log gives the full path where the message has its own opening, followed by the same
        // reason. A refusal "x: reason" must therefore end the line as "<path>: reason".
        EXPECT_TRUE (lines[0].endsWith (file.getFullPathName() + ": " + refusal.fromFirstOccurrenceOf (": ", false, false))) << lines[0];
    }
}

TEST (Processor, TheAudioThreadOnlyCrossfadesWhileResponsesChange)
{
    AmpProcessor p (vesperProduct());
    p.prepareToPlay (48000.0, 256);
    vesper::test::TemporaryFolder folder;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 256);
    std::mt19937 rng (9);
    for (int change = 0; change < 100; ++change)
    {
        // Seven names are used in turn with new contents each time: changes 0 and 7 both write
        // "cab 0.wav", with second samples scaled by 0.1 and 0.156. A response remembered by name
        // alone would be out of date.
        const auto file = folder.get().getChildFile ("cab " + juce::String (change % 7) + ".wav");
        ASSERT_TRUE (writeShortResponse (file, 0.1f + 0.008f * static_cast<float> (change)));
        ASSERT_TRUE (p.addCabIrFile (file));
        p.applySettings(); // message thread: prepares the response and hands it to the convolver
        for (int block = 0; block < 3; ++block)
        {
            fillGuitarLike (buffer, block * 256, rng);
            EXPECT_NO_ALLOCATION (p.processBlock (buffer, midi));
            EXPECT_TRUE (allFinite (buffer));
        }
    }
    EXPECT_FALSE (p.isCabinetMissing());
}

namespace
{
/** A stereo bass processor with the cabinet off, at 48 kHz with blocks of 64. */
std::unique_ptr<AmpProcessor> stereoBassProcessor()
{
    // Static, so the product is built once and outlives the processors returned from here.
    static const Product bass = []
    {
        Product p = vesperProduct();
        p.kind = EditionKind::bass;
        return p;
    }();
    auto p = std::make_unique<AmpProcessor> (bass);
    switchCabinetOff (*p);
    setLayout (*p, juce::AudioChannelSet::stereo());
    p->prepareToPlay (48000.0, 64);
    return p;
}

/** Runs `channels` copies of `signal` from `offset` through `p` in one block; channel 0 back. */
std::vector<float> runCopies (AmpProcessor& p, const std::vector<float>& signal, int offset, int n, int channels, std::int64_t& heapCalls)
{
    juce::AudioBuffer<float> buffer (channels, n);
    for (int c = 0; c < channels; ++c)
        buffer.copyFrom (c, 0, signal.data() + offset, n);
    juce::MidiBuffer midi;
    {
        vesper::test::ScopedAllocationCheck check;
        p.processBlock (buffer, midi);
        heapCalls += check.allocations() + check.frees();
    }
    return channels > 0 ? std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + n) : std::vector<float> {};
}
} // namespace

TEST (ProcessorBassBlocks, AHostWithFewerChannelsIsWidenedAndOneWithNoneStillAdvancesTheChain)
{
    const auto signal = vesper::test::pluckedSignal (48000);
    // Block sizes, some longer than the prepared 64; each case runs both processors alike except
    // for what the host hands over.
    struct Case
    {
        const char* what;
        int hostChannels; // 1: a mono buffer into the stereo chain; 0: no channel at all
    };
    for (const auto& c : { Case { "mono host", 1 }, Case { "no channel", 0 } })
    {
        SCOPED_TRACE (c.what);
        auto widened = stereoBassProcessor();
        auto reference = stereoBassProcessor();
        std::int64_t heapCalls = 0, ignored = 0;
        int offset = 0;
        // Both processors first get 328 samples of the same stereo signal, so their filters and
        // tails hold equal, non-silent state when the host's buffers start to differ.
        for (const int n : { 64, 200, 64 }) // both ring with the same tails first
        {
            (void) runCopies (*widened, signal, offset, n, 2, ignored);
            (void) runCopies (*reference, signal, offset, n, 2, ignored);
            offset += n;
        }
        // 200 and 129 exceed the prepared 64 and are cut into pieces, 64 + 64 + 64 + 8 and 64 + 64
        // + 1, so widening has to read the right part of the host's buffer for each piece.
        for (const int n : { 64, 1, 200, 37, 64, 129 })
        {
            const auto got = runCopies (*widened, signal, offset, n, c.hostChannels, heapCalls);
            // For a host without channels the reference hears silence. The silent vector is as
            // long as the signal, so the same offset stays valid in both.
            const auto want = runCopies (*reference, c.hostChannels == 0 ? std::vector<float> (signal.size(), 0.0f) : signal, offset, n, 2, ignored);
            if (c.hostChannels > 0)
            {
                EXPECT_EQ (got, want) << "block of " << n; // the mono host feeds both work channels
            }
            offset += n;
        }
        // Afterwards both play the same signal: the silent run moved the chain as silence does.
        for (const int n : { 64, 64, 64, 64 })
        {
            const auto got = runCopies (*widened, signal, offset, n, 2, ignored);
            const auto want = runCopies (*reference, signal, offset, n, 2, ignored);
            // In the case without channels this is the real proof, as nothing could be compared
            // before: a chain that had stood still would now play tails 495 samples behind the
            // reference.
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (got[(size_t) i], want[(size_t) i], 1e-6f) << offset + i;
            offset += n;
        }
        // Only the blocks with the host's reduced channel count are counted; the warm-up and the
        // reference runs go into the ignored total.
        EXPECT_EQ (heapCalls, 0);
    }
}
