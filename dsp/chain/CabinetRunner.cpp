#include "dsp/chain/CabinetRunner.h"

#include "cabinets/CabIrSlot.h"
#include "dsp/convolution/FlushConvolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace meridian::dsp
{
namespace
{
// The longest response the cabinet convolver takes, in seconds.
constexpr double longestResponseSeconds = IrStage::cabinetIrSeconds;
} // namespace

void CabinetRunner::prepare (double sampleRate, int maxBlock, int channels, bool on)
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    preparedBlock = std::max (1, maxBlock);
    preparedChannels = std::clamp (channels, 1, 2);
    fade.prepare (on, sampleRate);
    for (auto& row : dry)
        row.assign (static_cast<std::size_t> (preparedBlock), 0.0f);
    spare.assign (static_cast<std::size_t> (preparedBlock), 0.0f);
    flushLeft.assign (static_cast<std::size_t> (preparedBlock), 0.0f);
    flushRight.assign (static_cast<std::size_t> (preparedBlock), 0.0f);
    idle = true;
    samplesToFlush = 0;
    countdown = 0;
    muteGain = 1.0f;
    display.prepare (rate);
    cabLevelDb.store (-90.0f);
}

bool CabinetRunner::process (CabIrSlot& slot, float* const* channels, int width, int n, bool on, bool missing) noexcept
{
    const FadeSpan span = fadeSpan (fade, on, n);
    const bool active = on || span.moving;
    const bool covers = n <= preparedBlock && width <= preparedChannels;
    const bool moving = span.moving && covers;
    float* dryRows[2] { dry[0].data(), dry[1].data() };
    bool silent = false;

    if (moving)
        for (int c = 0; c < width; ++c)
            std::copy (channels[c], channels[c] + n, dryRows[c]);
    if (active && width > 0)
        display.push (channels[0], n, 11);

    if (active && covers)
        runConvolver (slot, channels, width, n);
    if (moving)
        crossfade (channels, dryRows, width, span, n);
    if (! active)
        flushConvolver (slot, n);

    const float muteTarget = active && missing ? 0.0f : 1.0f;
    if (muteTarget != muteGain && n > 0)
    {
        const float slope = (muteTarget - muteGain) / static_cast<float> (n);
        for (int c = 0; c < width; ++c)
            for (int i = 0; i < n; ++i)
                channels[c][i] *= muteGain + static_cast<float> (i) * slope;
        muteGain = muteTarget;
    }
    else if (muteGain < 0.5f)
    {
        for (int c = 0; c < width; ++c)
            std::fill_n (channels[c], n, 0.0f);
        silent = true;
    }

    float peak = 0.0f;
    for (int i = 0; width > 0 && i < n; ++i)
        peak = std::max (peak, std::abs (channels[0][i]));
    cabLevelDb.store (peak > 0.0f ? std::max (-90.0f, 20.0f * std::log10 (peak)) : -90.0f, std::memory_order_relaxed);
    return silent;
}

void CabinetRunner::runConvolver (CabIrSlot& slot, float* const* channels, int width, int n) noexcept
{
    auto& stage = slot.convolver;
    auto& convolver = stage.convolver();
    const int c = std::min (width, stage.channels());
    if (c <= 0 || n <= 0)
        return;

    if (countdown > 0)
    {
        flushConvolver (slot, n);
        countdown -= n;
        for (int k = 0; k < c; ++k)
            std::fill_n (channels[k], n, 0.0f);
        return;
    }

    for (int k = 0; k < c; ++k)
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (channels[k][i]))
                channels[k][i] = 0.0f;
    idle = false;

    float* paths[2] { channels[0], c > 1 ? channels[1] : spare.data() };
    if (c < 2)
        std::fill_n (spare.data(), n, 0.0f);
    if (! stage.ready() || ! convolver.ready() || convolver.channels() != stage.channels())
    {
        for (int k = 0; k < c; ++k)
            std::fill_n (channels[k], n, 0.0f);
        return;
    }
    convolver.processBlock (paths, n);

    for (int k = 0; k < c; ++k)
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (channels[k][i]))
            {
                countdown = static_cast<int> (std::ceil (longestResponseSeconds * rate)) + static_cast<int> (spare.size()) + 1;
                for (int j = 0; j < c; ++j)
                    std::fill_n (channels[j], n, 0.0f);
                return;
            }
}

void CabinetRunner::flushConvolver (CabIrSlot& slot, int n) noexcept
{
    if (n <= 0)
        return;
    const bool arrived = slot.newResponse.exchange (false);
    // The tail of any response the convolver holds is at most its coverage.
    const int fullFlush = static_cast<int> (std::ceil (longestResponseSeconds * rate)) + 4097;
    if (idle)
    {
        if (! arrived)
            return;
        idle = false;
        samplesToFlush = fullFlush;
    }
    else if (samplesToFlush <= 0)
    {
        samplesToFlush = fullFlush;
    }
    else if (arrived)
    {
        samplesToFlush = std::max (samplesToFlush, fullFlush);
    }

    const int chunk = std::min (n, preparedBlock);
    for (int done = 0; done < n; done += chunk)
    {
        const int k = std::min (chunk, n - done);
        dsp::flushConvolver (slot.convolver, true, slot.convolver.channels(), flushLeft, flushRight, k);
    }
    if (n >= samplesToFlush)
    {
        samplesToFlush = 0;
        idle = true;
    }
    else
    {
        samplesToFlush -= n;
    }
}
} // namespace meridian::dsp
