/*
 * Filters up to two channels through the live bands and moves changed coefficients to their new
 * values sample by sample. takeOver() only stores the new set and starts added bands; apply()
 * notices changed bands by comparing them with their ramp targets, then works in pieces that end
 * on a 64-sample grid. The grid position, ramps and filter states carry over between calls, so the
 * host's block size does not decide where the periodic state clean-up falls.
 */
#include "capture/rig/BandCascade.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillmark::rigplayer
{
namespace
{
// Both values go together, since a NaN left in one would return to the other through the
// recursion. Flushing tiny values stops a decaying tail from sinking into slow subnormal
// arithmetic.
void clearBadStates (float (&pair)[2], bool flushTiny) noexcept
{
    if (! std::isfinite (pair[0]) || ! std::isfinite (pair[1]))
    {
        pair[0] = pair[1] = 0.0f;
        return;
    }
    if (flushTiny)
        for (auto& v : pair)
            if (std::abs (v) < 1e-15f)
                v = 0.0f;
}
} // namespace

void BandCascade::takeOver (const BandSet& next) noexcept
{
    const int from = std::clamp ((int) liveBands.count, 0, maxBands);
    const int to = std::clamp ((int) next.count, 0, maxBands);
    // An added band has no previous coefficients to glide from. Setting all three copies alike
    // keeps apply() from seeing a change, and the cleared state drops what an earlier band at this
    // index left behind.
    for (int b = from; b < to; ++b)
    {
        inForce[b] = rampStart[b] = rampTarget[b] = next.bands[(size_t) b];
        rampPos[b] = rampLen[b] = 0;
        std::memset (state[b], 0, sizeof (state[b]));
    }
    liveBands = next;
}

void BandCascade::reset() noexcept
{
    std::memset (state, 0, sizeof (state));
    std::fill (std::begin (rampPos), std::end (rampPos), 0);
    std::fill (std::begin (rampLen), std::end (rampLen), 0);
    controlPosition = 0;
}

// The slower of the two sections decides the length. A pole radius of 0.99 takes 6.9078 / 0.01005,
// about 687 samples, to fall by 60 dB.
int BandCascade::rampLengthFor (const BandCoefficients& from, const BandCoefficients& to, double rate) noexcept
{
    const double fs = rate > 0.0 ? rate : 48000.0;
    const int minimum = std::max (1, (int) (0.0013333333333333333 * fs));
    const int maximum = std::max (minimum, (int) (0.042666666666666665 * fs));
    const auto decay = [maximum] (const BandCoefficients& q)
    {
        const double disc = q.a1 * q.a1 - 4.0 * q.a2;
        // Real poles use the larger magnitude of the two; for a complex pair the radius is the
        // square root of a2.
        const double r = disc >= 0.0 ? (std::sqrt (disc) + std::abs (q.a1)) / 2.0 : std::sqrt (std::abs (q.a2));
        if (r <= 0.0)
            return 0.0;
        if (r < 1.0)
            return -6.907755278982137 / std::log (r);
        // A radius of 1 or more never decays, so it takes the longest ramp.
        return (double) maximum;
    };
    const double length = std::max (decay (from), decay (to));
    const double held = std::clamp (length, (double) minimum, (double) maximum);
    return (int) held;
}

void BandCascade::apply (float* const* channels, int numChannels, int len, double rate) noexcept
{
    const int n = std::clamp ((int) liveBands.count, 0, maxBands);
    const int used = std::min (numChannels, 2);
    for (int b = 0; b < n; ++b)
    {
        const auto& now = liveBands.bands[(size_t) b];
        if (! (now == rampTarget[b]))
        {
            rampStart[b] = inForce[b];
            rampTarget[b] = now;
            rampLen[b] = rampLengthFor (rampStart[b], rampTarget[b], rate);
            rampPos[b] = 0;
        }
    }

    for (int start = 0; start < len;)
    {
        // With controlPosition 40 and len 100 the pieces are 24, 64 and 12 samples, leaving the
        // position at 12.
        const int m = std::min (len - start, 64 - controlPosition);
        for (int b = 0; b < n; ++b)
        {
            const bool running = rampPos[b] < rampLen[b];
            const BandCoefficients& from = rampStart[b];
            const BandCoefficients& to = rampTarget[b];
            for (int c = 0; c < used; ++c)
            {
                float* x = channels[c] + start;
                double s1 = state[b][c][0], s2 = state[b][c][1];
                // Each channel counts from the shared position on its own copy, so both follow the
                // same ramp; rampPos moves on only after the channel loop.
                int p = rampPos[b];
                BandCoefficients q = to;
                for (int i = 0; i < m; ++i)
                {
                    if (running && p < rampLen[b])
                    {
                        // Counting up first makes the last ramp sample use t = 1, the target
                        // itself.
                        ++p;
                        const double t = (double) p / (double) rampLen[b];
                        q.b0 = from.b0 + (to.b0 - from.b0) * t;
                        q.b1 = from.b1 + (to.b1 - from.b1) * t;
                        q.b2 = from.b2 + (to.b2 - from.b2) * t;
                        q.a1 = from.a1 + (to.a1 - from.a1) * t;
                        q.a2 = from.a2 + (to.a2 - from.a2) * t;
                    }
                    else
                    {
                        q = to;
                    }
                    const double in = x[i];
                    const double y = q.b0 * in + s1;
                    // The states are rounded to float at every sample, as they are when stored, so
                    // cutting a block differently does not change the result.
                    s1 = (double) (float) (q.b1 * in - q.a1 * y + s2);
                    s2 = (double) (float) (q.b2 * in - q.a2 * y);
                    x[i] = (float) y;
                }
                state[b][c][0] = (float) s1;
                state[b][c][1] = (float) s2;
            }
            if (! running)
                inForce[b] = to;
            rampPos[b] = std::min (rampLen[b], rampPos[b] + m);
        }
        controlPosition += m;
        if (controlPosition >= 64)
        {
            controlPosition = 0;
            for (int b = 0; b < maxBands; ++b)
                for (auto& pair : state[b])
                    clearBadStates (pair, true);
        }
        start += m;
    }
    // Tiny values are left alone here: flushing them at the end of a call would tie the output to
    // the block size.
    for (int b = 0; b < maxBands; ++b)
        for (auto& pair : state[b])
            clearBadStates (pair, false);
}
} // namespace quillmark::rigplayer
