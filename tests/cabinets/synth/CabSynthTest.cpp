/*
 * Exercises cabinet rendering from the WAV bytes it writes up to the pool jobs that run it. Two
 * small decoders read samples and header words back out of the finished block, so the checks see
 * what a WAV reader would see. The rendering tests pass a cache pointer owned by the caller; the
 * first render fills it, and later calls with the same pointer may reuse its two microphone slots.
 * Blend and equaliser are applied after those slots, so changing them must not cause a new
 * microphone render. The job tests run completions directly through a callback and poll atomic
 * flags until they arrive.
 */
#include "cabinets/catalogue/BuiltinCabs.h"
#include "cabinets/synth/CabSynth.h"

#include <gtest/gtest.h>

#include <atomic>

#include <cmath>
#include <cstring>
#include <limits>

using namespace cabir::synth;

namespace
{
// Skips the 44-byte header and joins three little-endian bytes. Values with bit 23 set are moved
// down by 2^24 to restore the sign: 0x800000 is 8388608, minus 16777216 gives -8388608. There is
// no bounds check, so the caller keeps i below the sample count.
std::int32_t sampleAt (const juce::MemoryBlock& wav, std::size_t i)
{
    const auto* p = static_cast<const unsigned char*> (wav.getData()) + 44 + 3 * i;
    std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    return (v & 0x800000) != 0 ? v - 0x1000000 : v;
}

// Reads a little-endian 32-bit header field. The top byte is made unsigned before the shift
// because a byte of 0x80 or more moved up by 24 does not fit a signed int.
std::uint32_t wordAt (const juce::MemoryBlock& wav, std::size_t offset)
{
    const auto* p = static_cast<const unsigned char*> (wav.getData()) + offset;
    return static_cast<std::uint32_t> (p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<std::uint32_t> (p[3]) << 24);
}
} // namespace

TEST (CabSynthWav, LayoutAndSampleConversion)
{
    const auto wav = writeWav24 ({ 1.0f, -1.0f, -1.5f, 0.5f, 0.0f });
    // Five samples take 15 bytes, and RIFF pads an odd chunk to an even length, hence the extra 1.
    // The data size at offset 40 still says 15, while the RIFF size at offset 4 counts the pad: 60
    // - 8 = 52.
    ASSERT_EQ (wav.getSize(), 44u + 15u + 1u);
    EXPECT_EQ (std::memcmp (wav.getData(), "RIFF", 4), 0);
    EXPECT_EQ (wordAt (wav, 4), wav.getSize() - 8);
    EXPECT_EQ (std::memcmp (static_cast<const char*> (wav.getData()) + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ (wordAt (wav, 24), 48000u);
    // Bytes per second for one channel: 48000 frames of 3 bytes.
    EXPECT_EQ (wordAt (wav, 28), 144000u);
    EXPECT_EQ (wordAt (wav, 40), 15u);
    // Full scale is lopsided: +1.0 would be 8388608, one more than 24 bits can hold, so it is
    // limited to 8388607, while -1.0 fits exactly and -1.5 is limited to the same value.
    EXPECT_EQ (sampleAt (wav, 0), 8388607);
    EXPECT_EQ (sampleAt (wav, 1), -8388608);
    EXPECT_EQ (sampleAt (wav, 2), -8388608);
    EXPECT_EQ (sampleAt (wav, 3), 4194304);
    EXPECT_EQ (static_cast<const unsigned char*> (wav.getData())[59], 0);
    // Two samples make 6 bytes, already even, so no pad is added: 44 + 6 = 50.
    EXPECT_EQ (writeWav24 ({ 0.0f, 0.0f }).getSize(), 50u);
    // Values that are not finite become silence; infinity is not limited to full scale as -1.5 is.
    const auto odd = writeWav24 ({ std::nanf (""), std::numeric_limits<float>::infinity() });
    EXPECT_EQ (sampleAt (odd, 0), 0);
    EXPECT_EQ (sampleAt (odd, 1), 0);
}

TEST (CabSynthEq, FlatEqualiserChangesNothingAndCutsAreBuilt)
{
    std::vector<float> mix { 0.5f, -0.25f, 0.1f, 0.0f }, a = mix, b = mix;
    cabir::Eq eq;
    eq.on = true;
    // A bell this close to 0 dB must leave the samples bit for bit equal, which is why the vectors
    // are compared exactly although the equaliser is on.
    eq.bells[0].db = 0.04;
    auto mix2 = mix;
    applyRequestEq (eq, mix2, a, b);
    EXPECT_EQ (mix2, mix);
    // A bell or low-pass at 21600 Hz also has no effect, even with 6 dB of gain. The high-pass
    // below is limited to that same frequency but still filters.
    eq.bells[1].hz = 21600;
    eq.bells[1].db = 6;
    eq.lowPass = 21600;
    applyRequestEq (eq, mix2, a, b);
    EXPECT_EQ (mix2, mix);
    eq.highPass = 30000;   // clamped to 21600: a strong cut of this short signal
    applyRequestEq (eq, mix2, a, b);
    EXPECT_NE (mix2, mix);
    double peak = 0.0;
    for (const float v : mix2)
        peak = std::max (peak, std::abs (static_cast<double> (v)));
    // The cut alone would lower this signal, so a peak of 0.5 shows that the mix is rescaled after
    // filtering.
    EXPECT_NEAR (peak, 0.5, 1e-6);
}

TEST (CabSynth, EveryCatalogueCabinetRendersRepeatably)
{
    for (const int kind : { cabir::bassCatalogue, cabir::guitarCatalogue })
    {
        const auto& list = cabir::builtinCabs (kind);
        ASSERT_EQ (list.size(), 12u);
        for (const auto& entry : list)
        {
            // A new cache for each cabinet, so no response from the previous entry can be picked
            // up.
            std::unique_ptr<RenderCache> cache;
            const auto result = synthesizeCabWav (cache, entry.state, true, 4);
            ASSERT_NE (result.wav, nullptr);
            const std::size_t samples = (static_cast<std::size_t> (wordAt (*result.wav, 40))) / 3;
            // 4800 samples at 48 kHz are 0.1 s.
            EXPECT_EQ (samples, 4800u) << entry.label;
            std::int32_t peak = 0;
            for (std::size_t i = 0; i < samples; ++i)
                peak = std::max (peak, std::abs (sampleAt (*result.wav, i)));
            EXPECT_NEAR (peak, 4194304, 2) << entry.label;   // scaled to a 0.5 peak: the render is finite and not silent

            // Separate parts are returned when both microphones are on and the blend lets the
            // second one through; otherwise the pointer is null.
            const bool pair = entry.state.micB.on && entry.state.micA.on && entry.state.blend > 0.0;
            EXPECT_EQ (result.parts != nullptr, pair) << entry.label;
            if (pair)
            {
                const auto& parts = *result.parts;
                ASSERT_EQ (parts.partA.size(), samples);
                // Checks 50 spread-out samples. The float parts must add up to the stored mix
                // within two 24-bit steps, which leaves room for rounding.
                for (std::size_t i = 0; i < samples; i += 97)
                    EXPECT_NEAR ((parts.partA[i] + parts.partB[i]) * 8388608.0, sampleAt (*result.wav, i), 2.0) << entry.label;
            }

            // Starts from an empty cache again and passes 1 instead of 4 as the last argument; the
            // bytes must not depend on it.
            std::unique_ptr<RenderCache> other;
            const auto again = synthesizeCabWav (other, entry.state, true, 1);
            EXPECT_EQ (*again.wav, *result.wav) << entry.label;
        }
    }
}

TEST (CabSynth, SlotsAreReusedAndClearedOnTextChange)
{
    cabir::State request = cabir::builtinCabs (cabir::guitarCatalogue)[0].state;
    std::unique_ptr<RenderCache> cache;
    const auto first = synthesizeCabWav (cache, request, true);
    ASSERT_NE (cache, nullptr);
    // These are copies, since the later calls may rewrite the slots they came from.
    const auto keyA = cache->slotA.key, keyB = cache->slotB.key;
    EXPECT_FALSE (keyA.empty());
    EXPECT_FALSE (keyB.empty());
    EXPECT_EQ (cache->text, CabText::guitar);

    // Poison the stored response: a cache hit must hand it back without rendering.
    cache->slotA.response.assign (cache->slotA.response.size(), 0.0);
    cache->slotA.response[5] = 1.0;
    auto blendChange = request;
    blendChange.blend = 0.7;
    blendChange.eq.on = false;
    const auto hit = synthesizeCabWav (cache, blendChange, true);
    EXPECT_EQ (cache->slotA.key, keyA);
    EXPECT_EQ (cache->slotA.response[5], 1.0);
    // The planted impulse or the new blend could each change these bytes, so it is the two checks
    // above that prove the reuse.
    EXPECT_NE (*hit.wav, *first.wav);

    cabir::State bass = cabir::builtinCabs (cabir::bassCatalogue)[0].state;
    (void) synthesizeCabWav (cache, bass, true);
    EXPECT_EQ (cache->text, CabText::bass);
    EXPECT_TRUE (cache->slotB.key.empty());   // single microphone: slot b cleared, not refilled
}

TEST (CabSynth, MicrophoneChoiceRules)
{
    cabir::State request;
    request.box = "1x12-open";
    request.micB.on = true;
    // The second microphone is on, but at blend 0 it adds nothing, so no parts are made.
    request.blend = 0.0;
    std::unique_ptr<RenderCache> cache;
    EXPECT_EQ (synthesizeCabWav (cache, request, true).parts, nullptr);

    request.micA.on = false;
    request.blend = 0.5;
    const auto onlyB = synthesizeCabWav (cache, request, true);
    EXPECT_EQ (onlyB.parts, nullptr);
    // With the first microphone off, the second one is rendered into slot a; the model name in the
    // key shows whose response it holds.
    EXPECT_NE (cache->slotA.key.find ("|u87|"), std::string::npos);

    // Blend 1 leaves part a silent and the mix equal to part b; invert flips part b.
    request.micA.on = true;
    request.blend = 1.0;
    const auto full = synthesizeCabWav (cache, request, true);
    ASSERT_NE (full.parts, nullptr);
    for (std::size_t i = 0; i < full.parts->partA.size(); i += 50)
        EXPECT_EQ (full.parts->partA[i], 0.0f);
    // Exact negation can be expected because part a is silent here: flipping part b turns the sum
    // over without changing its peak, so the scaling stays the same. With both parts sounding, the
    // peak could move.
    request.invert = true;
    const auto inverted = synthesizeCabWav (cache, request, true);
    for (std::size_t i = 0; i < full.parts->partB.size(); i += 50)
        EXPECT_EQ (inverted.parts->partB[i], -full.parts->partB[i]);

    // An unknown box renders from the bass text's defaults: no drivers, silence.
    cabir::State unknown;
    unknown.box = "9x9-nothing";
    const auto silent = synthesizeCabWav (cache, unknown, true);
    EXPECT_EQ (cache->text, CabText::bass);
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_EQ (sampleAt (*silent.wav, i), 0);
}

TEST (CabSynth, AlignOffKeepsTheFartherMicrophoneLate)
{
    cabir::State request;
    request.box = "1x12-open";
    request.micA = { true, "sm57", 0.0, 0.0, 0.03, 0.0 };
    request.micB = { true, "md421", 0.0, 0.0, 0.6, 0.0 };
    request.align = false;
    std::unique_ptr<RenderCache> cache;
    const auto result = synthesizeCabWav (cache, request, true);
    // Finds the first sample above a tenth of the part's own peak, so a quieter microphone is not
    // judged later for its level. A silent part gives 0. The result is a double so that
    // differences may be negative.
    const auto onset = [] (const std::vector<float>& part) {
        float peak = 0.0f;
        for (const float v : part)
            peak = std::max (peak, std::abs (v));
        for (std::size_t i = 0; i < part.size(); ++i)
            if (std::abs (part[i]) > 0.1f * peak)
                return static_cast<double> (i);
        return 0.0;
    };
    // The extra path is 0.57 m, which at 343 m/s and 48 kHz is about 79.8 samples. The margin of 8
    // allows for the two models having different onsets.
    EXPECT_NEAR (onset (result.parts->partB) - onset (result.parts->partA), (0.6 - 0.03) / 343.0 * 48000.0, 8.0);
    request.align = true;
    const auto aligned = synthesizeCabWav (cache, request, true);
    EXPECT_NEAR (onset (aligned.parts->partB), onset (aligned.parts->partA), 8.0);
}

TEST (CabSynth, StateFromTextAndDrawnCache)
{
    const auto [parsed, ok] = stateFromText ("cabir = 1\nbox = \"2x12-open\"\n");
    EXPECT_TRUE (ok);
    EXPECT_EQ (parsed.box, "2x12-open");
    // Box names are matched by case. One bad value rejects the whole text, and the caller gets a
    // default state along with false.
    const auto [fallback, bad] = stateFromText ("cabir = 1\nbox = \"4x12-Closed\"\n");
    EXPECT_FALSE (bad);
    EXPECT_EQ (fallback, cabir::State {});

    // A null second argument only looks up; a non-null one stores under the name, replaces what
    // was there and returns it. The pointer comparisons below check for the same block, not equal
    // bytes.
    EXPECT_EQ (drawnCabCache ("cab-test-unknown", nullptr).wav, nullptr);
    CabSynthResult first { std::make_shared<const juce::MemoryBlock> (writeWav24 ({ 0.1f })), nullptr };
    CabSynthResult second { std::make_shared<const juce::MemoryBlock> (writeWav24 ({ 0.2f })), nullptr };
    EXPECT_EQ (drawnCabCache ("cab-test", &first).wav, first.wav);
    EXPECT_EQ (drawnCabCache ("cab-test", &second).wav, second.wav);
    EXPECT_EQ (drawnCabCache ("cab-test", nullptr).wav, second.wav);
}

TEST (CabSynthJobs, DrawnOnceIsACacheHitTheSecondTime)
{
    juce::ThreadPool pool (1);
    // Runs the completion at once on whichever thread posts it, so the flags it sets are atomic.
    const PostCompletion runHere = [] (std::function<void()> completion) { completion(); };
    auto cache = std::make_shared<std::unique_ptr<RenderCache>>();
    const auto request = cabir::builtinCabs (cabir::guitarCatalogue)[6].state;
    std::vector<CabSynthResult> results;
    for (int i = 0; i < 2; ++i)
    {
        std::atomic<bool> finished { false };
        queueDrawnOnce (
            pool, cache, request, "job-test-cab",
            [&] (CabSynthResult r, cabir::State, juce::String) {
                // The result is stored before the flag is raised, so once the test sees the flag
                // it can read the vector.
                results.push_back (r);
                finished = true;
            },
            runHere);
        // Waits up to 1200 times 50 ms, a minute, before giving up.
        for (int spin = 0; spin < 1200 && ! finished; ++spin)
            juce::Thread::sleep (50);
        ASSERT_TRUE (finished);
    }
    ASSERT_EQ (results.size(), 2u);
    EXPECT_EQ (results[0].wav, results[1].wav);   // the same stored block, not a second render

    std::atomic<bool> ran { false };
    // Queued ahead of the fresh request on a pool with one thread, so by the time the fresh one
    // has finished this one has had its turn and the check on it means something.
    queueCabSynth (pool, cache, request, false, [] { return false; }, [&] (CabSynthResult, cabir::State) { ran = true; }, runHere);
    std::atomic<bool> fresh { false };
    queueCabSynth (pool, cache, request, false, [] { return true; }, [&] (CabSynthResult r, cabir::State) { fresh = r.wav != nullptr; }, runHere);
    for (int spin = 0; spin < 1200 && ! fresh; ++spin)
        juce::Thread::sleep (50);
    EXPECT_TRUE (fresh);
    EXPECT_FALSE (ran);   // a stale request does nothing
}
