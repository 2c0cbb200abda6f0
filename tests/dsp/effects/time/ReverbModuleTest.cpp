/*
 * Tests the reverb's tank by its impulse response, its tail estimates and the exact bits of its
 * output. Helpers feed an impulse through a prepared module, filter the response into bands and
 * read the decay time off the energy curve, while askedRt60 works out the same time from the comb
 * feedback and damping. Settings mostly arrive through a ParameterSnapshot, and they follow
 * prepare, which sizes the tank for the rate. Processing overwrites its input buffers, so a test
 * that needs the input later must copy it.
 */
#include "dsp/effects/time/ReverbModule.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;

// FNV-1a over the output bits of every type, mono and stereo, in blocks of changing length.
std::uint64_t tankOutputHash()
{
    std::uint64_t hash = 1469598103934665603ull;
    std::uint32_t noise = 12345;
    // Unsigned arithmetic wraps modulo 2^32, so the noise is the same on every platform. The shift
    // keeps 24 bits, which a float holds exactly, and the result lies from -0.5 up to but not
    // including 0.5.
    const auto next = [&] { noise = noise * 1664525u + 1013904223u; return static_cast<float> (noise >> 8) / 16777216.0f - 0.5f; };
    for (int type = 0; type < 6; ++type)
        for (int channels = 1; channels <= 2; ++channels)
        {
            meridian::dsp::reverbModule r;
            // A refused prepare yields 0, which differs from the expected hash and so fails the
            // test.
            if (! r.prepare ({ 48000.0, 512, channels }))
                return 0;
            r.setType (type);
            r.setMix (0.6f);
            r.setDecay (0.8f);
            r.setPredelayMs (12.0f);
            std::vector<float> left (512), right (512);
            for (int block = 0; block < 300; ++block)
            {
                // Multiplication and remainder come before the addition, so n stays within 1 to
                // 512: block 0 has 1 sample, block 1 has 72, block 8 has 57.
                const int n = 1 + block * 71 % 512;
                for (int i = 0; i < n; ++i)
                {
                    // 200 blocks of noise are followed by 50 of silence and 50 with the input
                    // switched off. Both channels draw noise even in mono, so the sequence
                    // advances equally for each channel count, and it runs on from one type to the
                    // next.
                    left[static_cast<size_t> (i)] = block < 200 ? next() : 0.0f;
                    right[static_cast<size_t> (i)] = block < 200 ? next() : 0.0f;
                }
                float* ch[] { left.data(), right.data() };
                r.process (ch, channels, n, block < 250);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < n; ++i)
                    {
                        std::uint32_t bits;
                        std::memcpy (&bits, ch[c] + i, sizeof bits);
                        hash = (hash ^ bits) * 1099511628211ull;
                    }
            }
        }
    return hash;
}

ParameterSnapshot reverbSnapshot (int type, float predelayMs)
{
    ParameterSnapshot s;
    s.reverbType = type;
    s.reverbMix = 100.0f;
    s.reverbDecay = 1.0f;
    s.reverbPredelay = predelayMs;
    s.reverbHpfHz = 40.0f;
    return s;
}

/** Impulse response of channel 0 (the impulse fed to every channel), dry impulse removed. */
fx::Signal impulseResponse (reverbModule& r, int numChannels, int numSamples)
{
    auto left = fx::impulse (numSamples, 0, 1.0f), right = left;
    for (int i = 0; i < numSamples; i += 64)
    {
        float* ch[] { left.data() + i, right.data() + i };
        const int n = std::min (64, numSamples - i);
        EXPECT_NO_ALLOCATION (r.process (ch, numChannels, n, true));
    }
    // The dry signal passes at unity even with the mix at 100, so taking 1 off sample 0 leaves the
    // wet part. Any residue here would be found first by the predelay test.
    left[0] -= 1.0f;
    return left;
}

/** Reverberation time from the late part of the Schroeder decay curve (-20 to -50 dB). */
double schroederRt60 (const fx::Signal& band)
{
    std::vector<double> energy (band.size() + 1, 0.0);
    // Summing backwards makes energy[i] the energy still to come from sample i on. The extra last
    // entry stays 0, so the final sample needs no special case.
    for (size_t i = band.size(); i-- > 0;)
        energy[i] = energy[i + 1] + static_cast<double> (band[i]) * band[i];
    auto timeAt = [&] (double db) {
        for (size_t i = 0; i < band.size(); ++i)
            if (10.0 * std::log10 (energy[i] / energy[0]) <= db)
                return static_cast<double> (i) / rate;
        return static_cast<double> (band.size()) / rate;
    };
    // The stretch from -20 to -50 dB spans 30 dB, hence the doubling to reach 60: crossings at 0.5
    // s and 1.7 s give 2.4 s. Starting at -20 dB keeps the early part out of the slope.
    return (timeAt (-50.0) - timeAt (-20.0)) * 2.0;
}

/** The low band: below about 250 Hz, where the damping hardly acts. */
fx::Signal lowBand (const fx::Signal& ir)
{
    fx::Signal low (ir);
    const double c = 1.0 - std::exp (-2.0 * M_PI * 250.0 / rate);
    for (int pass = 0; pass < 2; ++pass)
    {
        double state = 0.0;
        for (auto& x : low)
        {
            state += c * (x - state);
            x = static_cast<float> (state);
        }
    }
    return low;
}

/** A third-octave band around hz (two cascaded band-pass biquads). */
fx::Signal thirdOctave (const fx::Signal& ir, double hz)
{
    // 4.32 is the Q of a third-octave band. The b0 and b2 chosen give unity gain at hz, and b1 is
    // zero, which is why the update of z1 has no x term.
    const double w = 2.0 * M_PI * hz / rate, alpha = std::sin (w) / (2.0 * 4.32);
    const double a0 = 1.0 + alpha, b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;
    fx::Signal band (ir);
    for (int pass = 0; pass < 2; ++pass)
    {
        double z1 = 0.0, z2 = 0.0;
        for (auto& x : band)
        {
            const double y = b0 * x + z1;
            z1 = -a1 * y + z2;
            z2 = b2 * x - a2 * y;
            x = static_cast<float> (y);
        }
    }
    return band;
}

/** -60 dB time the settings ask for at hz: the slowest loop (the longest comb) with the
    feedback of the room size and the loss of the damping low-pass at hz. */
double askedRt60 (float roomSize, float damping, double hz, int longestComb)
{
    const double fb = 0.7 + 0.28 * roomSize;
    const double d = damping * 0.4;
    const std::complex<double> z = std::polar (1.0, -2.0 * M_PI * hz / rate);
    // Magnitude of the damping low-pass at hz. At 0 Hz z is 1 and the fraction is 1 for any
    // damping, so the loop gain is the plain feedback.
    const double loop = fb * std::abs ((1.0 - d) / (1.0 - d * z));
    // Each trip round the comb multiplies the level by loop, so the logarithms give the trips to
    // -60 dB and the comb length turns them into seconds. Room size 0.85 gives feedback 0.938,
    // about 108 trips; at 1785 samples each that is 4.01 s.
    return std::log (0.001) / std::log (loop) * longestComb / rate;
}

constexpr float typeDamping[6] { 0.85f, 0.5f, 0.3f, 0.15f, 0.7f, 0.25f };
} // namespace

TEST (ReverbModule, TankIsSizedForTheRate)
{
    reverbModule r;
    ASSERT_TRUE (r.prepare ({ rate, 64, 2 }));
    // Lengths scale from 44100 Hz and are cut to whole samples: 1116 * 48000 / 44100 = 1214.7
    // becomes 1214. Channel 1 adds 23 before scaling, which gives 1239.
    EXPECT_EQ (r.combLength (0, 0), 1214);
    EXPECT_EQ (r.combLength (0, 7), 1760);
    const int allpasses[] { 605, 480, 371, 244 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (r.allpassLength (0, i), allpasses[i]);
    EXPECT_EQ (r.combLength (1, 0), (1116 + 23) * 48000 / 44100);
    EXPECT_FALSE (reverbModule().prepare ({ rate, 64, 3 }));
    EXPECT_FALSE (reverbModule().prepare ({ 500.0, 64, 1 }));
}

TEST (ReverbModule, EachTypeDecaysWithinFifteenPercentOfWhatItsSettingsAsk)
{
    // The tail estimate is the undamped decay (the low band); higher up the damping
    // shortens it as its low-pass in the comb loops asks.
    for (int type = 0; type < 6; ++type)
        for (float decay : { 0.5f, 1.0f, 2.0f })
            for (int numChannels : { 1, 2 })
            {
                if (numChannels == 2 && decay != 1.0f)
                    continue;
                reverbModule r;
                ASSERT_TRUE (r.prepare ({ rate, 64, numChannels }));
                auto s = reverbSnapshot (type, 0.0f);
                s.reverbDecay = decay;
                updateReverbFromSnapshot (r, s);
                const int longest = r.combLength (0, 7);
                // The estimate rests on 1640 = 1617 + 23, the longest comb of channel 1, even when
                // the module runs in mono. The measured bands use the longest comb of channel 0
                // instead, since that is the response being recorded.
                const double undamped = askedRt60 (r.roomSize(), 0.0f, 0.0, 1640 * 48000 / 44100);
                EXPECT_NEAR (r.tailSeconds(), undamped + 1640.0 / 44100.0, 1e-3);
                // 1.6 times the -60 dB time covers about 96 dB of decay. A response cut off much
                // earlier would bend the energy curve down and make the decay look too short.
                const auto ir = impulseResponse (r, numChannels, static_cast<int> ((undamped * 1.6 + 0.5) * rate));
                EXPECT_TRUE (fx::allFinite (ir));
                struct Band { const char* name; double hz; fx::Signal signal; };
                const Band bands[] { { "low band", 0.0, lowBand (ir) }, { "500 Hz", 500.0, thirdOctave (ir, 500.0) },
                                     { "1 kHz", 1000.0, thirdOctave (ir, 1000.0) }, { "2 kHz", 2000.0, thirdOctave (ir, 2000.0) },
                                     { "4 kHz", 4000.0, thirdOctave (ir, 4000.0) }, { "8 kHz", 8000.0, thirdOctave (ir, 8000.0) } };
                for (const auto& b : bands)
                {
                    SCOPED_TRACE (testing::Message() << "type " << type << " decay " << decay << " channels " << numChannels << ", " << b.name);
                    const double asked = askedRt60 (r.roomSize(), typeDamping[type], b.hz, longest);
                    EXPECT_NEAR (schroederRt60 (b.signal), asked, 0.15 * asked);
                }
            }
}

TEST (ReverbModule, TailEstimatesOfTheTypes)
{
    reverbModule r;
    ASSERT_TRUE (r.prepare ({ rate, 64, 1 }));
    updateReverbFromSnapshot (r, reverbSnapshot (reverbModule::hall, 0.0f));
    EXPECT_NEAR (r.roomSize(), 0.85f, 1e-6f);
    EXPECT_NEAR (r.tailSeconds(), 4.05f, 0.01f);
    updateReverbFromSnapshot (r, reverbSnapshot (reverbModule::ambience, 0.0f));
    EXPECT_NEAR (r.tailSeconds(), 0.90f, 0.01f);
    auto s = reverbSnapshot (reverbModule::hall, 0.0f);
    s.reverbDecay = 2.0f;
    // The clamp keeps the loops decaying: room size 0.98 gives feedback 0.7 + 0.28 * 0.98 =
    // 0.9744, still below 1.
    updateReverbFromSnapshot (r, s);
    EXPECT_NEAR (r.roomSize(), 0.98f, 1e-6f); // 0.85 + 0.25, clamped
}

TEST (ReverbModule, PredelayIsExact)
{
    for (float predelay : { 0.0f, 1.0f, 37.0f, 100.0f })
    {
        SCOPED_TRACE (predelay);
        reverbModule r;
        ASSERT_TRUE (r.prepare ({ rate, 64, 1 }));
        updateReverbFromSnapshot (r, reverbSnapshot (reverbModule::plate, predelay));
        const auto ir = impulseResponse (r, 1, 8000);
        // Stays -1 if nothing sounds. The longest predelay, 100 ms, adds 4800 samples to the
        // comb's 1214, so the first arrival at 6014 still lies within the 8000 recorded.
        int first = -1;
        for (int i = 0; i < 8000 && first < 0; ++i)
            if (std::abs (ir[static_cast<size_t> (i)]) > 1e-9f)
                first = i;
        // The shortest comb (1214 samples) speaks first.
        EXPECT_EQ (first, 1214 + static_cast<int> (std::floor (predelay * 0.001 * rate)));
    }
}

TEST (ReverbModule, NaNInputStaysOutOfTheTankAndClearEndsTheTail)
{
    reverbModule r;
    ASSERT_TRUE (r.prepare ({ rate, 64, 2 }));
    updateReverbFromSnapshot (r, reverbSnapshot (reverbModule::modulated, 0.0f));
    auto left = fx::whiteNoise (9600, 0.5f);
    auto right = fx::whiteNoise (9600, 0.5f, 99);
    left[50] = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 9600; i += 64)
    {
        float* ch[] { left.data() + i, right.data() + i };
        r.process (ch, 2, 64, true);
    }
    // The sample that carried the NaN is overwritten before the check, which is about the other
    // samples: a NaN caught in the feedback loops would keep coming back in them.
    left[50] = 0.0f;
    EXPECT_TRUE (fx::allFinite (left));
    EXPECT_GT (fx::rms (right, 4800), 0.05);
    r.reset();
    fx::Signal l (4800, 0.0f), rr (4800, 0.0f);
    for (int i = 0; i < 4800; i += 64)
    {
        float* ch[] { l.data() + i, rr.data() + i };
        r.process (ch, 2, 64, true);
    }
    // Exactly zero: with silent input, any state that reset left behind would sound here.
    EXPECT_EQ (fx::peak (l), 0.0);
    EXPECT_EQ (fx::peak (rr), 0.0);
}

// The hash also depends on the noise generator, the block lengths and the order of types and
// channels in tankOutputHash, so changing any of those calls for a new value even when the tank is
// untouched.
TEST (ReverbModule, TheTankKeepsTheBitsOfItsPlainSampleLoop)
{
    // The hash of what the combs gave one at a time, a sample at a time, before they ran four to
    // a vector: a comb's lane, its damping state or the order of the sum gone astray changes it.
    EXPECT_EQ (tankOutputHash(), 0xc0441707678a65c6ull);
}
