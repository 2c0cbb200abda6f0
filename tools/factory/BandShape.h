#pragma once

#include <array>
#include <vector>

namespace vesper::factory
{
/** Third-octave band levels from 80 Hz to 10.24 kHz (centres 80 x 2^(k/3), edges a sixth of an
    octave either side) from a Welch spectrum of 8192-point Hann segments at half overlap, in dB.
    A "shape" is the levels less their mean; two shapes are compared by the RMS of their
    difference. A signal shorter than one segment is zero-padded to it. Allocates. */
class BandShape
{
public:
    static constexpr int bandCount = 22;
    static constexpr int segmentLength = 8192;
    using Levels = std::array<double, bandCount>;

    [[nodiscard]] static double centreHz (int band) noexcept;

    /** Each band's power: the sum of its bins. */
    [[nodiscard]] static Levels powerOf (const std::vector<float>& signal, double rate);

    /** A system's transfer |Pxy / Pxx|^2 from its input and output: the mean of its bins. */
    [[nodiscard]] static Levels transferOf (const std::vector<float>& input, const std::vector<float>& output, double rate);

    /** An impulse response's |H|^2 (one transform of the whole response): the mean of its bins. */
    [[nodiscard]] static Levels responseOf (const std::vector<float>& response, double rate);

    [[nodiscard]] static Levels shapeOf (const Levels& levels) noexcept;

    /** RMS over the bands of the difference of the two shapes, in dB. */
    [[nodiscard]] static double distance (const Levels& a, const Levels& b) noexcept;

    /** Per band, the first minus the second. */
    [[nodiscard]] static Levels difference (const Levels& a, const Levels& b) noexcept;

    /** Per band, the mean of several. */
    [[nodiscard]] static Levels mean (const std::vector<Levels>& levels) noexcept;
};
} // namespace vesper::factory
