/*
 * Compares the decibel-to-gain kernels with a power computed in long double, and with each other,
 * for exact equality. The kernels work in place, turning an array of levels into gains, so each
 * test keeps the levels in a separate copy. One test sweeps a dense grid, the other tries special
 * values at every run length from 0 to 14.
 */
#include "dsp/effects/dynamics/detail/DecibelGains.h"
#include "dsp/math/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace meridian::dsp;

namespace
{
struct Form
{
    const char* name;
    detail::DecibelGainKernel kernel;
    bool available;
};

std::vector<Form> forms()
{
    // The AVX2 form is listed even where the processor lacks it; callers must check the flag
    // first, since running it there would be an illegal instruction.
    return { { "plain", &detail::decibelGainsPlain, true },
             { "avx2", &detail::decibelGainsAvx2, CpuFeatures::hasAvx2Fma() } };
}

/** Every reduction the limiter can ask for, and a little past it, densely. */
std::vector<float> levelGrid()
{
    std::vector<float> levels;
    for (float v = -240.0f; v < 0.0f; v += 0.000731f)
        levels.push_back (v);
    // Steps shrink by 0.07 % each, because the even steps above are too coarse close to 0 dB,
    // where the gain nears 1.
    for (float v = -1e-3f; v < -1e-7f; v *= 0.9993f)
        levels.push_back (v);
    return levels;
}

float roundedPower (float level)
{
    // The division is done in float on purpose of the comparison: its rounding is part of the
    // expected result, and dividing in long double could change the last bit.
    return static_cast<float> (std::pow (10.0L, static_cast<long double> (level / 20.0f)));
}
} // namespace

TEST (DecibelGains, EveryFormRoundsTheTruePowerAndTheFormsAgree)
{
    const auto levels = levelGrid();
    std::vector<float> plain = levels;
    detail::decibelGainsPlain (plain.data(), static_cast<int> (plain.size()));
    long misses = 0;
    for (size_t i = 0; i < levels.size(); ++i)
        misses += plain[i] != roundedPower (levels[i]) ? 1 : 0;
    EXPECT_EQ (misses, 0) << "of " << levels.size();

    // Placed after the plain check, so that form is still tested on a processor without AVX2.
    if (! CpuFeatures::hasAvx2Fma())
        GTEST_SKIP() << "this processor has no AVX2 and FMA";
    std::vector<float> vector = levels;
    detail::decibelGainsAvx2 (vector.data(), static_cast<int> (vector.size()));
    EXPECT_EQ (vector, plain);
}

TEST (DecibelGains, EdgeLevelsAndShortRunsLeaveTheRestAlone)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> levels { 0.0f, -0.0f, -20.0f, -40.0f, nan, -inf, -1e4f, -6.0206f, -1e-7f, -137.5f, -3.0f, 6.0206f, 1e3f, inf };
    // NaN gives 0, -1e4 dB underflows to 0, and 1e3 dB would be 1e50, past the float range, so it
    // gives infinity.
    const std::vector<float> expected { 1.0f, 1.0f, 0.1f, 0.01f, 0.0f, 0.0f, 0.0f, roundedPower (-6.0206f),
                                        roundedPower (-1e-7f), roundedPower (-137.5f), roundedPower (-3.0f),
                                        roundedPower (6.0206f), inf, inf };
    for (const auto& form : forms())
    {
        if (! form.available)
            continue;
        for (int count = 0; count <= static_cast<int> (levels.size()); ++count)
        {
            std::vector<float> values = levels;
            values.push_back (7.0f); // past the count: untouched
            form.kernel (values.data(), count);
            for (int i = 0; i < count; ++i)
                EXPECT_EQ (values[static_cast<size_t> (i)], expected[static_cast<size_t> (i)]) << form.name << " count " << count << " level " << levels[static_cast<size_t> (i)];
            // An untouched NaN needs its own test, as NaN does not compare equal to itself.
            for (size_t i = static_cast<size_t> (count); i < levels.size(); ++i)
                EXPECT_TRUE (std::isnan (values[i]) ? std::isnan (levels[i]) : values[i] == levels[i]) << form.name << " count " << count;
            EXPECT_EQ (values.back(), 7.0f);
        }
    }
}
