#pragma once

#include <cstdint>
#include <vector>

namespace vesper::factory
{
/** One plucked guitar string, Karplus-Strong style: a filtered noise burst circulates in a
    delay line one period long whose loop averages neighbouring samples (the string's loss).
    A palm mute shortens the decay and darkens the loop. Deterministic for a given seed. */
class PluckedString
{
public:
    struct Pluck
    {
        double frequencyHz = 110.0;
        double seconds = 1.0;  // ringing time before a 10 ms release
        double velocity = 1.0; // 0 … 1
        bool muted = false;
    };

    explicit PluckedString (std::uint32_t seed) : state (seed == 0 ? 1u : seed) {}

    /** Adds the pluck into `out` starting at `startSample` (cut at the buffer's end). */
    void addTo (std::vector<float>& out, std::int64_t startSample, const Pluck& pluck, double sampleRate);

private:
    [[nodiscard]] double noise() noexcept;

    std::uint32_t state;
};
} // namespace vesper::factory
