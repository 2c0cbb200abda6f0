/*
 * Builds a clean copy of the input that is timed and phased to match each model slot, and blends
 * it into the model output below a crossover frequency. writeInput() must precede makeCopies(),
 * which reads back from the ring's write position, and updateTargets() must set the start and end
 * values that makeCopies() ramps between. The result waits in cleanBuffer, where blendDry() can
 * mix in the dry signal before crossover() uses it. finishChunk() then ends the state in which new
 * values are adopted at once. Turning the blend on or off is spread over many chunks inside
 * crossover().
 */
#include "capture/rig/CleanBlend.h"

#include "capture/rig/RigPlayer.h"
#include "dsp/math/OnePole.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillmark::rigplayer
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

/** One-pole step toward t with factor k; snaps when the step is negligible. */
float smooth (float v, float t, float k) noexcept
{
    // k is the share of the distance that remains: v = 0, t = 1 and k = 0.9 give 0.1. Snapping
    // also covers steps lost to rounding, so values really arrive and the exact comparisons
    // elsewhere can succeed.
    const float d = k * (v - t);
    return (std::abs (d) < 1e-30f || t + d == v) ? t : t + d;
}

float tidy (float x) noexcept
{
    return (! std::isfinite (x) || std::abs (x) < 1e-15f) ? 0.0f : x;
}

void clearNonFinite (meridian::dsp::SvfSection& f) noexcept
{
    for (int c = 0; c < meridian::dsp::SvfSection::maxChannels; ++c)
        if (! std::isfinite (f.ic1eq[c]) || ! std::isfinite (f.ic2eq[c]))
            f.ic1eq[c] = f.ic2eq[c] = 0.0f;
}
} // namespace

void CleanBlend::size (int maxBlock, int numChannels, double hostRate)
{
    rate = hostRate;
    channels = numChannels < 2 ? 1 : 2;
    maxRawDelay = (int) std::ceil (0.042666666666666665 * rate);
    rawFadeLength = std::max (1, (int) (0.01 * rate));
    // The ring must hold a full block behind the longest delay. A block of 512 with a delay of
    // 2048 needs 2561 samples and gets 4096; a power of two lets ringMask replace the modulo.
    const auto needed = (std::uint64_t) std::max (1, maxBlock) + (std::uint64_t) maxRawDelay + 1;
    std::uint64_t length = 1;
    while (length < needed)
        length <<= 1;
    ringMask = length - 1;
    for (int c = 0; c < 2; ++c)
    {
        inputRing[c].assign ((size_t) length, 0.0f);
        cleanBuffer[c].assign ((size_t) std::max (1, maxBlock), 0.0f);
    }
    // One channel's worth is enough, because makeCopies() finishes a channel before starting the
    // next.
    slotBCopy.assign ((size_t) std::max (1, maxBlock), 0.0f);
    delayScratch.assign ((size_t) std::max (1, maxBlock), 0.0f);
    for (auto& f : filters)
        f.prepare (rate, std::clamp (channels, 1, meridian::dsp::SvfSection::maxChannels));
}

// Two equal low-pass stages and two equal high-pass stages share one corner, and crossover() runs
// each pair in series.
void CleanBlend::designFilters (double hz) noexcept
{
    const double f = std::min (0.49 * rate, std::max (1.0, hz));
    filters[0].setLowpass (f);
    filters[1].setLowpass (f);
    filters[2].setHighpass (f);
    filters[3].setHighpass (f);
}

// Starts with the smoothed values already at their targets, so playback begins without a glide.
// reinit makes the next updateTargets() adopt polarity and all-pass coefficients the same way.
void CleanBlend::prepare() noexcept
{
    const float a = amount.load (relaxed);
    const float f = crossoverHz.load (relaxed);
    enabled = a > 0.0f;
    engaged = a > 0.0f ? 1.0f : 0.0f;
    cleanShare = a;
    modelShare = 1.0f - a;
    reinit = true;
    smoothedHz = designedHz = f;
    fullBand = f >= 20000.0f;
    designFilters (f);
    for (auto& filter : filters)
        filter.clear();
    reset();
}

// Clears the audio history but leaves the gains and the smoothed corner alone; prepare() and
// enableIfNeeded() set those themselves.
void CleanBlend::reset() noexcept
{
    for (auto& f : filters)
        f.clear();
    for (auto& ring : inputRing)
        std::fill (ring.begin(), ring.end(), 0.0f);
    ringWrite = 0;
    controlPosition = 0;
    for (auto& delay : cleanDelay)
        delay.collapse (delay.target);
    std::memset (allpassState, 0, sizeof (allpassState));
    rawDelay[0] = rawDelay[1] = RawDelay {};
    // No slot model converts to -1 in normal use, so the next updateTargets() sees a change and
    // takes its delay without a crossfade.
    lastModel[0] = lastModel[1] = -1;
}

void CleanBlend::enableIfNeeded() noexcept
{
    if (enabled || ! (amount.load (relaxed) > 0.0f))
        return;
    // With the corner at 1 Hz nearly all of the output comes from the model's high-pass path, so
    // the blend can be engaged without an audible step. crossover() raises the corner afterwards.
    designFilters (1.0);
    smoothedHz = designedHz = 1.0f;
    engaged = cleanShare = 0.0f;
    modelShare = 1.0f;
    reset();
    enabled = reinit = true;
}

void CleanBlend::writeInput (const float* const* dry, int len) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        float* ring = inputRing[c].data();
        for (int n = 0; n < len; ++n)
            ring[(ringWrite + (std::uint64_t) n) & ringMask] = dry[c][n];
    }
    // Counts on without wrapping; the mask is applied on each access instead. It moves after all
    // channels are written, as they share it.
    ringWrite += (std::uint64_t) len;
}

void CleanBlend::updateTargets (const std::uint64_t slotModel[2], const DelayTable* table, double oldMix, double newMix,
                                double oldFade, double newFade, int len) noexcept
{
    const float k = meridian::dsp::dspmath::blockDecay ((float) len, 0.01f, (float) rate);
    for (int s = 0; s < 2; ++s)
    {
        const std::uint64_t m = slotModel[s];
        // Model numbers start at 1. Zero, or a number past the table, gets neutral values: no
        // delay, normal polarity and all-pass coefficients of 1.
        const bool listed = table != nullptr && m >= 1 && m <= (std::uint64_t) table->capacity;
        int d = listed ? table->rawDelay[(size_t) (m - 1)] : 0;
        d = std::clamp (d, 0, maxRawDelay);

        // Mix 0 is slot 0 alone and mix 1 is slot 1 alone, so a slot is inaudible when both ends
        // of the chunk sit at the other's extreme.
        const bool inaudible = s == 0 ? (oldMix >= 1.0 && newMix >= 1.0) : (oldMix <= 0.0 && newMix <= 0.0);
        const bool modelChanged = (std::int64_t) m != lastModel[s];
        auto& raw = rawDelay[s];
        const bool fading = raw.progress < rawFadeLength;
        // A delay change needs no crossfade when nobody hears it, or when a different model makes
        // the old timing meaningless.
        if (inaudible || modelChanged || (oldFade <= 0.0 && newFade <= 0.0))
        {
            jump[s] = true;
            if (d != raw.current || modelChanged || fading)
            {
                raw.current = raw.previous = raw.target = d;
                raw.progress = rawFadeLength;
            }
        }
        else
        {
            raw.target = d;
            // There are just two taps, so a running crossfade is finished first. If 30 is
            // requested while 10 fades to 20, the move from 20 to 30 starts once that fade is
            // over.
            if (! fading && d != raw.current)
            {
                raw.previous = raw.current;
                raw.current = d;
                raw.progress = 0;
            }
        }
        lastModel[s] = (std::int64_t) m;

        const float signTarget = listed && table->polarity[(size_t) (m - 1)] != 0 ? -1.0f : 1.0f;
        float apTarget[2] { 1.0f, 1.0f };
        if (listed)
            for (int i = 0; i < 2; ++i)
                apTarget[i] = table->allpass[2 * (size_t) (m - 1) + (size_t) i];

        // copyOfSlot() ramps from these saved values to the new ones across the chunk.
        signOld[s] = sign[s];
        for (int i = 0; i < 2; ++i)
            allpassOld[s][i] = allpassCoef[s][i];
        // Equal start and end values make copyOfSlot() use the new setting from the first sample.
        if (reinit || jump[s])
        {
            signOld[s] = sign[s] = signTarget;
            for (int i = 0; i < 2; ++i)
                allpassOld[s][i] = allpassCoef[s][i] = apTarget[i];
        }
        else
        {
            sign[s] = smooth (sign[s], signTarget, k);
            for (int i = 0; i < 2; ++i)
                allpassCoef[s][i] = smooth (allpassCoef[s][i], apTarget[i], k);
        }
        jump[s] = false;
    }
}

// Applies the slot's whole correction in order: delay from the input ring, cleanDelay, two
// first-order all-passes, then polarity. The raw fade position is only read here, so that both
// channels fade alike; makeCopies() advances it.
void CleanBlend::copyOfSlot (int s, int c, float* out, int len) noexcept
{
    const auto& raw = rawDelay[s];
    const float* ring = inputRing[c].data();
    // The write position is already past this chunk, so p is its first sample. Unsigned
    // wrap-around is harmless under the power-of-two mask.
    const std::uint64_t p = ringWrite - (std::uint64_t) len;
    const auto tap = [&] (int n, int d) noexcept { return ring[(p + (std::uint64_t) n - (std::uint64_t) d) & ringMask]; };
    const int fading = rawFadeLength - raw.progress;
    for (int n = 0; n < len; ++n)
    {
        const float now = tap (n, raw.current);
        if (n < fading)
        {
            // With a fade length of 480 the weight runs from 1/480 on the first sample to exactly
            // 1 on the last.
            const float w = (float) (raw.progress + n + 1) / (float) rawFadeLength;
            const float before = tap (n, raw.previous);
            out[n] = w * (now - before) + before;
        }
        else
        {
            out[n] = now;
        }
    }

    cleanDelay[s].run (out, c, len, delayScratch.data());

    const float step = 1.0f / (float) len;
    for (int i = 0; i < 2; ++i)
    {
        float* state = allpassState[s][c][i];
        const float c0 = allpassOld[s][i], c1 = allpassCoef[s][i];
        // With coefficient 1 and equal states the formula below returns x, so the section can be
        // skipped. Storing the last sample in both states keeps them as if it had run, ready for a
        // later ramp.
        if (c0 == 1.0f && c1 == 1.0f)
        {
            state[0] = state[1] = out[len - 1];
            continue;
        }
        float xPrev = state[0], yPrev = state[1];
        for (int n = 0; n < len; ++n)
        {
            // Using n + 1 puts the last sample on the new coefficient, where the next chunk's ramp
            // takes up.
            const float coef = c0 + (float) (n + 1) * step * (c1 - c0);
            const float x = out[n];
            const float y = coef * (x - yPrev) + xPrev;
            xPrev = x;
            yPrev = y;
            out[n] = y;
        }
        state[0] = xPrev;
        state[1] = yPrev;
    }

    const float s0 = signOld[s], s1 = sign[s];
    // A polarity change passes through zero gradually instead of flipping within one sample.
    if (s0 != 1.0f || s1 != 1.0f)
        for (int n = 0; n < len; ++n)
            out[n] *= s0 + (float) (n + 1) * step * (s1 - s0);
}

void CleanBlend::makeCopies (int hostChannels, const bool ran[2], float m0, float m1, float f0, float f1, int len) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        float* a = cleanBuffer[c].data();
        float* b = slotBCopy.data();
        if (c >= hostChannels)
        {
            std::fill_n (a, len, 0.0f);
            continue;
        }
        if (ran[0])
            copyOfSlot (0, c, a, len);
        else
            std::fill_n (a, len, 0.0f);
        if (ran[1])
            copyOfSlot (1, c, b, len);
        else
            std::fill_n (b, len, 0.0f);

        // Slot 0 alone is heard and its copy is already in a, so nothing needs mixing.
        if (m0 <= 0.0f && m1 <= 0.0f && ! ran[1])
        {
        }
        else if (m0 >= 1.0f && m1 >= 1.0f && ! ran[0])
        {
            std::memcpy (a, b, sizeof (float) * (size_t) len);
        }
        else
        {
            const float step = (m1 - m0) / (float) len;
            for (int n = 0; n < len; ++n)
            {
                // The two gains add up to 1: at g = 0.25 slot 0 contributes 0.75 and slot 1
                // contributes 0.25.
                const float g = m0 + (float) (n + 1) * step;
                a[n] = (1.0f - g) * a[n] + g * b[n];
            }
        }
        if (f0 < 1.0f || f1 < 1.0f)
        {
            const float step = (f1 - f0) / (float) len;
            for (int n = 0; n < len; ++n)
                a[n] *= f0 + (float) (n + 1) * step;
        }
    }
    // The positions move once per chunk, after the channel loop, since the channels share them.
    // The raw fade advances even for a slot that did not run.
    for (int s = 0; s < 2; ++s)
    {
        rawDelay[s].progress = std::min (rawFadeLength, rawDelay[s].progress + len);
        if (ran[s] && hostChannels > 0)
            cleanDelay[s].advance (len);
    }
}

void CleanBlend::blendDry (const float* const* dry, float d0, float d1, float w0, float w1, int len) noexcept
{
    const float dStep = (d1 - d0) / (float) len, wStep = (w1 - w0) / (float) len;
    for (int c = 0; c < channels; ++c)
    {
        float* clean = cleanBuffer[c].data();
        float gd = d0, gw = w0;
        for (int n = 0; n < len; ++n)
        {
            // Stepping before use makes the ramps end on d1 and w1.
            gd += dStep;
            gw += wStep;
            clean[n] = gd * dry[c][n] + gw * clean[n];
        }
    }
}

void CleanBlend::crossover (float* const* model, int channelCount, int len) noexcept
{
    const float target = crossoverHz.load (relaxed);
    const bool wide = target >= 20000.0f;
    // The filters do not run in full-band mode, so their states are stale when it ends and are
    // cleared at either switch.
    if (wide != fullBand)
    {
        for (auto& f : filters)
            f.clear();
        fullBand = wide;
    }
    const int used = std::min (channelCount, channels);
    const float a = amount.load (relaxed);

    for (int start = 0; start < len;)
    {
        const int m = std::min (len - start, 64 - controlPosition);
        const float k = meridian::dsp::dspmath::blockDecay ((float) m, 0.01f, (float) rate);

        // On the way in, the corner stays at 1 Hz until engaged reaches 0.95 and only then slides
        // to its target. On the way out the order reverses: the corner falls to 1.5 Hz or less
        // before engaged starts towards 0.
        float engagedTarget = engaged, hzTarget = 1.0f;
        if (a > 0.0f)
        {
            engagedTarget = 1.0f;
            hzTarget = (wide || engaged < 0.95f) ? 1.0f : target;
        }
        else if (smoothedHz <= 1.5f)
        {
            engagedTarget = 0.0f;
        }
        const float e0 = engaged, c0 = cleanShare, s0 = modelShare;
        engaged = smooth (engaged, engagedTarget, k);
        cleanShare = smooth (cleanShare, a, k);
        modelShare = smooth (modelShare, 1.0f - a, k);
        smoothedHz = smooth (smoothedHz, hzTarget, k);
        // Redesigned only when the corner has moved, at most once per piece.
        if (smoothedHz != designedHz)
        {
            designFilters (smoothedHz);
            designedHz = smoothedHz;
        }

        const float e1 = engaged, c1 = cleanShare, s1 = modelShare;
        const bool fullyOn = e0 == 1.0f && e1 == 1.0f;
        const float inv = 1.0f / (float) m;
        for (int c = 0; c < used; ++c)
        {
            float* out = model[c] + start;
            const float* clean = cleanBuffer[c].data() + start;
            for (int n = 0; n < m; ++n)
            {
                const float t = (float) (n + 1) * inv;
                const float x = out[n];
                // The low band is taken from this blend and the high band from the model alone, so
                // clean signal enters only below the corner.
                const float b = (s0 + t * (s1 - s0)) * x + (c0 + t * (c1 - c0)) * clean[n];
                float y = b;
                if (! wide)
                {
                    const auto low1 = (float) filters[0].tick (b, c);
                    const auto low = (float) filters[1].tick (low1, c);
                    const auto high1 = (float) filters[2].tick (x, c);
                    const auto high = (float) filters[3].tick (high1, c);
                    y = low + high;
                }
                // Skipped when fully engaged, which the exact comparison detects because smooth()
                // snaps to 1.
                if (! fullyOn)
                    y = x + (e0 + t * (e1 - e0)) * (y - x);
                out[n] = y;
            }
        }

        controlPosition += m;
        if (controlPosition >= 64)
        {
            controlPosition = 0;
            for (auto& f : filters)
                f.sanitise();
        }
        start += m;
    }
    for (auto& f : filters)
        clearNonFinite (f);

    // The blend switches itself off only after every gain has settled, so enabled drops without a
    // jump. The exact values set here are the ones enableIfNeeded() starts from.
    if (a <= 0.0f && std::abs (engaged) < 1e-9f && std::abs (cleanShare) < 1e-9f && std::abs (modelShare - 1.0f) < 1e-9f)
    {
        engaged = cleanShare = 0.0f;
        modelShare = 1.0f;
        enabled = false;
    }
}

void CleanBlend::finishChunk() noexcept
{
    for (auto& slot : allpassState)
        for (auto& channel : slot)
            for (auto& section : channel)
                for (auto& v : section)
                    v = tidy (v);
    // From the next chunk on, polarity and all-pass changes glide again.
    reinit = false;
}

// The input ring stays, because both slots read from it.
void CleanBlend::clearSlot (int s) noexcept
{
    s &= 1;
    cleanDelay[s].clearRing();
    std::memset (allpassState[s], 0, sizeof (allpassState[s]));
}

// Clears one channel's filters and delays in both slots, leaving the other channel and the shared
// input ring untouched. An index outside 0..1 is ignored.
void CleanBlend::clearChannel (int c) noexcept
{
    if (c < 0 || c >= 2)
        return;
    for (auto& delay : cleanDelay)
        delay.clearChannel (c);
    for (auto& slot : allpassState)
        std::memset (slot[c], 0, sizeof (slot[c]));
    for (auto& f : filters)
        f.ic1eq[c] = f.ic2eq[c] = 0.0f;
}
} // namespace quillmark::rigplayer
