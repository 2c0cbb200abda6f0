/*
 * Converts a whole signal to another rate by placing a windowed sinc at the input position of each
 * output sample and taking the normalised weighted sum. KernelMaker computes the weights from the
 * fractional part of that position. Rate pairs with a simple ratio repeat the same few fractions,
 * so SincKernelCache keeps finished kernels under the exact bits of the fraction. When no fraction
 * repeats, the cache is switched off and each kernel is computed directly. Arguments are checked
 * before anything is allocated.
 */
#include "dsp/convolution/ResampleSinc.h"

#include "dsp/math/DspMath.h"
#include "dsp/math/KaiserWindow.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace meridian::dsp
{
namespace
{
    constexpr double maxIndex = 2147483647.0;
    constexpr std::int64_t maxOutputLength = 16777216;
    constexpr std::int32_t maxHalfWidth = 4096;
    constexpr double maxBeta = 53.0;
    // Counted in doubles, so at most 8 MiB of kernels. With 64 taps plus the sum, 65 values each,
    // that is room for 16131 kernels.
    constexpr std::int64_t maxCachedValues = 1048576;
    constexpr int missesBeforeGivingUp = 4095;
    // As a double this pattern is a NaN, which the fraction of a finite position cannot be, so it
    // cannot clash with a real key.
    constexpr std::uint64_t emptyKey = ~std::uint64_t { 0 };

    // Spreads the high bits of a key into the low ones. Fractions such as 0.25 and 0.75 have all
    // low bits zero and would share one table place if masked directly.
    std::uint64_t splitMix64 (std::uint64_t state) noexcept
    {
        std::uint64_t z = state + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    /** Taps of one output position, from the fraction of its input position. */
    class KernelMaker
    {
    public:
        KernelMaker (int halfWidthIn, double betaIn, double cutoffCycles)
            : halfWidth (halfWidthIn), beta (betaIn), fc (cutoffCycles), i0Beta (dspmath::besselI0 (betaIn))
        {
        }

        // weights[t] belongs to input index m - w + 1 + t; returns the sum of all 2w weights.
        double make (double fraction, double* weights) const noexcept
        {
            const double w = static_cast<double> (halfWidth);
            double sum = 0.0;
            for (int t = 0; t < 2 * halfWidth; ++t)
            {
                // Distance from the output position to the tap's input sample. For w = 2 and
                // fraction 0.25 it runs 1.25, 0.25, -0.75, -1.75, so r stays within -1 to 1.
                const double x = fraction + static_cast<double> (halfWidth - 1 - t);
                // At x = 0 the quotient would be 0 / 0; 2 fc is its limit.
                const double sinc = std::abs (x) < 1e-12 ? 2.0 * fc
                                                         : std::sin (2.0 * dspmath::pi * fc * x) / (dspmath::pi * x);
                const double r = x / w;
                const double window = dspmath::kaiserWindow (r, beta, i0Beta);
                weights[t] = sinc * window;
                sum += weights[t];
            }
            return sum;
        }

    private:
        int halfWidth;
        double beta;
        double fc;
        double i0Beta;
    };

    // Open hash table with linear probing. places gives the number of a kernel in the packed
    // kernels array, where the sum follows the taps. Entries are not removed, so a probe chain is
    // never broken.
    struct SincKernelCache
    {
        std::vector<std::uint64_t> keys;
        std::vector<std::int32_t> places;
        std::vector<double> kernels;
        std::int32_t kernelLength = 0;
        std::int32_t capacity = 0;
        std::int32_t mask = 0;
        bool enabled = true;

        SincKernelCache (std::int32_t taps, std::int64_t outputLength)
            : kernelLength (taps + 1)
        {
            capacity = static_cast<std::int32_t> (std::max<std::int64_t> (1, std::min (outputLength, maxCachedValues / kernelLength)));
            // At least twice the capacity keeps half the table empty, which guarantees that find()
            // ends. The power of two lets mask replace a modulo: 16131 kernels give 32768 places.
            const auto tableSize = std::bit_ceil (static_cast<std::uint32_t> (2 * capacity));
            mask = static_cast<std::int32_t> (tableSize - 1);
            keys.assign (tableSize, emptyKey);
            places.assign (tableSize, -1);
        }

        // The place of key, or of the empty slot where it belongs.
        std::int32_t find (std::uint64_t key) const noexcept
        {
            auto place = static_cast<std::int32_t> (splitMix64 (key) & static_cast<std::uint64_t> (mask));
            while (keys[static_cast<std::size_t> (place)] != key && keys[static_cast<std::size_t> (place)] != emptyKey)
                place = (place + 1) & mask;
            return place;
        }

        [[nodiscard]] std::int32_t stored() const noexcept
        {
            return static_cast<std::int32_t> (kernels.size() / static_cast<std::size_t> (kernelLength));
        }
    };
} // namespace

// input must not point into output, which is cleared and resized before the input is read.
void resampleSinc (std::vector<float>& output, const float* input, std::int32_t length,
                   double sourceRate, double targetRate, SincSpec spec)
{
    output.clear();

    if (! std::isfinite (targetRate) || ! std::isfinite (sourceRate) || input == nullptr || length <= 0)
        return;
    if (! (sourceRate > 0.0) || ! (targetRate > 0.0))
        return;
    const double ratio = targetRate / sourceRate;
    // Two finite positive rates can still give a quotient that overflows to infinity or underflows
    // to 0.
    if (! (ratio > 0.0) || ! std::isfinite (ratio))
        return;
    const double scaledLength = static_cast<double> (length) * ratio;
    if (! (scaledLength < maxIndex))
        return;
    auto outputLength = static_cast<std::int64_t> (std::round (scaledLength));
    if (outputLength > maxOutputLength || spec.halfWidth > maxHalfWidth || spec.beta > maxBeta)
        return;

    const int w = spec.halfWidth < 2 ? 1 : spec.halfWidth;
    // A NaN beta passes the upper limit above, because the comparison is false, and is replaced
    // here.
    const double beta = (std::isnan (spec.beta) || spec.beta < 0.0) ? 8.0 : spec.beta;
    const double cutoff = (spec.cutoff > 0.0 && spec.cutoff <= 1.0) ? spec.cutoff : 0.95;
    // A non-empty input gives at least one sample, even where the length rounds to 0, as with one
    // sample at ratio 0.25.
    outputLength = std::max<std::int64_t> (outputLength, 1);
    if (! ((static_cast<double> (outputLength) - 0.5) / ratio - 0.5 + w + 2 < maxIndex))
        return;

    // In cycles per input sample. From 96000 to 48000 Hz this is 0.5 * 0.5 * 0.95 = 0.2375, or
    // 22800 Hz; when the rate rises, the input's own Nyquist frequency sets the limit.
    const double fc = std::min (ratio, 1.0) * 0.5 * cutoff;
    const KernelMaker maker (w, beta, fc);
    const int taps = 2 * w;
    SincKernelCache cache (taps, outputLength);
    std::vector<double> weights (static_cast<std::size_t> (taps));

    output.resize (static_cast<std::size_t> (outputLength));
    int misses = 0;
    bool anyHit = false;

    for (std::int64_t l = 0; l < outputLength; ++l)
    {
        // Sample centres are aligned, not first samples: at ratio 2 the positions are -0.25, 0.25,
        // 0.75, 1.25, which need only the fractions 0.75 and 0.25.
        const double p = (static_cast<double> (l) + 0.5) / ratio - 0.5;
        const double mFloor = std::floor (p);
        const auto m = static_cast<std::int64_t> (mFloor);
        const double fraction = p - mFloor;

        const double* kernel = nullptr;
        double sum = 0.0;
        if (m >= 0 && cache.enabled)
        {
            const auto key = std::bit_cast<std::uint64_t> (fraction);
            const auto place = cache.find (key);
            if (cache.keys[static_cast<std::size_t> (place)] == key)
            {
                kernel = cache.kernels.data() + static_cast<std::size_t> (cache.places[static_cast<std::size_t> (place)]) * static_cast<std::size_t> (cache.kernelLength);
                sum = kernel[taps];
                anyHit = true;
            }
            else
            {
                sum = maker.make (fraction, weights.data());
                kernel = weights.data();
                // One hit proves that fractions repeat and ends the counting for good. Without
                // any, the 4096th miss switches the cache off.
                if (! anyHit && misses >= missesBeforeGivingUp)
                {
                    cache.enabled = false;
                }
                else if (cache.stored() < cache.capacity)
                {
                    cache.keys[static_cast<std::size_t> (place)] = key;
                    // stored() must be read before the insert below, as it is the number the new
                    // kernel will get. A full cache still serves hits but takes no more entries.
                    cache.places[static_cast<std::size_t> (place)] = cache.stored();
                    cache.kernels.insert (cache.kernels.end(), weights.begin(), weights.end());
                    cache.kernels.push_back (sum);
                }
                if (! anyHit)
                    ++misses;
            }
        }
        else
        {
            sum = maker.make (fraction, weights.data());
            kernel = weights.data();
        }

        double acc = 0.0;
        // Taps outside the input are skipped. With w = 2, m = 9 and 10 samples, first is 8 and t
        // stops at 2, so only samples 8 and 9 are read.
        const std::int64_t first = m - w + 1;
        const std::int64_t from = std::max<std::int64_t> (0, -first);
        const std::int64_t to = std::min<std::int64_t> (taps, static_cast<std::int64_t> (length) - first);
        for (std::int64_t t = from; t < to; ++t)
            acc += kernel[t] * static_cast<double> (input[first + t]);

        output[static_cast<std::size_t> (l)] = sum != 0.0 ? static_cast<float> (acc / sum) : 0.0f;
    }
}
} // namespace meridian::dsp
