#pragma once

#include <vector>

namespace vesper::factory
{
/** The instrument around the strings: two body modes (about 110 and 240 Hz) added to the
    dry strings and a pickup's resonant roll-off near 4.5 kHz. Runs in place, from rest. */
class BodyResonance
{
public:
    static void apply (std::vector<float>& samples, double sampleRate);
};
} // namespace vesper::factory
