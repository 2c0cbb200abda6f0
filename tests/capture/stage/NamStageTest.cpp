/*
 * Plays captures through NamStage and checks sound, latency and model hand-over against figures
 * worked out separately. Most tests follow one path: prepare the stage for a host rate, build a
 * model with prepareModel, install it, then call process on blocks of audio. The reference sound
 * comes from the same capture loaded directly and, for host rates other than 48 kHz, sent through
 * a SincResampler. Many process calls also run under a count of heap calls that must stay at zero,
 * since process is the audio thread's part of the work.
 */
#include "capture/nam/ModelLoader.h"
#include "capture/stage/NamStage.h"
#include "capture/stage/SincResampler.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/DelayCapture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamStageSignals.h"
#include "tests/support/NamkitModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
namespace nam = quillmark::nam;
using nam::NamStage;
using namespace vesper::test;

// CaptureAnalysisTest lists the same captures with their settling lengths, some of which come back
// here: 4093 for jcm.nam, 64 for convnet_bn.nam and 23 for wavenet.nam.
const char* const everyCapture[] = { "capture/lstm.nam",
                                     "capture/wavenet.nam",
                                     "capture/slimmable_wavenet.nam",
                                     "capture/linear_fir.nam",
                                     "capture/convnet_bn.nam",
                                     "capture/wavenet_a1_standard.nam",
                                     "capture/A2.nam",
                                     "capture/wavenet_a2_max.nam",
                                     "capture/slimmable_container.nam",
                                     "capture/wavenet_condition_dsp.nam",
                                     "real/nam/Mesa Mk3 HiGain.nam",
                                     "real/nam/ampeg.nam",
                                     "real/nam/jcm.nam",
                                     "real/nam/linear_1.nam",
                                     "real/nam/wavenet.nam",
                                     "real/nam/wavenet_minimal.nam" };

constexpr int hostBlock = 256;

/** The kit's own output at 48 kHz, the model reset and warmed as the stage does it. */
std::vector<float> kitOutput (const juce::File& file, const std::vector<float>& input, int modelBlock, int chunk)
{
    auto model = nam::loadCaptureText (readText (file));
    model->Reset (48000.0, modelBlock);
    // A model that does not prewarm itself in Reset gets one block of silence instead. Without
    // this step its first samples could differ from the stage's, and the 48 kHz comparison allows
    // no difference at all.
    if (! (model->GetPrewarmSamples() > 0 && model->GetPrewarmOnReset()))
    {
        std::vector<float> silence ((size_t) modelBlock, 0.0f), discard ((size_t) modelBlock);
        const float* in = silence.data();
        float* out = discard.data();
        model->process (&in, &out, modelBlock);
    }
    return renderMono (*model, input, chunk);
}

/** y resampled from 48 kHz to the host rate with the stage's own resampler kind. */
std::vector<float> resampledFrom48k (const std::vector<float>& y, double hostRate, size_t numOut)
{
    nam::SincResampler resampler;
    resampler.setUp (1024, 48000.0, hostRate);
    std::vector<float> out;
    std::vector<float> chunk (2048);
    // Feeds 512 samples at a time and reads after each push, so the resampler never holds much. At
    // the highest host rate used here, 96 kHz, a push yields about 1024 samples, which fits the
    // 2048 of the read buffer. A result that comes out short is filled up with zeros.
    for (size_t start = 0; start < y.size() && out.size() < numOut; start += 512)
    {
        resampler.push (y.data() + start, (int) std::min<size_t> (512, y.size() - start));
        const int n = resampler.read (chunk.data(), (int) chunk.size());
        out.insert (out.end(), chunk.begin(), chunk.begin() + n);
    }
    out.resize (numOut, 0.0f);
    return out;
}

TEST (NamStage, EveryCapturePlaysAsTheKitAt48kAndAsItsResampledResultElsewhere)
{
    for (const char* path : everyCapture)
    {
        SCOPED_TRACE (path);
        VESPER_REQUIRE_FIXTURE (file, path);
        const auto bytes = captureBytes (file);

        for (const double hostRate : { 48000.0, 44100.0, 88200.0, 96000.0 })
        {
            SCOPED_TRACE (hostRate);
            NamStage stage;
            ASSERT_FALSE (stage.prepare (hostRate, hostBlock, 1));
            auto prepared = NamStage::prepareModel (bytes, hostRate, hostBlock, 0.0f, 1, NamStage::Warm::full);
            ASSERT_NE (prepared, nullptr);
            ASSERT_TRUE (stage.install (std::move (prepared)));

            const auto match = NamStage::rateMatch (hostRate, 48000.0);
            EXPECT_EQ (stage.latencySamples(), match.latency);
            // The delay has two parts: 32 host samples on the way into the model and 32 model
            // samples on the way out, the latter converted to host samples. At 44100 Hz that is
            // 29.4 + 32 = 61.4, rounded to 61. A 48 kHz host needs no resampling and so has no
            // delay.
            EXPECT_EQ (stage.latencySamples(), hostRate == 48000.0 ? 0 : (int) std::lround (hostRate * 32.0 / 48000.0 + 32.0));

            const int numHost = (int) (hostRate * 0.25);
            std::int64_t heapCalls = 0;
            const auto played = renderStage (stage, testTone (hostRate, numHost), hostBlock, false, heapCalls);
            EXPECT_EQ (heapCalls, 0);

            if (hostRate == 48000.0)
            {
                const auto expected = kitOutput (file, testTone (48000.0, numHost), hostBlock + 16, hostBlock);
                // With no resampler in the way the samples must be equal bit for bit, so no
                // tolerance is given.
                EXPECT_EQ (played, expected);
                continue;
            }

            // The model sees the host signal 32 host samples late; the kit runs that signal at 48 kHz.
            const int modelBlock = (int) std::ceil (48000.0 / hostRate * hostBlock) + 16;
            // The tone is generated at 48 kHz with the input delay of 32 host samples built in, so
            // only the way out has to be resampled. The 256 samples beyond the quarter second
            // leave input to spare, as resampledFrom48k would otherwise pad the end with zeros.
            const auto atModelRate = testTone (48000.0, (int) (48000.0 * 0.25) + 256, 32.0 / hostRate);
            const auto reference = resampledFrom48k (kitOutput (file, atModelRate, modelBlock, 200), hostRate, played.size());

            double peak = 0.0;
            for (const float v : reference)
                peak = std::max (peak, (double) std::abs (v));
            const auto d = difference (played, reference);
            // The limits grow with the peak of a loud capture but never drop below those for a
            // peak of 1, so a very quiet capture is not held to a stricter limit than rounding
            // allows.
            EXPECT_LE (d.maximum, 1e-3 * std::max (1.0, peak));
            EXPECT_LE (d.rms, 1e-4 * std::max (1.0, peak));
        }
    }
}
} // namespace

namespace
{
// Copies the text into a shared buffer, so the bytes do not depend on the caller's string staying
// alive.
std::shared_ptr<const std::vector<std::byte>> textBytes (const std::string& text)
{
    const auto* begin = reinterpret_cast<const std::byte*> (text.data());
    return std::make_shared<const std::vector<std::byte>> (begin, begin + text.size());
}

// An absent fixture gives null, which callers turn into a skipped test. A null from prepareModel
// is passed on in the same way.
NamStage::PreparedPtr prepareFixture (const char* path, double rate, int block, int channels, float levelDb = 0.0f)
{
    const auto file = fixture (path);
    return file == juce::File() ? nullptr : NamStage::prepareModel (captureBytes (file), rate, block, levelDb, channels, NamStage::Warm::full);
}

TEST (NamStage, RateMatchAndLatencyFigures)
{
    EXPECT_EQ (NamStage::rateMatch (44100.0, 48000.0).latency, 61);
    EXPECT_TRUE (NamStage::rateMatch (44100.0, 48000.0).resample);
    // A rate within a fraction of a hertz counts as equal, so neither resampling nor latency is
    // added for 48000.4 Hz.
    EXPECT_FALSE (NamStage::rateMatch (48000.4, 48000.0).resample);
    EXPECT_EQ (NamStage::rateMatch (48000.4, 48000.0).latency, 0);
    // A negative rate means that the capture names none, and 48 kHz is taken. At a 96 kHz host the
    // latency is then 96000 x 32 / 48000 + 32 = 96.
    EXPECT_EQ (NamStage::rateMatch (96000.0, -1.0).rate, 48000.0);
    EXPECT_EQ (NamStage::rateMatch (96000.0, -1.0).latency, 96);
    // This bound depends on the host rate alone and applies the resampling formula even at 48 kHz:
    // 32 + 32 = 64, although a 48 kHz capture has no latency there.
    EXPECT_EQ (NamStage::maxLatencySamples (48000.0), 64);
    EXPECT_EQ (NamStage::maxLatencySamples (44100.0), 61);
}

TEST (NamStage, WithoutAModelAudioIsUntouchedAndBadCallsAreRefused)
{
    NamStage stage;
    stage.prepare (48000.0, 64, 1);
    std::vector<float> audio (64, 0.5f);
    float* channel = audio.data();
    // Having no model is not an error: process reports success and leaves the buffer as it was.
    // The false results below are for calls it cannot carry out.
    EXPECT_NO_ALLOCATION (EXPECT_TRUE (stage.process (&channel, 1, 64, true)));
    EXPECT_EQ (audio, std::vector<float> (64, 0.5f));
    EXPECT_FALSE (stage.process (nullptr, 1, 64, true));
    EXPECT_FALSE (stage.process (&channel, 1, -1, true));
    EXPECT_FALSE (stage.process (&channel, -1, 64, true));
    EXPECT_FALSE (stage.process (&channel, 2, 64, true)) << "more channels than prepared";
    EXPECT_EQ (stage.latencySamples(), 0);
    EXPECT_EQ (stage.modelSampleRate(), 0.0);
}

TEST (NamStage, RefusesWhatItCannotPlay)
{
    VESPER_REQUIRE_FIXTURE (file, "capture/wavenet.nam");
    auto capture = nam::parseCaptureText (readText (file));
    const auto prepare = [] (const std::string& text)
    { return NamStage::prepareModel (textBytes (text), 48000.0, 64, 0.0f, 1, NamStage::Warm::full); };

    EXPECT_NE (prepare (capture.dump()), nullptr);
    // The capture itself stays valid and only its declared rate changes. Resampling bridges the
    // host rate and 48 kHz; it does not make captures of other rates playable.
    capture["sample_rate"] = 44100;
    EXPECT_EQ (prepare (capture.dump()), nullptr) << "declared rate far from 48 kHz";
    capture["sample_rate"] = 48000.4;
    EXPECT_NE (prepare (capture.dump()), nullptr);
    EXPECT_EQ (prepare ("{\"version\": \"0.5.4\""), nullptr);
    EXPECT_EQ (prepare ("NAMZ\x01"), nullptr);
    EXPECT_EQ (prepare (""), nullptr);
    EXPECT_EQ (NamStage::prepareModel (nullptr, 48000.0, 64, 0.0f, 1, NamStage::Warm::full), nullptr);

    NamStage stage;
    EXPECT_FALSE (stage.install (nullptr));
    // "{}" parses as JSON but describes no model, so loading must fail after the parser has passed
    // it.
    EXPECT_FALSE (stage.loadModelFromMemory ("{}", 2, 0.0f));
}

TEST (NamStage, CaptureWithoutARateRunsAs48kModel)
{
    NamStage stage;
    stage.prepare (48000.0, 128, 1);
    auto prepared = prepareFixture ("real/nam/jcm.nam", 48000.0, 128, 1);
    if (prepared == nullptr)
        GTEST_SKIP() << "fixture absent";
    ASSERT_TRUE (stage.install (std::move (prepared)));
    // The stage reports the missing rate as it is, zero or below, while it runs the model at 48
    // kHz, hence no latency on this host.
    EXPECT_LE (stage.modelSampleRate(), 0.0);
    EXPECT_EQ (stage.latencySamples(), 0);
    EXPECT_EQ (stage.prewarmSamples(), 4093);
}

TEST (NamStage, LevelCorrectionUsesTheCapturesLoudness)
{
    VESPER_REQUIRE_FIXTURE (file, "capture/wavenet.nam");
    const auto model = nam::loadCaptureText (readText (file));
    ASSERT_TRUE (model->HasLoudness());
    // The correction brings the capture to -18 dB and then adds the requested -6 dB. For a capture
    // at -24 dB that would be -6 + 6 = 0 dB, a gain of 1. The factor 0.05 is the 1 / 20 of the dB
    // formula.
    const float gain = std::pow (10.0f, (-6.0f + (float) (-18.0 - model->GetLoudness())) * 0.05f);

    const auto play = [&] (bool applyLevel)
    {
        NamStage stage;
        stage.prepare (48000.0, 128, 1);
        // Each readText result lives until the end of the whole expression, so the pointer stays
        // valid while the model is loaded.
        EXPECT_TRUE (stage.loadModelFromMemory (readText (file).data(), readText (file).size(), -6.0f));
        std::int64_t heapCalls = 0;
        return renderStage (stage, testTone (48000.0, 4096), 128, applyLevel, heapCalls);
    };
    const auto plain = play (false);
    const auto levelled = play (true);
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_FLOAT_EQ (levelled[i], plain[i] * gain) << i;
}

TEST (NamStage, ALoudnessNoCaptureCouldHaveLeavesTheLevelAlone)
{
    // A unity capture: the output is the input times the level correction.
    const auto played = [] (const std::string& metadata)
    {
        auto text = vesper::test::delayCaptureText (0, 1.0f);
        // Position 1 is just behind the opening brace, so the metadata becomes the first member
        // and needs the comma after it.
        if (! metadata.empty())
            text.insert (1, R"("metadata":{"loudness":)" + metadata + "},");
        NamStage stage;
        stage.prepare (48000.0, 128, 1);
        EXPECT_TRUE (stage.loadModelFromMemory (text.data(), text.size(), 0.0f)) << metadata;
        std::int64_t heapCalls = 0;
        const auto input = testTone (48000.0, 1024);
        const auto output = renderStage (stage, input, 128, true, heapCalls);
        double in = 0.0, out = 0.0;
        for (size_t i = 0; i < output.size(); ++i)
        {
            EXPECT_TRUE (std::isfinite (output[i])) << metadata << " at " << i;
            in += std::abs (input[i]), out += std::abs (output[i]);
        }
        // The output is a scaled copy of the input, so the ratio of the summed magnitudes is the
        // gain itself.
        return 20.0 * std::log10 (out / in);
    };
    // A believable loudness L gives -18 - L dB: -24 gives +6 and 100 gives -118. The values -121,
    // -1000 and 1e30 are ignored and leave 0 dB. If -121 were accepted, the level would jump by
    // 103 dB.
    const struct
    {
        const char* loudness;
        double expectedDb;
    } cases[] { { "", 0.0 }, { "-24", 6.0 }, { "-1000", 0.0 }, { "1e30", 0.0 }, { "-121", 0.0 }, { "100", -118.0 } };
    for (const auto& c : cases)
        EXPECT_NEAR (played (c.loudness), c.expectedDb, 0.05) << "loudness " << c.loudness;
}

TEST (NamStage, MonoCaptureGainsItsSecondModelForAStereoStage)
{
    NamStage stage;
    stage.prepare (44100.0, 0, 5); // behaves as block 1, two channels
    // The model is prepared for one channel and blocks of 64, which does not match the stage's
    // settings, so install has to bring it into line and supply the second channel's model.
    auto prepared = prepareFixture ("capture/wavenet.nam", 44100.0, 64, 1);
    if (prepared == nullptr)
        GTEST_SKIP() << "fixture absent";
    ASSERT_TRUE (stage.install (std::move (prepared)));
    EXPECT_EQ (stage.latencySamples(), 61);

    stage.prepare (44100.0, 64, 2);
    const auto tone = testTone (44100.0, 2048);
    std::vector<float> left = tone, right = tone;
    for (size_t start = 0; start < tone.size(); start += 64)
    {
        float* channels[] = { left.data() + start, right.data() + start };
        EXPECT_NO_ALLOCATION (ASSERT_TRUE (stage.process (channels, 2, 64, false)));
    }
    // Both channels get the same input, so equal output means that the added model starts from the
    // same state as the first. The next check rules out that both were merely passed through.
    EXPECT_EQ (left, right);
    EXPECT_NE (left, tone);
}

TEST (NamStage, QuietStreamsAreDrainedAndCounted)
{
    struct Case
    {
        const char* path;
        int tail; // host samples at 48 kHz
    };
    // The tail is what a stream still plays after its input stops. For wavenet.nam it equals the
    // 23 samples of its settling estimate; the recurrent lstm.nam has no such length and gets
    // 24000, half a second at 48 kHz.
    for (const Case c : { Case { "capture/wavenet.nam", 23 }, Case { "capture/lstm.nam", 24000 } })
    {
        SCOPED_TRACE (c.path);
        NamStage stage;
        stage.prepare (48000.0, 256, 2);
        auto prepared = prepareFixture (c.path, 48000.0, 256, 2);
        if (prepared == nullptr)
            GTEST_SKIP() << "fixture absent";
        ASSERT_TRUE (stage.install (std::move (prepared)));

        std::vector<float> left (256, 0.1f), right (256, 0.1f);
        float* channels[] = { left.data(), right.data() };
        ASSERT_TRUE (stage.process (channels, 2, 256, true));
        EXPECT_EQ (stage.drainedSamples(), 0);
        // Dropping to one channel leaves stream 1 without input, and the stage feeds it silence
        // until its tail is over. 200 blocks are 51200 samples, more than twice the longer tail,
        // so the exact count shows that draining stops at the tail and not at a block edge (23 is
        // far less than 256).
        for (int i = 0; i < 200; ++i)
            EXPECT_NO_ALLOCATION (ASSERT_TRUE (stage.process (channels, 1, 256, true)));
        EXPECT_EQ (stage.drainedSamples(), c.tail) << "stream 1 drained once";
        for (int i = 0; i < 200; ++i)
            EXPECT_NO_ALLOCATION (ASSERT_TRUE (stage.process (channels, 0, 256, true)));
        EXPECT_EQ (stage.drainedSamples(), 2 * c.tail) << "then stream 0";
    }
}

TEST (NamStage, FullParkRingDefersPublicationUntilTheAudioThreadMovesOn)
{
    VESPER_REQUIRE_FIXTURE (file, "real/nam/linear_1.nam");
    const auto bytes = captureBytes (file);
    NamStage stage;
    stage.prepare (48000.0, 32, 1);
    const auto next = [&] { return NamStage::prepareModel (bytes, 48000.0, 32, 0.0f, 1, NamStage::Warm::light); };

    std::vector<float> audio (32, 0.25f);
    float* channel = audio.data();
    ASSERT_TRUE (stage.install (next()));
    ASSERT_TRUE (stage.process (&channel, 1, 32, true));
    // Every install replaces the current model and parks the old one. As no process call comes in
    // between, none of them can be freed, and the ring fills up exactly.
    for (int i = 0; i < NamStage::parkCapacity; ++i)
        ASSERT_TRUE (stage.install (next()));
    EXPECT_EQ (stage.parkedCount(), NamStage::parkCapacity);

    // With no room to park the current model the new one cannot replace it yet. It waits in a
    // queue, and install still reports success.
    EXPECT_TRUE (stage.install (next())) << "queued though deferred";
    EXPECT_FALSE (stage.collectGarbage()) << "the audio thread may still hold every parked model";
    EXPECT_EQ (stage.parkedCount(), NamStage::parkCapacity);

    // One process call shows that the audio thread has let go of the parked models. collectGarbage
    // can then free them and publish the waiting model, and the model that this one replaces is
    // the single one left parked. The next call has nothing to publish and returns false.
    EXPECT_NO_ALLOCATION (ASSERT_TRUE (stage.process (&channel, 1, 32, true)));
    EXPECT_TRUE (stage.collectGarbage());
    EXPECT_EQ (stage.parkedCount(), 1);
    EXPECT_FALSE (stage.collectGarbage());

    EXPECT_TRUE (stage.clearModel());
    // The earlier process calls wrote over the buffer, so it is filled afresh to show that a
    // cleared stage changes nothing.
    std::fill (audio.begin(), audio.end(), 0.25f);
    ASSERT_TRUE (stage.process (&channel, 1, 32, true));
    EXPECT_EQ (audio, std::vector<float> (32, 0.25f)) << "cleared: untouched";
    EXPECT_EQ (stage.latencySamples(), 0);
}

TEST (NamStage, PrepareMovesTheActiveModelToNewHostSettings)
{
    NamStage stage;
    stage.prepare (48000.0, 128, 1);
    auto prepared = prepareFixture ("capture/convnet_bn.nam", 48000.0, 128, 1);
    if (prepared == nullptr)
        GTEST_SKIP() << "fixture absent";
    ASSERT_TRUE (stage.install (std::move (prepared)));
    EXPECT_EQ (stage.latencySamples(), 0);
    EXPECT_EQ (stage.modelSampleRate(), 48000.0);
    EXPECT_EQ (stage.prewarmSamples(), 64);

    // No second install follows: prepare itself must refit the running model to the new rate and
    // block size. The latency becomes 88200 x 32 / 48000 + 32 = 90.8, rounded to 91.
    EXPECT_FALSE (stage.prepare (88200.0, 512, 1));
    EXPECT_EQ (stage.latencySamples(), 91);
    std::vector<float> audio = testTone (88200.0, 2048);
    float* channel = audio.data();
    EXPECT_NO_ALLOCATION (ASSERT_TRUE (stage.process (&channel, 1, 2048, true))); // in chunks of 512
}

TEST (NamStage, LightWarmSkipsTheKitsPrewarmButStillPlays)
{
    auto prepared = NamStage::prepareModel (captureBytes (fixture ("capture/wavenet_a1_standard.nam")), 48000.0, 64, 0.0f, 1,
                                            NamStage::Warm::light);
    if (fixture ("capture/wavenet_a1_standard.nam") == juce::File())
        GTEST_SKIP() << "fixture absent";
    ASSERT_NE (prepared, nullptr);
    NamStage stage;
    stage.prepare (48000.0, 64, 1);
    ASSERT_TRUE (stage.install (std::move (prepared)));
    std::vector<float> audio = testTone (48000.0, 64);
    float* channel = audio.data();
    // Only success is checked here, not the samples, because a model that skipped its full prewarm
    // may still be settling in its first block.
    EXPECT_TRUE (stage.process (&channel, 1, 64, true));
}
} // namespace

namespace
{
TEST (NamStage, ResetBringsTheModelBackToRest)
{
    for (const double rate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        NamStage stage;
        stage.prepare (rate, 128, 2);
        auto prepared = prepareFixture ("capture/wavenet.nam", rate, 128, 2);
        if (prepared == nullptr)
            GTEST_SKIP() << "fixture absent";
        ASSERT_TRUE (stage.install (std::move (prepared)));

        const auto playStereo = [&]
        {
            // The right channel gets the tone with a different offset, so streams that were
            // swapped or shared would show up in the result. Both outputs are joined into one
            // vector so that a single comparison covers them.
            auto left = testTone (rate, 1024), right = testTone (rate, 1024, 0.002);
            for (size_t start = 0; start < left.size(); start += 128)
            {
                float* channels[] = { left.data() + start, right.data() + start };
                EXPECT_TRUE (stage.process (channels, 2, 128, true));
            }
            left.insert (left.end(), right.begin(), right.end());
            return left;
        };
        const auto first = playStereo();
        stage.reset();
        // Equality must be exact, so reset has to restore the same state that a fresh install
        // leaves. The 44100 Hz round extends this to whatever the resamplers hold.
        EXPECT_EQ (playStereo(), first);
        stage.reset();
        std::vector<float> mono (128, 0.0f);
        float* channel = mono.data();
        // Going from two channels to one normally starts the drain of stream 1, as
        // QuietStreamsAreDrainedAndCounted shows. After a reset there is no tail left to play, so
        // the count must stay at 0.
        ASSERT_TRUE (stage.process (&channel, 1, 128, true));
        EXPECT_EQ (stage.drainedSamples(), 0) << "reset already fed the tails";
    }
}
} // namespace
