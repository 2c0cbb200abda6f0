#pragma once

#include <vector>

namespace quillmark::rigplayer
{
/** Fixed-length delay of the dry copy by a whole number of samples (the slots' resampling latency). */
struct AlignDelay
{
    std::vector<float> ring;   ///< channel c at c x ringLength
    std::vector<float> output; ///< channel c at c x stride
    int channels = 1;
    int ringLength = 2;
    int stride = 1;
    int writeIndex = 0;

    /** Message thread, audio stopped. Allocates. */
    void prepare (int numChannels, double rate, int maxBlock);
    void clear() noexcept;

    /** Audio thread: delays min(channels, numChannels) buffers of len samples in place by delay. */
    void process (float* const* buffers, int numChannels, int len, long long delay) noexcept;
};
} // namespace quillmark::rigplayer
