#pragma once

#include <complex>
#include <string_view>
#include <vector>

namespace cabir::synth
{
/** One second-order section, normalised so a0 = 1; a first-order one has b2 = a2 = 0. */
struct Biquad
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

using BiquadList = std::vector<Biquad>;

/** Cookbook bilinear design: "hp", "lp", "peak", "lowshelf", "highshelf"; any other type text
    (compared exactly) gives the identity. gainDb is read by the peak and the shelves only. */
[[nodiscard]] Biquad designBiquad (std::string_view type, double hz, double q, double gainDb, double sampleRate);

/** Appends a Butterworth cut of `slopeDbPerOctave` at 48 kHz: 6 or less one first-order section,
    7..11 nothing, 12 and up floor(slope/6) orders. */
void appendCutSections (BiquadList& list, bool isHighPass, int slopeDbPerOctave, double hz);

/** The cascade's response at `hz`; an empty list is exactly 1. */
[[nodiscard]] std::complex<double> evaluate (const BiquadList& list, double hz, double sampleRate);

/** Runs every section over the samples in list order, transposed direct form II, zero start state. */
void filterInPlace (const BiquadList& list, std::vector<double>& samples);
} // namespace cabir::synth
