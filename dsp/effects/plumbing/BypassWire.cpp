/*
 * Delays up to two channels by a requested number of samples, taken from a history that keeps its
 * newest samples at the end and is rebuilt in each non-empty block. Growth takes two steps: grow
 * fills longer buffers and publishes their length, then the next process call swaps them in and
 * hands the old ones back by storing zero. prepare reassigns the vectors that process uses, so the
 * two must not overlap.
 */
#include "dsp/effects/plumbing/BypassWire.h"

#include <algorithm>

namespace meridian::dsp
{
void BypassWire::prepare (int length)
{
    currentLength.store (std::max (0, length), std::memory_order_relaxed);
    const auto n = static_cast<size_t> (std::max (0, length));
    for (int c = 0; c < 2; ++c)
    {
        history[c].assign (n, 0.0f);
        pendingHistory[c].assign (n, 0.0f);
    }
    tail.assign (n, 0.0f);
    nextHistory.assign (n, 0.0f);
    pendingTail.assign (n, 0.0f);
    pendingNextHistory.assign (n, 0.0f);
    pendingLength.store (0, std::memory_order_release);
    hasShortfall.store (false, std::memory_order_relaxed);
}

bool BypassWire::grow (int newLength)
{
    // While pendingLength is non-zero the pending buffers belong to the audio thread and must not
    // be resized. A length no greater than the current one is refused too, so the old history fits
    // whole into the new one.
    if (pendingLength.load (std::memory_order_acquire) != 0 || newLength <= currentLength.load (std::memory_order_relaxed))
        return false;
    const auto n = static_cast<size_t> (newLength);
    for (auto& h : pendingHistory)
        h.assign (n, 0.0f);
    pendingTail.assign (n, 0.0f);
    pendingNextHistory.assign (n, 0.0f);
    pendingLength.store (newLength, std::memory_order_release);
    return true;
}

void BypassWire::process (const float* const* input, float* const* output, int numChannels, int numSamples, int requestedDelay) noexcept
{
    int held = currentLength.load (std::memory_order_relaxed); // written only here and in prepare
    const int pendingNow = pendingLength.load (std::memory_order_acquire);
    if (pendingNow > held)
    {
        // Newest samples stay newest; the new front is the pump's silence.
        for (int c = 0; c < 2; ++c)
        {
            // Growing from 4 to 6 turns [a b c d] into [0 0 a b c d], so delays up to 4 read the
            // same samples as before.
            std::copy (history[c].begin(), history[c].end(), pendingHistory[c].end() - held);
            history[c].swap (pendingHistory[c]);
        }
        // These two need no copy: process writes them before it reads them.
        tail.swap (pendingTail);
        nextHistory.swap (pendingNextHistory);
        held = pendingNow;
        currentLength.store (held, std::memory_order_relaxed);
        // The pending members now hold the old, shorter vectors; this release store lets grow
        // resize them on its own thread.
        pendingLength.store (0, std::memory_order_release);
    }
    // Stays raised until prepare. The test precedes the empty-block return, so a call with no
    // samples still adopts a growth and reports a shortfall.
    if (held < requestedDelay)
        hasShortfall.store (true, std::memory_order_relaxed);
    if (numSamples <= 0)
        return;

    const int delay = std::clamp (requestedDelay, 0, held);
    const int delayedChannels = std::min (std::max (numChannels, 0), 2);
    // Both histories advance even for a mono block; the channel without input takes in zeros and
    // stays in step.
    for (int c = 0; c < 2; ++c)
    {
        auto& h = history[c];
        const float* in = (c < delayedChannels && input != nullptr) ? input[c] : nullptr;
        float* out = (c < delayedChannels && output != nullptr) ? output[c] : nullptr;

        // The history after this block (last `length` samples of history + input), and
        // the part of the old history that leaves through the output, both taken before
        // an in-place output overwrites the input.
        if (held > 0)
        {
            // With 4 held and a block of 5, the new history is in[1] to in[4] and nothing old
            // survives.
            if (numSamples >= held)
            {
                if (in != nullptr)
                    std::copy (in + (numSamples - held), in + numSamples, nextHistory.begin());
                else
                    std::fill (nextHistory.begin(), nextHistory.end(), 0.0f);
            }
            else
            {
                std::copy (h.begin() + numSamples, h.end(), nextHistory.begin());
                if (in != nullptr)
                    std::copy (in, in + numSamples, nextHistory.end() - numSamples);
                else
                    std::fill (nextHistory.end() - numSamples, nextHistory.end(), 0.0f);
            }
            std::copy (h.end() - delay, h.end(), tail.begin());
        }

        if (out != nullptr)
        {
            if (delay == 0)
            {
                if (in == nullptr)
                    std::fill (out, out + numSamples, 0.0f);
                else if (in != out)
                    std::copy (in, in + numSamples, out);
            }
            else
            {
                if (numSamples > delay)
                {
                    // In place, the destination overlaps the source at higher addresses, so
                    // copying must run from the end. With delay 3 and 5 samples, in[0] and in[1]
                    // land in out[3] and out[4], and the tail fills out[0] to out[2].
                    if (in != nullptr)
                        std::copy_backward (in, in + (numSamples - delay), out + numSamples);
                    else
                        std::fill (out + delay, out + numSamples, 0.0f);
                }
                std::copy (tail.begin(), tail.begin() + std::min (numSamples, delay), out);
            }
        }
        if (held > 0)
            h.swap (nextHistory);
    }
    // Channels past the second have no history and pass through undelayed.
    for (int c = 2; c < numChannels; ++c)
        if (output != nullptr && input != nullptr && output[c] != nullptr && input[c] != nullptr && output[c] != input[c])
            std::copy (input[c], input[c] + numSamples, output[c]);
}
} // namespace meridian::dsp
