#pragma once

#include "capture/nam/ModelLoader.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vesper::test
{
/** The bytes of a file as text. */
inline std::string readText (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

/** A raw little-endian float32 file. */
inline std::vector<float> readFloats (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    std::vector<float> values (block.getSize() / sizeof (float));
    std::memcpy (values.data(), block.getData(), values.size() * sizeof (float));
    return values;
}

/** Runs a mono model over the input in consecutive blocks of blockSize. */
inline std::vector<float> renderMono (quillmark::nam::DSP& model, const std::vector<float>& input, int blockSize)
{
    std::vector<float> output (input.size());
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min<size_t> ((size_t) blockSize, input.size() - start);
        const float* in = input.data() + start;
        float* out = output.data() + start;
        model.process (&in, &out, n);
    }
    return output;
}

/** Largest absolute difference and root-mean-square difference of two equally long signals. */
struct SignalDifference
{
    double maximum = 0.0;
    double rms = 0.0;
};

inline SignalDifference difference (const std::vector<float>& a, const std::vector<float>& b)
{
    SignalDifference d;
    double sum = 0.0;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
    {
        const double e = (double) a[i] - (double) b[i];
        d.maximum = std::max (d.maximum, std::abs (e));
        sum += e * e;
    }
    d.rms = a.empty() ? 0.0 : std::sqrt (sum / (double) a.size());
    return d;
}
} // namespace vesper::test
