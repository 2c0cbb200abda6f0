#pragma once

#include <cstdint>
#include <cstring>

namespace meridian::dsp::dspmath
{
struct ExpPair
{
    double value, reciprocal; // e^x, e^-x
};

namespace detail
{
    // 2^(j / 64), rounded once from the exact value.
    inline constexpr double powersOfTwoBy64[64] {
        1, 1.0108892860517005, 1.0218971486541166, 1.0330248790212284, 1.0442737824274138, 1.0556451783605572,
        1.0671404006768237, 1.0787607977571199, 1.0905077326652577, 1.1023825833078409, 1.1143867425958924,
        1.1265216186082418, 1.1387886347566916, 1.1511892299529827, 1.1637248587775775, 1.1763969916502812,
        1.189207115002721, 1.2021567314527031, 1.215247359980469, 1.22848053610687, 1.241857812073484,
        1.2553807570246911, 1.2690509571917332, 1.2828700160787783, 1.2968395546510096, 1.3109612115247644,
        1.3252366431597413, 1.3396675240533029, 1.3542555469368927, 1.3690024229745905, 1.383909881963832,
        1.3989796725383112, 1.4142135623730951, 1.42961333839197, 1.4451808069770467, 1.460917794180647,
        1.4768261459394993, 1.4929077282912648, 1.5091644275934228, 1.5255981507445384, 1.5422108254079407,
        1.5590044002378369, 1.5759808451078865, 1.593142151342267, 1.6104903319492543, 1.6280274218573478,
        1.6457554781539649, 1.6636765803267364, 1.681792830507429, 1.7001063537185235, 1.7186192981224779,
        1.7373338352737062, 1.7562521603732995, 1.7753764925265212, 1.7947090750031072, 1.8142521755003989,
        1.8340080864093424, 1.8539791250833855, 1.8741676341103, 1.8945759815869656, 1.9152065613971474,
        1.9360617934922943, 1.9571441241754002, 1.9784560263879509
    };

    // 2^(steps / 64): the table's entry with the whole powers added to its exponent.
    inline double powerOfTwoBy64 (int steps) noexcept
    {
        const int j = steps & 63;
        double t = powersOfTwoBy64[j];
        std::int64_t bits;
        std::memcpy (&bits, &t, sizeof bits);
        bits += static_cast<std::int64_t> (steps >> 6) * (std::int64_t { 1 } << 52); // floor (steps / 64)
        std::memcpy (&t, &bits, sizeof t);
        return t;
    }
} // namespace detail

/** e^x and e^-x from one reduction, each within about an ulp, for |x| <= 700 (outside, the
    results are undefined). x = steps x ln(2) / 64 + r with |r| <= ln(2) / 128; e^r - 1 by its
    series through r^5. Multiplies and adds only, and no division: quicker than exp and 1 / exp. */
[[nodiscard]] inline ExpPair expPair (double x) noexcept
{
    constexpr double stepsPerUnit = 92.332482616893657; // 64 / ln 2
    constexpr double shifter = 6755399441055744.0;       // 1.5 x 2^52: adding it rounds to an integer
    constexpr double stepHi = 6.93147180369123816490e-01 / 64.0; // ln(2) / 64 in two parts, the
    constexpr double stepLo = 2.9815858271643302241e-12;        // first exact in a product by steps
    const double shifted = x * stepsPerUnit + shifter;
    std::int64_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);
    const auto steps = static_cast<std::int32_t> (static_cast<std::uint32_t> (bits));
    const double whole = shifted - shifter;
    const double r = (x - whole * stepHi) - whole * stepLo;
    // e^r - 1 = r + r^2 (1/2 + r/6) + r^4 (1/24 + r/120), and the same of -r; short chains.
    const double r2 = r * r;
    const double a = 0.5 + r * (1.0 / 6.0), b = 1.0 / 24.0 + r * (1.0 / 120.0);
    const double aNegative = 0.5 - r * (1.0 / 6.0), bNegative = 1.0 / 24.0 - r * (1.0 / 120.0);
    const double up = detail::powerOfTwoBy64 (steps), down = detail::powerOfTwoBy64 (-steps);
    return { up + up * (r + r2 * (a + r2 * b)), down + down * (r2 * (aNegative + r2 * bNegative) - r) };
}
} // namespace meridian::dsp::dspmath
