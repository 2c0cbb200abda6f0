/*
 * Converts a mono stream between sample rates by sliding a windowed sinc over a history of input
 * samples. push appends input to the history; read steps a fractional position through it, then
 * drops what later outputs no longer need. setUp has to come first, since it builds the
 * coefficient table and the 64 zeros that serve as earlier taps for the first outputs. push and
 * read share fill and position, so a shift of the history has to move both.
 */
#include "capture/stage/SincResampler.h"

#include "dsp/math/DspMath.h"
#include "dsp/math/KaiserWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <xmmintrin.h>

namespace quillmark::nam
{
namespace
{
constexpr double kaiserBeta = 8.6;
constexpr double besselTolerance = 1e-18;
constexpr double halfWidth = 32.0;
// With the 72 extra samples this comes to 2147483647, the largest int, so the history size still
// fits the int cast in push.
constexpr int maxCapacity = 2147483575;

bool isUsableRate (double rate)
{
    return std::isfinite (rate) && rate > 0.0;
}
} // namespace

void SincResampler::setUp (int requestedCapacity, double inputRate, double outputRate)
{
    if (! isUsableRate (inputRate) || ! isUsableRate (outputRate))
        inputRate = outputRate = 1.0;

    step = inputRate / outputRate;
    if (! std::isfinite (step) || step < 0.000001 || step <= 0.0 || step > 1000000.0)
        step = 1.0;

    passthrough = (inputRate - outputRate == 0.0);
    ready = false;
    fill = 0;
    position = 32.0;

    const int capacityClamped = std::clamp (requestedCapacity, 0, maxCapacity);
    history.assign ((size_t) capacityClamped + 72, 0.0f);

    if (passthrough)
    {
        table.clear();
        table.shrink_to_fit();
    }
    else
    {
        // A lower output rate pulls the cutoff down to limit aliasing: 96000 to 48000 gives 0.99 *
        // 0.5 = 0.495 of the input's Nyquist frequency.
        const double cutoff = 0.99 * std::min (outputRate / inputRate, 1.0);
        const double windowNorm = meridian::dsp::dspmath::besselI0 (kaiserBeta, besselTolerance);
        // One row more than there are phases, so that interpolate finds an upper neighbour even
        // for row 511.
        table.assign ((size_t) (numPhases + 1) * numTaps, 0.0f);
        double row[numTaps];
        for (int i = 0; i <= numPhases; ++i)
        {
            const double phase = (double) i / numPhases;
            double sum = 0.0;
            for (int j = 0; j < numTaps; ++j)
            {
                const double x = (double) (j - centreTap) - phase;
                const double sincPart = std::abs (x) < 1e-12 ? cutoff : std::sin (meridian::dsp::dspmath::pi * cutoff * x) / (meridian::dsp::dspmath::pi * x);
                const double r = x / halfWidth;
                const double window = meridian::dsp::dspmath::kaiserWindow (r, kaiserBeta, windowNorm, besselTolerance);
                row[j] = sincPart * window;
                sum += row[j];
            }
            // Dividing by the sum gives the row unity gain at DC, so a constant input does not
            // ripple as the phase moves.
            for (int j = 0; j < numTaps; ++j)
                table[(size_t) i * numTaps + (size_t) j] = (float) (sum != 0.0 ? row[j] / sum : row[j]);
        }
    }

    fill = 64;
    ready = true;
}

void SincResampler::dropFront (int count) noexcept
{
    if (count <= 0)
        return;
    std::memmove (history.data(), history.data() + count, (size_t) (fill - count) * sizeof (float));
    fill -= count;
}

void SincResampler::push (const float* samples, int numSamples) noexcept
{
    const int historySize = (int) history.size();
    if (numSamples <= 0 || samples == nullptr || historySize == 0)
        return;

    if (numSamples > historySize)
    {
        fill = 0;
        // 31 is the lowest position whose earlier taps all lie inside the history.
        position = 31.0;
        samples += numSamples - historySize;
        numSamples = historySize;
    }
    else if (historySize - fill < numSamples)
    {
        // With 200 slots, 150 filled and 100 coming in, 50 are dropped and the position moves back
        // 50 to stay on the same sample.
        const int dropped = std::min (numSamples + fill - historySize, fill);
        dropFront (dropped);
        position = std::max (31.0, position - dropped);
    }

    std::memcpy (history.data() + fill, samples, (size_t) numSamples * sizeof (float));
    fill += numSamples;
}

float SincResampler::interpolate (int index, double fraction) const noexcept
{
    // A fraction of 0.3 gives 153.6, so rows 153 and 154 are blended with weight 0.6.
    const double scaled = fraction * numPhases;
    const int row = std::clamp ((int) scaled, 0, numPhases - 1);
    const float t = (float) (scaled - row);
    const float* lower = table.data() + (size_t) row * numTaps;
    const float* upper = lower + numTaps;
    const float* source = history.data() + index - centreTap;
    // Eight running sums side by side, tap j in sum j mod 8, held in two registers (the compiler's own
    // vector form kept them in memory); added up pairwise at the end.
    const __m128 weight = _mm_set1_ps (t);
    const auto term = [&] (int j)
    {
        const __m128 low = _mm_loadu_ps (lower + j);
        const __m128 coefficient = _mm_add_ps (low, _mm_mul_ps (_mm_sub_ps (_mm_loadu_ps (upper + j), low), weight));
        return _mm_mul_ps (coefficient, _mm_loadu_ps (source + j));
    };
    __m128 first = _mm_setzero_ps(), second = _mm_setzero_ps();
    for (int j = 0; j < numTaps; j += 8)
    {
        first = _mm_add_ps (first, term (j));
        second = _mm_add_ps (second, term (j + 4));
    }
    alignas (16) float lanes[8];
    _mm_store_ps (lanes, first);
    _mm_store_ps (lanes + 4, second);
    return ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) + ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
}

int SincResampler::read (float* destination, int maxSamples) noexcept
{
    if (! ready || destination == nullptr)
        return 0;

    int produced = 0;
    while (produced < maxSamples)
    {
        const int index = (int) std::floor (position);
        // The last tap reads index + 32, which must lie below fill. Right after setUp, 32 >= 64 -
        // 32 ends the loop until something is pushed.
        if (index < centreTap || index >= fill - 32)
            break;
        destination[produced++] = passthrough ? history[(size_t) index] : interpolate (index, position - index);
        position += step;
    }

    // Keeps the 31 earlier taps of the next output: position 40.25 drops 9 samples and becomes
    // 31.25. A large step can pass the end of the history, so the drop is capped at fill and the
    // position keeps the remainder.
    const int consumed = std::min ((int) std::floor (position) - centreTap, fill);
    if (consumed > 0)
    {
        dropFront (consumed);
        position -= consumed;
    }
    return produced;
}

void SincResampler::clear() noexcept
{
    if (! ready || history.size() < 64)
        return;
    // Zeroing 64 samples is enough, since push overwrites the slots from fill onwards before they
    // are read.
    fill = 64;
    std::fill (history.begin(), history.begin() + 64, 0.0f);
    position = 32.0;
}
} // namespace quillmark::nam
