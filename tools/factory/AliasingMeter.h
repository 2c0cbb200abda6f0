#pragma once

#include <vector>

namespace vesper::factory
{
/** Distortion and aliasing of a bin-centred sine at 48 kHz, from the Hann-windowed 16384-point
    spectrum of a signal's last 16384 samples. Both are the energy outside the bins they keep,
    against the whole, in dB (DC and the bins below 20 Hz left out of both). Allocates. */
class AliasingMeter
{
public:
    /** A sine of `bin` cycles per 16384 samples at 48 kHz. */
    [[nodiscard]] static std::vector<float> sine (int bin, double level, std::size_t length);

    /** Everything but the fundamental: distortion and noise. */
    [[nodiscard]] static double distortionDb (const std::vector<float>& out, int bin);

    /** Everything but the harmonics below half the rate: what folded back, and noise. */
    [[nodiscard]] static double aliasingDb (const std::vector<float>& out, int bin);

    static constexpr int order = 14;
    static constexpr double rate = 48000.0;
    static constexpr int aliasingBin = 1707; // 5001 Hz: its harmonics' folds land apart from them
    static constexpr double aliasingLevel = 0.5;
};
} // namespace vesper::factory
