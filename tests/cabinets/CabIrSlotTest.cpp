/*
 * Checks how a cabinet impulse response gets from raw samples to what the slot's convolver stores,
 * with expected values worked out by hand. The shaping tests run on plain vectors, while the
 * preparation tests call prepareCabIrSlot first, fill slot.source and slot.sourceRate under
 * slot.mutex, call prepareCabIr and read convolver.storedResponse(). Hand-overs show in
 * slot.newResponse, which the tests read and clear in one exchange. The last test alternates
 * installing, block processing and retrying on a single thread.
 */
#include "cabinets/CabIrInstall.h"
#include "cabinets/CabIrSlot.h"

#include "dsp/fft/ComplexFft.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/CabirIrFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numeric>

using namespace meridian;
using namespace vesper::test;

namespace
{
/** |H| of a filtered unit impulse at `hz`, from a 65,536-point transform. */
double magnitudeAt (const std::vector<float>& impulseResponse, double rate, double hz)
{
    constexpr int size = 65536;
    std::vector<std::complex<float>> bins (size);
    // A shorter response is zero-padded to the transform size and a longer one is cut there.
    for (std::size_t i = 0; i < impulseResponse.size() && i < size; ++i)
        bins[i] = impulseResponse[i];
    dsp::complexFft (bins.data(), size, false);
    // The nearest bin is read: 1000 Hz at 48 kHz gives 1365.33, so bin 1365, or 999.76 Hz. No
    // scaling is needed, because a unit impulse has magnitude 1 in every bin and the result is the
    // filter's gain itself.
    return std::abs (bins[static_cast<std::size_t> (std::lround (hz * size / rate))]);
}

// n must be at least 1, since the first sample is written unchecked.
std::vector<float> impulse (std::size_t n, float height = 1.0f)
{
    std::vector<float> v (n, 0.0f);
    v[0] = height;
    return v;
}

std::vector<float> filtered (double rate, bool highPass, int slope, float hz)
{
    auto response = impulse (65536);
    applyButterworth (response, rate, highPass, slope, hz);
    return response;
}

std::vector<float> preparedFrom (std::vector<float> source, double sourceRate, double deviceRate, const CabIrShaping& shaping = {},
                                 bool bass = false)
{
    CabIrSlot slot;
    prepareCabIrSlot (slot, deviceRate, 2, 256, bass);
    // Declared after the slot, so the lock is released before the slot and the mutex inside it are
    // destroyed.
    const std::lock_guard<std::mutex> lock (slot.mutex);
    slot.convolverFed = true; // as after an earlier response, so silence is handed over too
    slot.shaping = shaping;
    slot.source = std::move (source);
    slot.sourceRate = sourceRate;
    prepareCabIr (slot);
    const auto stored = slot.convolver.storedResponse();
    // The samples are copied out, because the convolver goes away with the local slot.
    return { stored.begin(), stored.end() };
}
} // namespace

TEST (CabIrShape, TrimKeepsAShareAndFadesTheLastFourMilliseconds)
{
    CabIrSlot slot;
    slot.shaping.trimOn = true;
    // Half of 48000 samples leaves 24000, and 4 ms at 48 kHz makes the last 192 of them the fade.
    // Index 24000 - 193 is therefore the last untouched sample. The half cosine passes 0.5 at i =
    // 95 and lands on exactly 0 at i = 191.
    slot.shaping.trimFraction = 0.5f;
    std::vector<float> ones (48000, 1.0f);
    shapeCabIr (slot, ones, 48000.0);
    ASSERT_EQ (ones.size(), 24000u);
    EXPECT_EQ (ones[24000 - 193], 1.0f);
    for (int i = 0; i < 192; ++i)
        ASSERT_NEAR (ones[static_cast<std::size_t> (24000 - 192 + i)], 0.5 * std::cos (M_PI * (i + 1) / 192.0) + 0.5, 1e-6);
    EXPECT_EQ (ones.back(), 0.0f);

    // This share would leave 10 of 10000 samples, but a trim keeps at least 64. The full
    // 192-sample fade would not fit into those, hence the shorter one.
    slot.shaping.trimFraction = 0.001f;
    std::vector<float> longer (10000, 1.0f);
    shapeCabIr (slot, longer, 48000.0);
    ASSERT_EQ (longer.size(), 64u);
    EXPECT_EQ (longer[47], 1.0f);
    EXPECT_LT (longer[48], 1.0f) << "a fade of 64 / 4 = 16 samples";

    // Already below the 64-sample minimum, so it is neither cut nor faded although trimming is
    // still on.
    std::vector<float> tiny (40, 1.0f);
    shapeCabIr (slot, tiny, 48000.0);
    EXPECT_EQ (tiny, std::vector<float> (40, 1.0f));

    slot.shaping = {};
    slot.shaping.invertPolarity = true;
    std::vector<float> flipped { 0.5f, -0.25f };
    shapeCabIr (slot, flipped, 48000.0);
    EXPECT_EQ (flipped, (std::vector<float> { -0.5f, 0.25f }));
}

TEST (CabIrShape, ButterworthCutsAtMinusThreeDecibelsWithItsSlope)
{
    const double rate = 48000.0;
    for (const int slope : { 6, 12, 18, 24, 48 })
    {
        SCOPED_TRACE (slope);
        const auto low = filtered (rate, false, slope, 1000.0f);
        // A Butterworth filter has a gain of sqrt (0.5), about -3 dB, at its cut-off whatever its
        // order, so one expectation serves all slopes.
        EXPECT_NEAR (magnitudeAt (low, rate, 1000.0), std::sqrt (0.5), 0.03);
        EXPECT_NEAR (magnitudeAt (low, rate, 50.0), 1.0, 0.01);
        // An octave above the cut-off the slope has nearly its full steepness.
        const double dbAtFourKilohertz = 20.0 * std::log10 (magnitudeAt (low, rate, 4000.0));
        // 4 kHz is two octaves above 1 kHz, hence twice the slope: 24 dB per octave expects -48
        // dB, give or take 4.6. The tolerance grows with the slope.
        EXPECT_NEAR (dbAtFourKilohertz, -2.0 * slope, 0.15 * slope + 1.0);

        const auto high = filtered (rate, true, slope, 1000.0f);
        EXPECT_NEAR (magnitudeAt (high, rate, 1000.0), std::sqrt (0.5), 0.03);
        EXPECT_NEAR (magnitudeAt (high, rate, 20000.0), 1.0, 0.02);
        // The mirror case: 250 Hz lies two octaves below the cut-off.
        EXPECT_NEAR (20.0 * std::log10 (magnitudeAt (high, rate, 250.0)), -2.0 * slope, 0.15 * slope + 1.0);
    }
    // Cut-offs are held to 10 Hz … 0.49 x rate; an unknown slope is the 12 dB default.
    EXPECT_EQ (filtered (rate, true, 12, 5.0f), filtered (rate, true, 12, 10.0f));
    // 0.49 x 8000 is 3920 Hz. Exact equality is expected because the held cut-off must lead to the
    // very same filter.
    EXPECT_EQ (filtered (8000.0, false, 24, 7000.0f), filtered (8000.0, false, 24, 3920.0f));
    EXPECT_EQ (filtered (rate, false, 36, 2000.0f), filtered (rate, false, 12, 2000.0f));
}

TEST (CabIrPrepare, LoudnessIsBroughtToOneWithinThirtyDecibels)
{
    EXPECT_EQ (preparedFrom (impulse (1), 48000.0, 48000.0), std::vector<float> { 1.0f }) << "a unit impulse passes unchanged";
    // 40 dB above or below the reference is corrected by 30 dB only.
    EXPECT_NEAR (preparedFrom (impulse (1, 100.0f), 48000.0, 48000.0).front(), 100.0f * 0.031622775f, 1e-3f);
    // Full correction would take a gain of 100. The limit of 30 dB is a factor of 31.62, so the
    // result stays at about 0.316.
    EXPECT_NEAR (preparedFrom (impulse (1, 0.01f), 48000.0, 48000.0).front(), 0.01f * 31.622776f, 1e-4f);
    // 20 dB below the reference is inside the limit and is corrected fully: 1 / 0.1 = 10.
    EXPECT_NEAR (cabIrLoudnessGain (impulse (1, 0.1f), 48000.0, false), 10.0f, 1e-4f);
    // Silence and an empty response have no level to divide by, so the gain falls back to 1.
    EXPECT_EQ (cabIrLoudnessGain (std::vector<float> (100, 0.0f), 48000.0, false), 1.0f);
    EXPECT_EQ (cabIrLoudnessGain ({}, 48000.0, false), 1.0f);

    // Bass weighting listens to 40 … 120 Hz: a 3 kHz tone burst added on top barely moves it.
    std::vector<float> bassTone (48000), withTreble (48000);
    for (std::size_t i = 0; i < bassTone.size(); ++i)
    {
        bassTone[i] = 0.01f * static_cast<float> (std::sin (2.0 * M_PI * 80.0 * static_cast<double> (i) / 48000.0));
        withTreble[i] = bassTone[i] + 0.01f * static_cast<float> (std::sin (2.0 * M_PI * 3000.0 * static_cast<double> (i) / 48000.0));
    }
    const float bassOnly = cabIrLoudnessGain (bassTone, 48000.0, true);
    // Both tones have the same amplitude. Without weighting, the doubled power would pull this
    // ratio down to 1 / sqrt (2), about 0.707.
    EXPECT_NEAR (cabIrLoudnessGain (withTreble, 48000.0, true) / bassOnly, 1.0f, 0.02f);
    // The 2 kHz weighting hears the 3 kHz tone at about a third of its power: 1 / sqrt (1.31).
    EXPECT_NEAR (cabIrLoudnessGain (withTreble, 48000.0, false) / cabIrLoudnessGain (bassTone, 48000.0, false), 0.874f, 0.01f);
}

TEST (CabIrPrepare, SilenceAndNearSilenceLoadAsOneZeroSample)
{
    EXPECT_EQ (preparedFrom (std::vector<float> (500, 0.0f), 48000.0, 48000.0), std::vector<float> { 0.0f });
    // Every sample equals the peak here, so a threshold relative to the peak would keep them all;
    // the limit has to be an absolute one.
    EXPECT_EQ (preparedFrom (std::vector<float> (500, 2e-6f), 48000.0, 48000.0), std::vector<float> { 0.0f });
    // Leading and trailing near-silence is stripped, so the initial delay goes.
    std::vector<float> delayed (1000, 0.0f);
    delayed[300] = 1.0f;
    delayed[301] = 0.5f;
    const auto stripped = preparedFrom (delayed, 48000.0, 48000.0);
    ASSERT_EQ (stripped.size(), 2u);
    // Only the ratio is compared, since the loudness gain scales both samples alike.
    EXPECT_FLOAT_EQ (stripped[1] / stripped[0], 0.5f);

    // A freshly prepared convolver plays silence already: silence starts no hand-over there,
    // so the next response goes in at once.
    CabIrSlot slot;
    prepareCabIrSlot (slot, 48000.0, 2, 256, false);
    installSilentCabIr (slot);
    const std::lock_guard<std::mutex> lock (slot.mutex);
    EXPECT_EQ (slot.source, std::vector<float> { 0.0f });
    EXPECT_EQ (slot.sourceRate, 48000.0);
    EXPECT_TRUE (slot.convolver.storedResponse().empty());
    EXPECT_FALSE (slot.newResponse.load());
    slot.source = impulse (1, 0.5f);
    prepareCabIr (slot);
    EXPECT_TRUE (slot.newResponse.exchange (false)) << "installed at once";

    // After a response, silence is loaded as one zero sample.
    slot.source.assign (1, 0.0f);
    // The same silence as before, but a response has gone in meanwhile and has to be replaced, so
    // it is stored this time.
    prepareCabIr (slot);
    ASSERT_EQ (slot.convolver.storedResponse().size(), 1u);
    EXPECT_EQ (slot.convolver.storedResponse()[0], 0.0f);
}

TEST (CabIrPrepare, ResamplingKeepsPositionLengthAndGain)
{
    struct Case
    {
        double from, to;
    };
    for (const auto c : { Case { 44100.0, 48000.0 }, Case { 96000.0, 48000.0 }, Case { 11025.0, 48000.0 }, Case { 48000.0, 44100.0 } })
    {
        SCOPED_TRACE (c.from);
        std::vector<float> source (4410, 0.0f);
        source[1000] = 1.0f;
        const auto out = resampleCabIrSource (source, c.from, c.to);
        const double ratio = c.to / c.from;
        // 4410 samples from 44.1 to 48 kHz become 4800, and from 48 to 44.1 kHz 4051.69 rounds to
        // 4052.
        EXPECT_EQ (out.size(), static_cast<std::size_t> (std::lround (4410 * ratio)));
        const auto peak = std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        // Positions map by sample centres, half a sample after each index: 1000.5 x 48000 / 44100
        // - 0.5 is about 1088.5.
        EXPECT_NEAR (static_cast<double> (peak - out.begin()), 1000.5 * ratio - 0.5, 1.0) << "the padding is cut off exactly";
        // The sum of a band-limited impulse times the rate ratio is kept: same convolution gain.
        const double sum = std::accumulate (out.begin(), out.end(), 0.0);
        // Without the scaling, the sum would grow with the rate ratio, to about 4.35 for 11025 to
        // 48000 Hz, and the response would get louder by as much.
        EXPECT_NEAR (sum, 1.0, 0.05);
    }
    // The cache is built once per source; shaping changes re-shape a copy of it.
    CabIrSlot slot;
    prepareCabIrSlot (slot, 48000.0, 2, 256, false);
    const auto response = decayingNoise (4410, 9);
    {
        // The inner scope ends this lock before the shaping calls; the same mutex is locked again
        // below, which one thread may not do while still holding it.
        const std::lock_guard<std::mutex> lock (slot.mutex);
        slot.source = response;
        slot.sourceRate = 44100.0;
        prepareCabIr (slot);
        EXPECT_EQ (slot.resampled.size(), 4800u);
        EXPECT_NEAR (slot.durationSeconds, 0.1f, 1e-6f);
    }
    // Comparing this address at the end shows that the inverted response was made without
    // replacing the resampled buffer.
    const auto cache = slot.resampled.data();
    CabIrShaping inverted;
    inverted.invertPolarity = true;
    EXPECT_TRUE (applyCabIrShaping (slot, inverted));
    EXPECT_FALSE (applyCabIrShaping (slot, inverted)) << "no change, no preparation";
    const std::lock_guard<std::mutex> lock (slot.mutex);
    EXPECT_EQ (slot.resampled.data(), cache);
}

TEST (CabIrPrepare, TheAudioThreadOnlyCrossfadesThroughHundredChanges)
{
    CabIrSlot slot;
    prepareCabIrSlot (slot, 48000.0, 2, 128, false);
    const juce::MemoryBlock files[] { makeWav ({ decayingNoise (4800, 1) }, {}), makeWav ({ decayingNoise (9000, 2) }, {}),
                                      makeWav ({ decayingNoise (300, 3) }, {}) };
    IrFileShape fortyFour;
    fortyFour.rate = 44100.0;
    const auto resampledFile = makeWav ({ decayingNoise (2000, 4) }, fortyFour);

    std::vector<float> left (128), right (128);
    int installedAtOnce = 0;
    for (int change = 0; change < 100; ++change)
    {
        // Every fourth change takes the 44.1 kHz file, so resampled and native responses of
        // different lengths follow each other.
        const auto& bytes = change % 4 == 3 ? resampledFile : files[change % 3];
        ASSERT_TRUE (installCabIrBytes (slot, bytes.getData(), bytes.getSize()));
        installedAtOnce += slot.newResponse.exchange (false) ? 1 : 0;
        for (int block = 0; block < 8; ++block)
        {
            // The input is refilled for each block because processing works in place; the block
            // offset keeps the sine continuous across the eight blocks.
            for (std::size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = std::sin (0.05f * static_cast<float> (i + static_cast<std::size_t> (block) * 128));
            float* channels[2] { left.data(), right.data() };
            // Only the processing call is under the allocation guard; installing and retrying stay
            // outside it.
            EXPECT_NO_ALLOCATION (slot.convolver.convolver().processBlock (channels, 128));
            for (const float s : left)
                ASSERT_TRUE (std::isfinite (s));
            retryCabIrInstall (slot);
            // Clears the flag after a retry, so that installedAtOnce counts only hand-overs made
            // by the install call itself.
            slot.newResponse.exchange (false);
        }
    }
    EXPECT_GT (installedAtOnce, 0);
}
