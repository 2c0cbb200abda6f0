// AVX2/FMA form of the drive's diode solve; chosen at run time.
#include "dsp/effects/drive/DiodePair.h"
#include "dsp/effects/drive/detail/DiodeVoltages.h"
#include "dsp/math/DspMath.h"
#include "dsp/math/ExpPair.h"

#include <immintrin.h>

namespace meridian::dsp::detail
{
namespace
{
    constexpr double saturationCurrent = DiodePair::saturationCurrent;
    constexpr double thermalVoltage = DiodePair::thermalVoltage;
    constexpr double inverseThermalVoltage = 1.0 / thermalVoltage;

    inline __m256d all (double x) noexcept { return _mm256_set1_pd (x); }

    /** 2^(steps / 64) from the scalar form's table. */
    inline __m256d powerOfTwoBy64 (__m128i steps) noexcept
    {
        // The low six bits pick the fraction and the arithmetic shift below floors the rest, so
        // negative steps work too: -1 gives entry 63 and whole -1, hence 2^(63/64 - 1) =
        // 2^(-1/64).
        const __m128i entry = _mm_and_si128 (steps, _mm_set1_epi32 (63));
        // The masked gather, whose unmasked form leaves GCC 12 reading an unset register.
        const __m256d fraction = _mm256_mask_i32gather_pd (_mm256_setzero_pd(), dspmath::detail::powersOfTwoBy64, entry,
                                                           _mm256_castsi256_pd (_mm256_set1_epi64x (-1)), 8);
        // Adding to the exponent field multiplies by 2^whole exactly, as long as the result stays
        // a normal number. The clamp to 80 either way in `fourVoltages` keeps whole between -116
        // and 115.
        const __m256i whole = _mm256_slli_epi64 (_mm256_cvtepi32_epi64 (_mm_srai_epi32 (steps, 6)), 52);
        return _mm256_castsi256_pd (_mm256_add_epi64 (_mm256_castpd_si256 (fraction), whole));
    }

    /** e^x and e^-x, four at a time, by dspmath::expPair's reduction and series. */
    inline void expPair (__m256d x, __m256d& up, __m256d& down) noexcept
    {
        constexpr double stepsPerUnit = 92.332482616893657; // 64 / ln 2
        constexpr double stepHi = 6.93147180369123816490e-01 / 64.0;
        constexpr double stepLo = 2.9815858271643302241e-12;
        const __m256d whole = _mm256_round_pd (_mm256_mul_pd (x, all (stepsPerUnit)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const __m128i steps = _mm256_cvtpd_epi32 (whole);
        // Leaves |r| within ln 2 / 128, about 0.0054. The step is taken off in two parts, large
        // one first, so that the rounding of a single constant does not grow with whole, which can
        // run into the thousands.
        const __m256d r = _mm256_fnmadd_pd (whole, all (stepLo), _mm256_fnmadd_pd (whole, all (stepHi), x));
        const __m256d r2 = _mm256_mul_pd (r, r);
        // These pairs build e^r - 1 and e^-r - 1 through r^5. The first dropped term, r^6 / 720,
        // is under 4e-17 and so below double precision.
        const __m256d a = _mm256_fmadd_pd (r, all (1.0 / 6.0), all (0.5));
        const __m256d b = _mm256_fmadd_pd (r, all (1.0 / 120.0), all (1.0 / 24.0));
        const __m256d aNegative = _mm256_fnmadd_pd (r, all (1.0 / 6.0), all (0.5));
        const __m256d bNegative = _mm256_fnmadd_pd (r, all (1.0 / 120.0), all (1.0 / 24.0));
        const __m256d upPower = powerOfTwoBy64 (steps);
        const __m256d downPower = powerOfTwoBy64 (_mm_sub_epi32 (_mm_setzero_si128(), steps));
        up = _mm256_fmadd_pd (upPower, _mm256_fmadd_pd (r2, _mm256_fmadd_pd (r2, b, a), r), upPower);
        down = _mm256_fmadd_pd (downPower, _mm256_fmsub_pd (r2, _mm256_fmadd_pd (r2, bNegative, aNegative), r), downPower);
    }

    /** ln x for normal x > 0: x = 2^k m with m in [sqrt(1/2), sqrt 2), and ln m = 2 atanh s
        with s = (m - 1) / (m + 1), |s| < 0.172, by its series through s^15. */
    inline __m256d logarithm (__m256d x) noexcept
    {
        const __m256i bits = _mm256_castpd_si256 (x);
        const __m256i oneBits = _mm256_set1_epi64x (0x3ff0000000000000);
        const __m256i mantissaBits = _mm256_set1_epi64x (0x000fffffffffffff);
        // Forces the exponent to that of 1, giving m in [1, 2). For x = 3, m is 1.5, above sqrt 2,
        // so it is halved to 0.75 and k goes from 1 to 2: 0.75 * 4 = 3.
        __m256d m = _mm256_castsi256_pd (_mm256_or_si256 (_mm256_and_si256 (bits, mantissaBits), oneBits));
        const __m256d high = _mm256_cmp_pd (m, all (1.4142135623730951), _CMP_GT_OQ);
        m = _mm256_blendv_pd (m, _mm256_mul_pd (m, all (0.5)), high);
        // The biased exponent as a double: its bits under 2^52's, less 2^52.
        const __m256i twoTo52 = _mm256_set1_epi64x (0x4330000000000000);
        const __m256d biased = _mm256_sub_pd (_mm256_castsi256_pd (_mm256_or_si256 (_mm256_srli_epi64 (bits, 52), twoTo52)), all (4503599627370496.0));
        const __m256d k = _mm256_add_pd (_mm256_sub_pd (biased, all (1023.0)), _mm256_and_pd (high, all (1.0)));
        const __m256d s = _mm256_div_pd (_mm256_sub_pd (m, all (1.0)), _mm256_add_pd (m, all (1.0)));
        const __m256d s2 = _mm256_mul_pd (s, s);
        __m256d series = all (1.0 / 15.0);
        for (const double c : { 1.0 / 13.0, 1.0 / 11.0, 1.0 / 9.0, 1.0 / 7.0, 1.0 / 5.0, 1.0 / 3.0, 1.0 })
            series = _mm256_fmadd_pd (series, s2, all (c));
        return _mm256_fmadd_pd (k, all (dspmath::ln2), _mm256_mul_pd (_mm256_add_pd (s, s), series));
    }

    /** DiodePair::voltage, four at a time. */
    inline __m256d fourVoltages (__m256d current, __m256d resistance) noexcept
    {
        // The circuit is odd in the current, so the solve runs on the magnitude and the sign is
        // put back at the end.
        const __m256d signBit = all (-0.0);
        const __m256d a = _mm256_andnot_pd (signBit, current);
        const __m256d conductance = _mm256_div_pd (all (1.0), resistance);
        const __m256d e = _mm256_mul_pd (a, resistance);
        // Where e <= 0.2 V the start is e and the diodes' answer below (however wild) is not used.
        const __m256d z = _mm256_mul_pd (a, all (0.5 / saturationCurrent));
        // Large-argument series of asinh z, ln 2z + 1/(4z^2) - 3/(32z^4) + 15/(288z^6), for the
        // voltage at which the diodes alone would carry the current. It breaks down as z nears
        // zero.
        const __m256d w = _mm256_div_pd (all (1.0), _mm256_mul_pd (z, z));
        const __m256d tail = _mm256_mul_pd (w, _mm256_fnmadd_pd (w, _mm256_fnmadd_pd (w, all (15.0 / 288.0), all (3.0 / 32.0)), all (0.25)));
        const __m256d diodes = _mm256_mul_pd (all (thermalVoltage), _mm256_add_pd (logarithm (_mm256_add_pd (z, z)), tail));
        // The resistance alone (e) or the diodes alone would need at least the voltage the two
        // need together, so the smaller is a ceiling on the answer as well as the start.
        const __m256d top = _mm256_blendv_pd (_mm256_min_pd (e, diodes), e, _mm256_cmp_pd (e, all (0.2), _CMP_LE_OQ));
        __m256d v = top;
        // Halley steps on f(v) = diode current + v / resistance - a, using its slope and second
        // derivative. Convergence near the root is cubic, so a fixed two steps serve and no lane
        // needs its own exit test.
        for (int step = 0; step < 2; ++step)
        {
            const __m256d x = _mm256_min_pd (_mm256_max_pd (_mm256_mul_pd (v, all (inverseThermalVoltage)), all (-80.0)), all (80.0));
            __m256d up, down;
            expPair (x, up, down);
            const __m256d diode = _mm256_mul_pd (all (saturationCurrent), _mm256_sub_pd (up, down));
            const __m256d f = _mm256_add_pd (diode, _mm256_fmsub_pd (v, conductance, a));
            const __m256d slope = _mm256_fmadd_pd (all (saturationCurrent * inverseThermalVoltage), _mm256_add_pd (up, down), conductance);
            const __m256d curve = _mm256_mul_pd (diode, all (inverseThermalVoltage * inverseThermalVoltage));
            const __m256d numerator = _mm256_mul_pd (_mm256_add_pd (f, f), slope);
            const __m256d denominator = _mm256_fmsub_pd (_mm256_add_pd (slope, slope), slope, _mm256_mul_pd (f, curve));
            v = _mm256_sub_pd (v, _mm256_div_pd (numerator, denominator));
        }
        // Holds the answer between zero and the ceiling. As v is then not negative, OR-ing in the
        // sign bit is enough to restore the sign.
        v = _mm256_min_pd (_mm256_max_pd (v, _mm256_setzero_pd()), top);
        return _mm256_or_pd (v, _mm256_and_pd (current, signBit));
    }
} // namespace

// Takes eights, then a four, then a padded remainder: 13 samples go as 8 + 4 + 1. The arrays need
// no special alignment, and a count of zero writes nothing.
void diodeVoltagesAvx2 (const double* currents, const double* resistances, double* voltages, int count) noexcept
{
    int i = 0;
    // Two vectors a turn, so that two chains of steps are in flight.
    for (; i + 8 <= count; i += 8)
    {
        const __m256d first = fourVoltages (_mm256_loadu_pd (currents + i), _mm256_loadu_pd (resistances + i));
        const __m256d second = fourVoltages (_mm256_loadu_pd (currents + i + 4), _mm256_loadu_pd (resistances + i + 4));
        _mm256_storeu_pd (voltages + i, first);
        _mm256_storeu_pd (voltages + i + 4, second);
    }
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd (voltages + i, fourVoltages (_mm256_loadu_pd (currents + i), _mm256_loadu_pd (resistances + i)));
    if (i < count)
    {
        // Spare lanes get zero current through 1 ohm, which avoids a division by zero. Only count
        // - i lanes are filled and copied back, so nothing past the arrays' end is touched.
        alignas (32) double current[4] {}, resistance[4] { 1.0, 1.0, 1.0, 1.0 }, voltage[4];
        for (int k = i; k < count; ++k)
        {
            current[k - i] = currents[k];
            resistance[k - i] = resistances[k];
        }
        _mm256_store_pd (voltage, fourVoltages (_mm256_load_pd (current), _mm256_load_pd (resistance)));
        for (int k = i; k < count; ++k)
            voltages[k] = voltage[k - i];
    }
}
} // namespace meridian::dsp::detail
