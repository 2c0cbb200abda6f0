/*
 * Checks that Butterworth section Q values for orders 1 to 8 multiply out to the closed-form power
 * response 1 / (1 + w^(2 * order)), and that the pole angles lead to the same Q values. Both tests
 * take their list from sectionQs, and cascadePower evaluates it.
 */
#include "dsp/math/Butterworth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace meridian::dsp;

namespace
{
// |H(jw)|^2 of the analog low-pass prototype built from the section Q values (a first-order
// pole for an odd order).
double cascadePower (const std::vector<double>& qs, bool odd, double w)
{
    // The corner is at w = 1. There a section with Q 0.7071 divides by 0 + 2, which gives the half
    // power expected of order 2.
    double power = odd ? 1.0 / (1.0 + w * w) : 1.0;
    for (const double q : qs)
        power /= (1.0 - w * w) * (1.0 - w * w) + (w / q) * (w / q);
    return power;
}

std::vector<double> sectionQs (int order)
{
    // Even orders count their sections from 0 and odd ones from 1. Order 5 gives k = 1 and 2, and
    // order 1 gives an empty list, leaving only the real pole.
    std::vector<double> qs;
    if (order % 2 == 0)
        for (int k = 0; k < order / 2; ++k)
            qs.push_back (dspmath::butterworthSectionQ (k, order));
    else
        for (int k = 1; k <= (order - 1) / 2; ++k)
            qs.push_back (dspmath::butterworthOddSectionQ (k, order));
    return qs;
}
} // namespace

TEST (Butterworth, SectionsMakeAMaximallyFlatResponse)
{
    for (int order = 1; order <= 8; ++order)
    {
        const auto qs = sectionQs (order);
        ASSERT_EQ (static_cast<int> (qs.size()), order / 2);
        for (const double w : { 0.1, 0.5, 1.0, 2.0, 7.0 })
            EXPECT_NEAR (cascadePower (qs, order % 2 == 1, w), 1.0 / (1.0 + std::pow (w, 2.0 * order)), 1e-12)
                << "order " << order << " at " << w;
    }
}

TEST (Butterworth, PoleAnglesGiveTheSameSectionsAsTheQValues)
{
    for (int order = 2; order <= 8; ++order)
    {
        const auto qs = sectionQs (order);
        for (int k = 0; k < order / 2; ++k)
        {
            const double q = 1.0 / (2.0 * std::sin (dspmath::butterworthPoleAngle (k, order)));
            // The Q lists count the same pairs from the other end.
            EXPECT_NEAR (q, qs[static_cast<std::size_t> (order / 2 - 1 - k)], 1e-12) << "order " << order << " pair " << k;
        }
    }
    EXPECT_NEAR (dspmath::butterworthSectionQ (0, 2), std::sqrt (0.5), 1e-15);
}
