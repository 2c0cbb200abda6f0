/*
 * Delays audio in place through one ring per channel, all sharing a single write index. prepare()
 * sizes the ring and the output buffer that process() works in, so it has to come first; with an
 * empty ring process() leaves the audio as it is.
 */
#include "capture/rig/AlignDelay.h"

#include "capture/stage/NamStage.h"

#include <algorithm>
#include <cstring>

namespace quillmark::rigplayer
{
void AlignDelay::prepare (int numChannels, double rate, int maxBlock)
{
    channels = std::max (1, numChannels);
    const double r = rate > 0.0 && rate <= 3000000.0 ? rate : 48000.0;
    // A delay of L samples needs L + 1 positions, because the current sample is stored before the
    // delayed one is read.
    ringLength = (int) std::max<long long> (2, nam::NamStage::maxLatencySamples (r) + 1);
    stride = std::max (1, maxBlock);
    ring.assign ((size_t) channels * (size_t) ringLength, 0.0f);
    output.assign ((size_t) channels * (size_t) stride, 0.0f);
    writeIndex = 0;
}

void AlignDelay::clear() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
}

void AlignDelay::process (float* const* buffers, int numChannels, int len, long long delay) noexcept
{
    if (ring.empty() || len <= 0)
        return;
    const int d = (int) std::clamp<long long> (delay, 0, ringLength - 1);
    const int count = std::min (stride, len);
    const int used = std::min (channels, numChannels);
    for (int c = 0; c < used; ++c)
    {
        float* r = ring.data() + (size_t) c * (size_t) ringLength;
        float* out = output.data() + (size_t) c * (size_t) stride;
        const float* in = buffers[c];
        int p = writeIndex;
        for (int n = 0; n < count; ++n)
        {
            r[p] = in[n];
            int q = p - d;
            // With ringLength 5, p 1 and d 3, q becomes -2 and wraps to 3.
            if (q < 0)
                q += ringLength;
            out[n] = r[q];
            p = p + 1 == ringLength ? 0 : p + 1;
        }
        std::memcpy (buffers[c], out, sizeof (float) * (size_t) count);
    }
    // Moved once after the loop, since every channel starts from the same index.
    writeIndex = (int) (((long long) writeIndex + count) % ringLength);
}
} // namespace quillmark::rigplayer
