#pragma once

#include <cstdint>
#include <vector>

namespace meridian::dsp
{
/** Kernel of resampleSinc: taps per side, Kaiser beta, and the pass band as a fraction of
    the Nyquist frequency of the lower of the two rates. */
struct SincSpec
{
    std::int32_t halfWidth = 32;
    double beta = 8.0;
    double cutoff = 0.95;
};

/** Resamples a whole signal held in memory from sourceRate to targetRate with a
    Kaiser-windowed sinc evaluated at every output position, each output divided by the sum
    of its kernel (so the ends fade as if the input were padded with zeros). The output is
    cleared first and stays empty when the call is refused: rates not finite or not
    positive, no input, an output longer than 16,777,216 samples, halfWidth above 4096,
    beta above 53. Off the audio thread; allocates. */
void resampleSinc (std::vector<float>& output, const float* input, std::int32_t length,
                   double sourceRate, double targetRate, SincSpec spec);
} // namespace meridian::dsp
