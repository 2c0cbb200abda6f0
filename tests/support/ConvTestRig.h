#pragma once

#include "dsp/convolution/PartitionedConvolver.h"

#include "tests/support/AllocationGuard.h"

#include <algorithm>
#include <vector>

namespace vesper::test
{
using ChannelData = std::vector<std::vector<float>>;

/** Runs signal through the convolver in blocks whose sizes cycle through pattern, counting
    the process calls that allocated or freed. */
inline ChannelData runBlocks (meridian::dsp::PartitionedConvolver& convolver, const ChannelData& signal,
                              const std::vector<int>& pattern, int& allocatingCalls)
{
    ChannelData out = signal;
    const std::size_t length = out.front().size();
    std::size_t pos = 0;
    for (std::size_t call = 0; pos < length; ++call)
    {
        const auto n = std::min (static_cast<std::size_t> (pattern[call % pattern.size()]), length - pos);
        float* pointers[2] = { out[0].data() + pos, out.size() > 1 ? out[1].data() + pos : nullptr };
        ScopedAllocationCheck check;
        convolver.processBlock (pointers, static_cast<int> (n));
        if (! check.clean())
            ++allocatingCalls;
        pos += n;
    }
    return out;
}

/** Feeds single zero samples until a pending hand-over has finished. */
inline void settle (meridian::dsp::PartitionedConvolver& convolver)
{
    float zeros[2] = { 0.0f, 0.0f };
    float* pointers[2] = { &zeros[0], &zeros[1] };
    for (int i = 0; i < 1 << 20 && convolver.state() != meridian::dsp::PartitionedConvolver::idle; ++i)
        convolver.processBlock (pointers, 1);
}
} // namespace vesper::test
