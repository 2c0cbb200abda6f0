#include "dsp/effects/drive/detail/DiodeVoltages.h"
#include "dsp/math/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace meridian::dsp;

namespace
{
/** Currents of both signs from 10 fA to 1 A against the drive's resistances and a little past,
    and a few absurd ones. */
struct Grid
{
    std::vector<double> currents, resistances;
};

Grid grid()
{
    Grid g;
    for (double resistance : { 3.0e4, 3.48e4, 1.0e5, 3.68e5, 1.0e6 })
        for (int i = 0; i <= 1400; ++i)
            for (double sign : { 1.0, -1.0 })
            {
                g.currents.push_back (sign * 1e-14 * std::pow (10.0, i / 100.0));
                g.resistances.push_back (resistance);
            }
    for (double current : { 0.0, 1e6, -1e20, 1e30 })
    {
        g.currents.push_back (current);
        g.resistances.push_back (1.0e5);
    }
    return g;
}
} // namespace

TEST (DiodeVoltages, TheVectorFormAgreesWithThePlainAtAnyCount)
{
    if (! CpuFeatures::hasAvx2Fma())
        GTEST_SKIP() << "this processor has no AVX2 and FMA";
    const auto g = grid();
    const int n = static_cast<int> (g.currents.size());
    std::vector<double> plain (g.currents.size()), vector (g.currents.size());
    detail::diodeVoltagesPlain (g.currents.data(), g.resistances.data(), plain.data(), n);
    detail::diodeVoltagesAvx2 (g.currents.data(), g.resistances.data(), vector.data(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (vector[i], plain[i], 1e-12) << g.currents[i] << " A, " << g.resistances[i] << " Ohm";

    // Every tail length, from every lane: each sample solves alone, so a short count changes nothing.
    for (int start = 0; start < 8; ++start)
        for (int count = 1; count <= 19; ++count)
        {
            std::vector<double> part (static_cast<size_t> (count), -1.0);
            detail::diodeVoltagesAvx2 (g.currents.data() + 2001 + start, g.resistances.data() + 2001 + start, part.data(), count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ (part[(size_t) i], vector[(size_t) (2001 + start + i)]) << start << ", " << count;
        }
}
