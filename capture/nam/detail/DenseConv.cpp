#include "capture/nam/detail/DenseConv.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quillmark::nam
{
DenseConv::DenseConv (int inChannels, int outChannels, int taps, int dilation, bool hasBias, int groups)
    : numIn (inChannels), numOut (outChannels), numTaps (taps), dilationSamples (dilation), numGroups (groups), biased (hasBias)
{
    if (inChannels < 1 || outChannels < 1)
        throw std::runtime_error ("Channel counts must be positive");
    if (groups < 1 || inChannels % groups != 0)
        throw std::runtime_error ("in_channels (" + std::to_string (inChannels) + ") must be divisible by numGroups ("
                                  + std::to_string (groups) + ")");
    if (outChannels % groups != 0)
        throw std::runtime_error ("out_channels (" + std::to_string (outChannels) + ") must be divisible by numGroups ("
                                  + std::to_string (groups) + ")");
    if (taps < 1 || dilation < 1)
        throw std::runtime_error ("Kernel size and dilation must be at least 1");
}

void DenseConv::load (WeightReader& reader)
{
    w.assign ((size_t) numTaps * (size_t) numOut * (size_t) numIn, 0.0f);
    const int outPerGroup = numOut / numGroups;
    const int inPerGroup = numIn / numGroups;
    for (int q = 0; q < numGroups; ++q)
        for (int r = 0; r < outPerGroup; ++r)
            for (int c = 0; c < inPerGroup; ++c)
                for (int k = 0; k < numTaps; ++k)
                {
                    const int row = q * outPerGroup + r;
                    const int col = q * inPerGroup + c;
                    w[((size_t) k * (size_t) numOut + (size_t) row) * (size_t) numIn + (size_t) col] = reader.next();
                }
    b.assign ((size_t) numOut, 0.0f);
    if (biased)
        reader.read (b.data(), b.size());
    kernel = kernels::active().convFor (numIn, numTaps);
}
} // namespace quillmark::nam
