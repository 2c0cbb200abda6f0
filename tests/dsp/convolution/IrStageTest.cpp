/*
 * Tests the stage that stores a response, resamples or normalises it where needed, and hands it to
 * the convolver it owns. setImpulse installs at once if the convolver can take the response;
 * otherwise the response stays pending until a later tryInstall succeeds, which runOnes calls
 * after each block. Many tests use one-sample responses and constant input, so an output sample
 * directly shows the gain in force or the mix of two gains. The last test runs processBlock on its
 * own thread while this one sets and installs responses.
 */
#include "dsp/convolution/IrStage.h"

#include "dsp/convolution/FlushConvolver.h"
#include "dsp/convolution/ResampleSinc.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/ConvReference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using meridian::dsp::IrStage;
using meridian::dsp::PartitionedConvolver;

namespace
{
constexpr double rate = 48000.0;

// A failed ASSERT_TRUE in a void helper returns from the helper only, so the calling test would
// carry on with a stage that is not ready.
void prepareRigStage (IrStage& stage, int channels)
{
    ASSERT_TRUE (stage.prepare (rate, channels, 64, IrStage::maxIrLengthFor (IrStage::rigIrSeconds, rate)));
}

// Runs constant-one blocks of 64 with the timer's retry after each; returns channel 0.
std::vector<float> runOnes (IrStage& stage, int samples)
{
    std::vector<float> out;
    std::vector<float> left (64), right (64);
    float* pointers[2] = { left.data(), right.data() };
    // Rounds up to whole blocks: 3000 samples run as 47 blocks, or 3008 samples.
    for (int done = 0; done < samples; done += 64)
    {
        // The convolver overwrites its input, so the ones must be written again before each block.
        std::fill (left.begin(), left.end(), 1.0f);
        std::fill (right.begin(), right.end(), 1.0f);
        EXPECT_NO_ALLOCATION (stage.convolver().processBlock (pointers, 64));
        out.insert (out.end(), left.begin(), left.end());
        // Called between blocks, so a waiting response can start on a multiple of 64 samples only.
        stage.tryInstall();
    }
    return out;
}
} // namespace

TEST (IrStage, PrepareSizesTheConvolverForItsOwnersLengths)
{
    EXPECT_EQ (IrStage::maxIrLengthFor (IrStage::cabinetIrSeconds, 48000.0), 240000);
    EXPECT_EQ (IrStage::maxIrLengthFor (IrStage::rigIrSeconds, 48000.0), 4800);
    EXPECT_EQ (IrStage::maxIrLengthFor (IrStage::cabinetIrSeconds, 3000000.0), 15000000);
    // 6 seconds at 3 MHz would be 18000000 samples, so the result is capped at the convolver's
    // limit.
    EXPECT_EQ (IrStage::maxIrLengthFor (6.0, 3000000.0), PartitionedConvolver::maxIrLength);

    IrStage stage;
    EXPECT_TRUE (stage.normalises());
    prepareRigStage (stage, 2);
    EXPECT_TRUE (stage.ready());
    EXPECT_FALSE (stage.normalises());
    EXPECT_EQ (stage.channels(), 2);
    EXPECT_EQ (stage.maxBlock(), 64);
    // 4800 samples leave 2752 after the first 2048, which takes two partitions of 2048.
    EXPECT_EQ (stage.convolver().stageLayout (4).partCount, 2);
}

TEST (IrStage, RefusedPreparationLeavesTheResponsePendingAndTheOwnerSilent)
{
    struct Case { double rate; int channels; int maxLength; };
    // Each row breaks one limit: no rate, a rate above 3 MHz, a third channel, and one sample more
    // than the convolver takes.
    for (const auto& c : { Case { 0.0, 2, 4800 }, Case { 3000001.0, 2, 4800 }, Case { 48000.0, 3, 4800 },
                           Case { 48000.0, 1, PartitionedConvolver::maxIrLength + 1 } })
    {
        SCOPED_TRACE (c.rate);
        IrStage stage;
        EXPECT_FALSE (stage.prepare (c.rate, c.channels, 64, c.maxLength));
        EXPECT_FALSE (stage.ready());
        const float one = 1.0f;
        // The response is stored although the stage is not ready, but tryInstall has to keep
        // refusing it.
        stage.setImpulse (&one, 1, 48000.0);
        EXPECT_TRUE (stage.pending());
        EXPECT_FALSE (stage.tryInstall());

        // The cabinet stage's flush and a stray process call stay harmless.
        std::vector<float> left (64, 0.3f), right (64, 0.3f);
        meridian::dsp::flushConvolver (stage, true, c.channels, left, right, 64);
        float* pointers[2] = { left.data(), right.data() };
        stage.convolver().processBlock (pointers, 64);
        // The buffer held 0.3 before, so 0 shows that an unprepared convolver writes silence
        // instead of passing its input through.
        EXPECT_EQ (left[10], 0.0f);
    }
}

TEST (IrStage, ResamplesForeignRatesAndKeepsTheLevel)
{
    IrStage stage;
    // A stage prepared this way does not normalise, so the stored samples can be compared directly
    // with the resampler's output.
    prepareRigStage (stage, 1);
    const auto response = vesper::test::convNoise (1000, 8);
    stage.setImpulse (response.data(), 1000, 44100.0);
    std::vector<float> expected;
    meridian::dsp::resampleSinc (expected, response.data(), 1000, 44100.0, 48000.0, {});
    // 1000 * 48000 / 44100 is 1088.4, stored as 1088 samples. The factor 0.91875 below is 44100 /
    // 48000: more samples per second would otherwise raise the sum of the response, and with it
    // the level.
    ASSERT_EQ (stage.storedResponse().size(), 1088u);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_FLOAT_EQ (stage.storedResponse()[i], expected[i] * 0.91875f) << i;

    // Rates too close, too low or not given are taken as the stage's own.
    for (const double same : { 48000.01, 7999.0, 0.0, std::nan ("") })
    {
        SCOPED_TRACE (same);
        stage.setImpulse (response.data(), 1000, same);
        ASSERT_EQ (stage.storedResponse().size(), 1000u);
        EXPECT_TRUE (std::equal (response.begin(), response.end(), stage.storedResponse().begin()));
    }

    // Nothing to load changes nothing.
    stage.setImpulse (nullptr, 10, 48000.0);
    stage.setImpulse (response.data(), 0, 48000.0);
    stage.setImpulse (response.data(), 10, 1e-300); // copied: below 8 kHz
    // The ten samples keep their number because no rate conversion takes place.
    EXPECT_EQ (stage.storedResponse().size(), 10u);
}

TEST (IrStage, NormalisationBringsTheWeightedPowerToOneWithin30Db)
{
    struct Case { float value; float gain; };
    // The limits are factors of 31.6 and 1 / 31.6. 0.1 gets its full gain of 10, while 0.002 would
    // need 500 and 100 would need 0.01, so both stop at a limit; silence keeps gain 1 because no
    // gain could bring it to one.
    for (const auto& c : { Case { 1.0f, 1.0f }, Case { 0.1f, 10.0f }, Case { 0.002f, 31.622776f },
                           Case { 0.0f, 1.0f }, Case { 100.0f, 0.031622775f } })
    {
        SCOPED_TRACE (c.value);
        IrStage fresh; // normalises until its owner prepares it
        std::vector<float> response (300, 0.0f);
        response[0] = c.value;
        fresh.setImpulse (response.data(), 300, 48000.0);
        // The error allowed is absolute for results up to 1 and relative above: 100 * 0.0316 =
        // 3.16 may be off by 0.000316.
        EXPECT_NEAR (fresh.storedResponse()[0], c.value * c.gain, 1e-4 * std::max (1.0f, c.value * c.gain));
        EXPECT_TRUE (fresh.pending()) << "not ready, so it waits";
    }
}

// Responses set while a hand-over runs wait; of several only the last is installed, once
// the running crossfade is over, and nothing in between is lost or heard out of turn.
TEST (IrStage, QuickSwapsEndOnTheLastResponse)
{
    IrStage stage;
    prepareRigStage (stage, 2);
    // C is the lowest of the four gains, so hearing even part of it would pull the output below
    // B's 0.5.
    const float a = 1.0f, b = 0.5f, c = 0.25f, d = 2.0f;
    stage.setImpulse (&a, 1, rate);
    EXPECT_FALSE (stage.pending());
    runOnes (stage, 3000); // A has faded in

    stage.setImpulse (&b, 1, rate);
    EXPECT_FALSE (stage.pending());
    // 128 samples leave B's fade of 2400 unfinished, which is why C and then D have to wait.
    auto out = runOnes (stage, 128);
    stage.setImpulse (&c, 1, rate);
    EXPECT_TRUE (stage.pending());
    stage.setImpulse (&d, 1, rate);
    EXPECT_TRUE (stage.pending());
    // B's fade ends inside the block from 2368 to 2431, so D can start at sample 2432 at the
    // earliest, and out[2399] is still B alone.
    const auto rest = runOnes (stage, 8000);
    out.insert (out.end(), rest.begin(), rest.end());
    EXPECT_FALSE (stage.pending());

    // B's fade ran to its end (2400 samples), then D's began; C was never heard.
    EXPECT_NEAR (out[2399], 0.5f, 1e-6f);
    for (const float v : out)
        ASSERT_GE (v, 0.5f - 1e-6f);
    EXPECT_NEAR (out.back(), 2.0f, 1e-6f);
}

TEST (IrStage, StereoStageFiltersBothChannelsWithTheMonoResponse)
{
    IrStage stage;
    prepareRigStage (stage, 2);
    const float half = 0.5f;
    stage.setImpulse (&half, 1, rate);
    // Opposite signs would reveal swapped or mixed channels. 4000 samples also outlast the fade of
    // 2400, so the last sample has the full gain.
    std::vector<float> left (4000, 1.0f), right (4000, -1.0f);
    float* pointers[2] = { left.data(), right.data() };
    EXPECT_NO_ALLOCATION (stage.convolver().processBlock (pointers, 4000));
    EXPECT_NEAR (left.back(), 0.5f, 1e-6f);
    EXPECT_NEAR (right.back(), -0.5f, 1e-6f);
}

TEST (IrStage, FlushWashesTheConvolverOverSilence)
{
    IrStage stage;
    prepareRigStage (stage, 1);
    const auto response = vesper::test::convNoise (4000, 2);
    stage.setImpulse (response.data(), 4000, rate);
    auto noise = vesper::test::convNoise (6000, 3);
    float* pointers[1] = { noise.data() };
    // Fills the convolver's history with noise and completes the fade, so that there is something
    // to wash out.
    stage.convolver().processBlock (pointers, 6000);

    std::vector<float> left (64, 1.0f), right (64, 1.0f);
    // Refused: stage not ready, or more samples than its scratch holds.
    meridian::dsp::flushConvolver (stage, false, 1, left, right, 64);
    meridian::dsp::flushConvolver (stage, true, 1, left, right, 65);
    EXPECT_EQ (left[0], 1.0f);

    // 100 blocks are 6400 samples, more than the 4000 of the response, so none of the noise can
    // reach the output afterwards.
    for (int i = 0; i < 100; ++i)
        EXPECT_NO_ALLOCATION (meridian::dsp::flushConvolver (stage, true, 1, left, right, 64));
    std::vector<float> zeros (256, 0.0f);
    pointers[0] = zeros.data();
    stage.convolver().processBlock (pointers, 256);
    for (const float v : zeros)
        ASSERT_EQ (v, 0.0f);
}

// The message thread sets and installs responses while the audio thread runs: every output
// is a mix of responses that were set, and the last one set is the one finally heard.
TEST (IrStage, HandsResponsesOverWhileTheAudioThreadRuns)
{
    IrStage stage;
    prepareRigStage (stage, 2);
    std::atomic<bool> loaderDone { false };
    std::atomic<int> badOutputs { 0 };
    std::atomic<int> allocatingBlocks { 0 };
    // Needs no atomic: the audio thread alone writes it, and it is read only after join.
    float lastOutput = 0.0f;

    std::thread audio ([&] {
        std::vector<float> left (64), right (64);
        float* pointers[2] = { left.data(), right.data() };
        // Counts blocks in a row that find the loader done and the convolver idle; one busy block
        // starts the count again.
        int quietBlocks = 0;
        while (quietBlocks < 100)
        {
            std::fill (left.begin(), left.end(), 1.0f);
            std::fill (right.begin(), right.end(), 1.0f);
            {
                // The check's scope holds just the process call, so that nothing else in the loop
                // counts as an allocation.
                vesper::test::ScopedAllocationCheck check;
                stage.convolver().processBlock (pointers, 64);
                if (! check.clean())
                    ++allocatingBlocks;
            }
            // A mix of silence and gains from 1 to 20 stays within 0 and 20. The negated range
            // test also catches NaN, for which both comparisons are false.
            for (std::size_t i = 0; i < 64; ++i)
                if (! (left[i] >= 0.0f && left[i] <= 20.0f + 1e-4f) || left[i] != right[i])
                    ++badOutputs;
            lastOutput = left.back();
            const bool settled = loaderDone.load() && stage.convolver().state() == PartitionedConvolver::idle;
            quietBlocks = settled ? quietBlocks + 1 : 0;
        }
    });

    for (int k = 1; k <= 20; ++k)
    {
        const auto value = static_cast<float> (k);
        stage.setImpulse (&value, 1, rate);
        // Waits 0, 300, 600 or 900 microseconds in turn, so that responses arrive at different
        // points of a running fade.
        std::this_thread::sleep_for (std::chrono::microseconds (300 * (k % 4)));
        // After every fifth value the loop waits for the installation; the values between may be
        // replaced before they are heard.
        while (k % 5 == 0 && ! stage.tryInstall())
            std::this_thread::yield();
    }
    // The value 20 has already been waited for in the loop above, so this relies on tryInstall
    // returning true when nothing is pending.
    while (! stage.tryInstall())
        std::this_thread::yield();
    // Must follow the last installation: set earlier, it could let the audio thread count its
    // quiet blocks and stop before 20 was loaded.
    loaderDone = true;
    audio.join();

    EXPECT_EQ (badOutputs.load(), 0);
    EXPECT_EQ (allocatingBlocks.load(), 0);
    EXPECT_NEAR (lastOutput, 20.0f, 1e-5f);
}
