// The cabinet's noise tails and the FFT and hashing they rest on.

#include "cabinets/synth/BinContext.h"

#include "dsp/math/DspMath.h"

#include <algorithm>
#include <cmath>

namespace cabir::synth
{
namespace
{
    constexpr double pi = meridian::dsp::dspmath::pi;
} // namespace

// Mixes whole 32-bit words, not single bytes, so results differ from a bytewise FNV-1a. Word order
// matters, and a count of zero returns the starting value.
std::uint32_t fnv1aWords (const std::uint32_t* words, std::size_t count) noexcept
{
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < count; ++i)
    {
        h ^= words[i];
        h *= 16777619u;
    }
    return h;
}

// Rounds to thousandths and shifts by a million, so 0.6 becomes 1000600. Going through a signed
// 64-bit integer lets a negative result wrap into 32 bits in a defined way.
std::uint32_t seedWord (double v) noexcept
{
    return static_cast<std::uint32_t> (static_cast<std::int64_t> (std::round (v * 1000.0 + 1000000.0)));
}

// Radix-2 transform: the length must be a power of two. The inverse is not divided by n, so a
// round trip scales the data by n.
void fftInPlace (std::vector<Complex>& data, bool inverse)
{
    const std::size_t n = data.size();
    // k tracks the bit-reversed i: for n = 8, i = 1, 2, 3 give k = 4, 2, 6. Swapping when i < k
    // exchanges a pair once, not back again.
    for (std::size_t i = 1, k = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (k & bit) != 0; bit >>= 1)
            k ^= bit;
        k ^= bit;
        if (i < k)
            std::swap (data[i], data[k]);
    }
    const double sign = inverse ? 1.0 : -1.0;
    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = sign * 2.0 * pi / static_cast<double> (len);
        const Complex step (std::cos (angle), std::sin (angle));
        for (std::size_t i = 0; i < n; i += len)
        {
            Complex w (1.0, 0.0);
            for (std::size_t m = 0; m < len / 2; ++m)
            {
                const Complex u = data[i + m];
                const Complex v = data[i + m + len / 2] * w;
                data[i + m] = u + v;
                data[i + m + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Returns a spectrum, not samples, and n must suit fftInPlace. The same dimensions, driver count
// and seed reproduce the same noise.
std::vector<Complex> noiseTail (const Cab& cab, std::size_t n, std::uint32_t seed, double decayMs)
{
    if (n == 0)
        return {};
    const std::uint32_t words[4] = { seedWord (cab.baffleWidthM), seedWord (cab.baffleHeightM), seedWord (cab.boxDepthM),
                                     seedWord (static_cast<double> (cab.driverXy.size())) };
    std::uint32_t x = fnv1aWords (words, 4) ^ seed;
    std::vector<Complex> values (n);
    double energy = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double ms = static_cast<double> (i) * 1000.0 / cab.sampleRate;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const double v = static_cast<double> (x) / 2147483648.0 - 1.0;
        // The ramp holds the first millisecond silent and reaches full level at 6 ms; at 3.5 ms it
        // is 0.5.
        const double value = std::exp (-ms / decayMs) * v * std::clamp ((ms - 1.0) / 5.0, 0.0, 1.0);
        values[i] = value;
        energy += value * value;
    }
    const double scale = energy > 0.0 ? 1.0 / std::sqrt (energy) : 0.0;
    for (auto& v : values)
        v *= scale;
    fftInPlace (values, false);
    return values;
}

std::vector<Complex> diffuseTail (const DiffuseContext& context, double absorption)
{
    // Keeps both alpha and 1 - alpha above zero, since both end up in divisors below.
    const double alpha = std::clamp (absorption, 0.01, 0.99);
    const double rt = 0.161 * context.volume / (context.surface * alpha);
    // Energy decay at the midpoint of the earliest and latest times: 6.9 times their sum equals
    // 13.8 times their mean, and exp(-13.8) is about -60 dB in energy.
    const double g = std::exp (-6.9 * (context.earliestS + context.latestS) / rt);
    std::vector<Complex> buffer (context.n);
    double energy = 0.0;
    for (std::size_t i = 0; i < context.tailLength; ++i)
    {
        const double t = static_cast<double> (i) / context.cab->sampleRate;
        const double e = (*context.noise)[i] * std::clamp ((t - context.earliestS) / (context.latestS - context.earliestS), 0.0, 1.0)
                         * std::exp (-6.91 * t / rt);
        if (i < context.storedLength)
            buffer[i] = e;
        // Counts samples beyond storedLength too, so cutting the stored tail short does not make
        // the kept part louder.
        energy += e * e;
    }
    const double scale = energy > 0.0
                           ? std::sqrt (context.cab->roomTail * 8.0 * pi * context.apexDistance * context.apexDistance
                                        / (context.surface * alpha / (1.0 - alpha)) * g / energy)
                           : 0.0;
    for (auto& v : buffer)
        v *= scale;
    fftInPlace (buffer, false);
    return buffer;
}
} // namespace cabir::synth
