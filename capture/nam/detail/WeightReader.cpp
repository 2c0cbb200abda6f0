#include "capture/nam/detail/WeightReader.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quillmark::nam
{
float WeightReader::next()
{
    if (pos >= size)
        throw std::runtime_error ("Too few weights: the model needs more than the " + std::to_string (size) + " provided");
    return data[pos++];
}

void WeightReader::read (float* destination, size_t count)
{
    if (count > size - pos)
        throw std::runtime_error ("Too few weights: the model needs more than the " + std::to_string (size) + " provided");
    std::copy (data + pos, data + pos + count, destination);
    pos += count;
}

void WeightReader::expectEnd (const char* architecture) const
{
    if (pos != size)
        throw std::runtime_error (std::string (architecture) + " weight mismatch: assigned " + std::to_string (pos)
                                  + " weights, but " + std::to_string (size) + " were provided.");
}

long long convWeightCount (long long in, long long out, long long taps, bool bias, long long groups) noexcept
{
    return out * (in / std::max (groups, 1LL)) * taps + (bias ? out : 0);
}
} // namespace quillmark::nam
