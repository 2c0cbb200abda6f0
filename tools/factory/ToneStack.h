#pragma once

#include <vector>

namespace vesper::factory
{
/** The passive bass/middle/treble network of the classic guitar amplifier (treble pot R1 and
    its cap C1, bass pot R2, middle pot R3, slope resistor R4, C2 and C3), as the third-order
    transfer function of Yeh and Smith's analysis ("Discretization of the '59 Fender Bassman
    tone stack", DAFx 2006), made digital by the bilinear transform. Knobs run 0 ... 1. */
class ToneStack
{
public:
    struct Parts
    {
        double c1, c2, c3; // farads
        double r1, r2, r3, r4; // ohms
    };

    /** The American clean amplifier's values (250 pF, 20 nF, 20 nF; 250k, 1M, 25k, 56k). */
    static constexpr Parts american { 250e-12, 20e-9, 20e-9, 250e3, 1e6, 25e3, 56e3 };

    /** The British lead amplifier's values (470 pF, 22 nF, 22 nF; 220k, 1M, 22k, 33k). */
    static constexpr Parts british { 470e-12, 22e-9, 22e-9, 220e3, 1e6, 22e3, 33e3 };

    ToneStack (const Parts& parts, double bass, double middle, double treble);

    /** Numerator and denominator in s, lowest power first. */
    [[nodiscard]] const std::vector<double>& analogNumerator() const noexcept { return numerator; }
    [[nodiscard]] const std::vector<double>& analogDenominator() const noexcept { return denominator; }

    /** The bilinear transform at `rate`: numerator and denominator in z^-1. */
    [[nodiscard]] std::pair<std::vector<double>, std::vector<double>> digital (double rate) const;

    /** |H| of the analog network at `hz`. */
    [[nodiscard]] double magnitudeAt (double hz) const;

private:
    std::vector<double> numerator;
    std::vector<double> denominator;
};
} // namespace vesper::factory
