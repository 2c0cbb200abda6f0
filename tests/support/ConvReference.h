#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace vesper::test
{
/** Uniform noise in [-1, 1) from a fixed seed. */
inline std::vector<float> convNoise (std::size_t length, std::uint32_t seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> values (length);
    for (auto& v : values)
        v = uniform (generator);
    return values;
}

/** One output sample of the plain direct-form convolution of x with h, in double. */
inline double directConvolutionAt (const std::vector<float>& x, const std::vector<float>& h, std::size_t t)
{
    double sum = 0.0;
    const std::size_t taps = std::min (h.size(), t + 1);
    for (std::size_t k = 0; k < taps; ++k)
        sum += static_cast<double> (h[k]) * static_cast<double> (x[t - k]);
    return sum;
}

} // namespace vesper::test
