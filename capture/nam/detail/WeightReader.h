#pragma once

#include <cstddef>

namespace quillmark::nam
{
/** Hands out a capture's flat weight list in order; throws when the model asks for more numbers
    than the file holds. */
class WeightReader
{
public:
    WeightReader (const float* weights, size_t count) noexcept : data (weights), size (count) {}

    [[nodiscard]] float next();
    void read (float* destination, size_t count);
    /** Throws unless every number has been used. */
    void expectEnd (const char* architecture) const;

private:
    const float* data;
    size_t size;
    size_t pos = 0;
};

/** Number of floats a dilated convolution reads: out * (in / groups) * taps (+ out). */
[[nodiscard]] long long convWeightCount (long long in, long long out, long long taps, bool bias, long long groups) noexcept;
} // namespace quillmark::nam
