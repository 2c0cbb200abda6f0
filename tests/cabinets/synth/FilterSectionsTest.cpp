/*
 * Checks the filter design and the cut cascades by looking at coefficients and at the magnitude of
 * their response at chosen frequencies. Single sections come from the design call, whole cuts are
 * appended to a list, and the evaluation multiplies a list's response, so an empty list gives
 * exactly 1.
 */
#include "cabinets/synth/FilterSections.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace cabir::synth;

TEST (FilterSections, DesignEdges)
{
    // Type names must match exactly, including case and spaces. An unknown one gives a section
    // that passes the signal through: b0 is 1 and the rest are 0.
    for (const char* type : { "Peak", "peak ", "p eak", "bandpass" })
    {
        const auto s = designBiquad (type, 1000, 0.7, 6, 48000);
        EXPECT_EQ (s.b0, 1.0) << type;
        EXPECT_EQ (s.b1 + s.b2 + s.a1 + s.a2, 0.0) << type;
    }
    const auto flat = designBiquad ("peak", 1000, 0.7, 0, 48000);
    EXPECT_NEAR (std::abs (evaluate ({ flat }, 3000, 48000)), 1.0, 1e-12);
    EXPECT_NEAR (std::abs (evaluate ({ designBiquad ("lp", 1000, 0.707, 0, 48000) }, 0, 48000)), 1.0, 1e-12);
    EXPECT_NEAR (std::abs (evaluate ({ designBiquad ("hp", 1000, 0.707, 0, 48000) }, 0, 48000)), 0.0, 1e-12);
    EXPECT_EQ (evaluate ({}, 1234, 48000), std::complex<double> (1.0, 0.0));
    EXPECT_NEAR (20.0 * std::log10 (std::abs (evaluate ({ designBiquad ("peak", 2000, 1, 6, 48000) }, 2000, 48000))), 6.0, 1e-9);
}

TEST (FilterSections, CutCascades)
{
    struct Case
    {
        int slope;
        std::size_t sections;
    };
    // Each 12 dB takes one second-order section and a remaining 6 dB one first-order section, so
    // 30 needs 2 + 1 = 3. A slope of 9 is no multiple of 6 and appends nothing.
    for (const auto& c : { Case { 6, 1 }, Case { 9, 0 }, Case { 12, 1 }, Case { 18, 2 }, Case { 24, 2 }, Case { 30, 3 }, Case { 48, 4 } })
    {
        BiquadList list;
        appendCutSections (list, true, c.slope, 100);
        EXPECT_EQ (list.size(), c.sections) << c.slope;
    }
    BiquadList six;
    appendCutSections (six, false, 6, 1000);
    EXPECT_EQ (six[0].b2, 0.0);
    EXPECT_EQ (six[0].a2, 0.0);

    BiquadList twelve;
    appendCutSections (twelve, false, 12, 12000);
    // The Q, about 0.7071, is computed by formula because the coefficients are compared exactly; a
    // rounded 0.707 would differ.
    const auto reference = designBiquad ("lp", 12000, 1.0 / (2.0 * std::cos (std::acos (-1.0) / 4.0)), 0, 48000);
    EXPECT_EQ (twelve[0].b0, reference.b0);
    EXPECT_EQ (twelve[0].a2, reference.a2);

    BiquadList eighteen;
    appendCutSections (eighteen, true, 18, 500);
    EXPECT_EQ (eighteen[0].a2, 0.0);
    const auto qOne = designBiquad ("hp", 500, 1.0, 0, 48000);
    EXPECT_NEAR (eighteen[1].a1, qOne.a1, 1e-15);
    EXPECT_NEAR (eighteen[1].a2, qOne.a2, 1e-15);

    // A 24 dB Butterworth is 3 dB down at its corner and falls 24 dB per octave well below it.
    BiquadList cut;
    appendCutSections (cut, true, 24, 1000);
    EXPECT_NEAR (20.0 * std::log10 (std::abs (evaluate (cut, 1000, 48000))), -3.01, 0.05);
    // 100 and 200 Hz are one octave apart and far below the corner, so their ratio is the slope.
    const double drop = 20.0 * std::log10 (std::abs (evaluate (cut, 100, 48000)) / std::abs (evaluate (cut, 200, 48000)));
    EXPECT_NEAR (drop, -24.0, 0.5);
}
