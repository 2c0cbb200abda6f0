/*
 * Computes elementary functions from double arithmetic, bit patterns and fixed polynomials instead
 * of calling the C library's versions. The trigonometric functions reduce the angle to within an
 * eighth of a turn of zero and pick a polynomial by quadrant; pow chains log2 and exp2, and tanh
 * rests on exp2. tanhEach repeats the tanh steps in lanes of four, then two, then singly, so a
 * change to tanh or to exp2's arithmetic must be made in both vector forms as well.
 */
#include "dsp/math/DspMath.h"

#include "dsp/math/CpuFeatures.h"
#include "dsp/math/ExpSeries.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#if defined(__SSE4_1__)
    #include <smmintrin.h>
#endif
#if defined(__x86_64__)
    #include <immintrin.h>
#endif

namespace meridian::dsp::dspmath
{
namespace
{
constexpr double twoOverPi = 0.6366197723675814;
// pi/2 is split into three parts of falling size, so that subtracting them in turn keeps digits
// that one double constant would lose.
constexpr double piOver2Part1 = 1.5707963267341256;
constexpr double piOver2Part2 = 6.077100506303966e-11;
constexpr double piOver2Part3 = 2.0222662487959506e-21;
constexpr double sqrtHalf = 0.7071067811865476;
constexpr double reductionLimit = 16777216.0;
constexpr double roundingTable[2] { 0.5, -0.5 };
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// tanh (x) = x + x s p (s) near 0, s = x^2: p's coefficients, highest first.
constexpr double tanhSeries[] { 0.021869488536155203, -0.05396825396825397, 0.13333333333333333, -0.3333333333333333 };
// tanh is the series below tanhSeriesEdge and +-1 above tanhSaturationEdge.
constexpr double tanhSeriesEdge = 0.0625, tanhSaturationEdge = 20.0;

// Round half away from zero.
std::int64_t roundAway (double x) noexcept
{
    // The cast truncates toward zero, so half is added with the sign of x: 2.5 becomes 3 and -2.5
    // becomes -3.
    return static_cast<std::int64_t> (x + roundingTable[x < 0.0 ? 1 : 0]);
}

// memcpy is the defined way to read a double's bits; a pointer cast would break the aliasing
// rules.
std::uint64_t bitsOf (double x) noexcept
{
    std::uint64_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

double fromBits (std::uint64_t b) noexcept
{
    double x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

struct Reduced
{
    std::int64_t quadrant;
    double r;
};

// Writes x as quadrant * pi/2 + r with r within about pi/4 of zero. For x = 2, x * 2/pi is 1.27,
// so the quadrant is 1 and r is about 0.4292. The subtractions must stay in this order, largest
// part first.
Reduced reduce (double x) noexcept
{
    const auto q = roundAway (x * twoOverPi);
    const auto qd = static_cast<double> (q);
    double r = x - qd * piOver2Part1;
    r = r - qd * piOver2Part2;
    r = r - qd * piOver2Part3;
    return { q, r };
}

// Taylor series through r^15, Horner form.
double sinPoly (double r) noexcept
{
    // At r = pi/4 the first dropped term, r^17/17!, is about 4.6e-17, below the rounding of a
    // double result of this size.
    const double s = r * r;
    double p = 1.6059043836821613e-10 - s * 7.647163731819816e-13;
    p = -2.505210838544172e-08 + s * p;
    p = 2.7557319223985893e-06 + s * p;
    p = -0.0001984126984126984 + s * p;
    p = 0.008333333333333333 + s * p;
    p = -0.16666666666666666 + s * p;
    // Adding r last keeps small angles accurate, since the correction is then tiny beside it.
    return r + r * s * p;
}

// Taylor series through r^16, Horner form.
double cosPoly (double r) noexcept
{
    const double s = r * r;
    double p = -1.1470745597729725e-11 + s * 4.779477332387385e-14;
    p = 2.08767569878681e-09 + s * p;
    p = -2.755731922398589e-07 + s * p;
    p = 2.48015873015873e-05 + s * p;
    p = -0.001388888888888889 + s * p;
    p = 0.041666666666666664 + s * p;
    p = -0.5 + s * p;
    return 1.0 + s * p;
}

bool outOfRange (double x) noexcept
{
    // x != x catches NaN, and the two comparisons catch the infinities. This must run before
    // reduce, whose cast to an integer is undefined for such values.
    return x != x || x >= reductionLimit || x <= -reductionLimit;
}
} // namespace

double sin (double x) noexcept
{
    if (outOfRange (x))
        return nan;
    const auto [q, r] = reduce (x);
    // The low two bits also give the right quadrant for negative q: -1 & 3 is 3. For x = 2 the
    // quadrant is 1, and cosPoly (0.4292) gives 0.9093.
    switch (q & 3)
    {
        case 0: return sinPoly (r);
        case 1: return cosPoly (r);
        case 2: return -sinPoly (r);
        default: return -cosPoly (r);
    }
}

double cos (double x) noexcept
{
    if (outOfRange (x))
        return nan;
    const auto [q, r] = reduce (x);
    // The same quadrants as in sin, moved on by one, because cos (x) = sin (x + pi/2).
    switch (q & 3)
    {
        case 0: return cosPoly (r);
        case 1: return -sinPoly (r);
        case 2: return -cosPoly (r);
        default: return sinPoly (r);
    }
}

double tan (double x) noexcept
{
    if (outOfRange (x))
        return nan;
    const auto [q, r] = reduce (x);
    // tan repeats every half turn, so only the parity of q matters; an odd quadrant uses tan (r +
    // pi/2) = -cos (r) / sin (r).
    if ((q & 1) == 0)
        return sinPoly (r) / cosPoly (r);
    return -cosPoly (r) / sinPoly (r);
}

double log2 (double x) noexcept
{
    if (x != x || x < 0.0)
        return nan;
    if (x == 0.0)
        return -inf;
    if (x == inf)
        return inf;

    int bias = 0;
    if (x < std::numeric_limits<double>::min())
    {
        // Subnormals have no implicit leading bit, so their exponent field is useless until they
        // are scaled into the normal range. The smallest, 2^-1074, becomes 2^-1020, and the final
        // subtraction of bias restores -1074.
        x *= 18014398509481984.0; // 2^54
        bias = 54;
    }
    const auto bits = bitsOf (x);
    // Offset 1022 rather than 1023, to match a mantissa that starts at 0.5.
    auto k = static_cast<int> ((bits >> 52) & 0x7ff) - 1022;
    // Mantissa in [0.5, 1): exponent field of 0.5.
    double m = fromBits ((bits & 0x000fffffffffffffull) | 0x3fe0000000000000ull);
    // Moves m into sqrt (1/2) to sqrt (2), around 1, so that t stays within about 0.172 and the
    // series converges fast. For x = 8, k = 4 and m = 0.5 become k = 3 and m = 1; t is then 0 and
    // the result is exactly 3.
    if (m < sqrtHalf)
    {
        m = m + m;
        --k;
    }
    const double t = (m - 1.0) / (m + 1.0);
    const double u = t * t;
    // ln (m) = 2 (t + t^3/3 + t^5/5 + ...), evaluated from the highest term down with t factored
    // out.
    double p = 1.0 / 19.0 + u / 21.0;
    p = 1.0 / 17.0 + u * p;
    p = 1.0 / 15.0 + u * p;
    p = 1.0 / 13.0 + u * p;
    p = 1.0 / 11.0 + u * p;
    p = 1.0 / 9.0 + u * p;
    p = 1.0 / 7.0 + u * p;
    p = 1.0 / 5.0 + u * p;
    p = 1.0 / 3.0 + u * p;
    p = 1.0 + u * p;
    return static_cast<double> (k - bias) + 2.0 * t * p * log2e;
}

double exp2 (double x) noexcept
{
    if (x != x)
        return nan;
    if (x >= 1024.0)
        return inf;
    // 2^-1075 is half the smallest subnormal and rounds to zero. With the upper check, this also
    // keeps the integer cast in roundAway within range.
    if (x <= -1075.0)
        return 0.0;

    const auto n = roundAway (x);
    // Splits 2^x into 2^n * e^r with r at most ln2/2 in size. For x = 3.25, n = 3 and r is about
    // 0.173, giving 8 * 1.189 = 9.51.
    const double r = (x - static_cast<double> (n)) * ln2;
    // Horner's scheme needs expSeries ordered from the highest power to the constant term.
    double e = expSeries[0];
    for (std::size_t i = 1; i < std::size (expSeries); ++i)
        e = expSeries[i] + r * e;

    double scale;
    if (n > 1023)
        return inf;
    if (n >= -1022)
        scale = fromBits (static_cast<std::uint64_t> (n + 1023) << 52);
    else if (n >= -1074)
        scale = fromBits (1ull << static_cast<unsigned> (n + 1074));
    else
        return 0.0;
    return e * scale;
}

double pow (double base, double exponent) noexcept
{
    if (exponent != exponent)
        return nan;
    // Tested before the base is looked at, so even a NaN base gives 1 for a zero exponent.
    // Otherwise a negative base gives NaN through log2.
    if (exponent == 0.0)
        return 1.0;
    const double l = log2 (base);

    // Exact product exponent*l as hi + lo (Dekker).
    const double hi = exponent * l;
    // 2^27 + 1 cuts a double into two halves short enough for their partial products to be exact.
    constexpr double splitter = 134217729.0;
    const double ca = splitter * exponent;
    const double aHi = ca - (ca - exponent);
    const double aLo = exponent - aHi;
    const double cb = splitter * l;
    const double bHi = cb - (cb - l);
    const double bLo = l - bHi;
    const double lo = ((aHi * bHi - hi) + aHi * bLo + aLo * bHi) + aLo * bLo;
    // An infinite logarithm or an overflow in the split makes lo NaN while hi can still be
    // meaningful: base 0 with exponent 2 has hi = -inf and must give 0.
    if (lo != lo)
        return exp2 (hi);
    const double t = lo * ln2;
    // Puts back the factor 2^lo as the first terms of e^t; lo is only the rounding error of hi, so
    // t is small.
    return exp2 (hi) * (1.0 + t * (1.0 + t / 2.0));
}

double tanh (double x) noexcept
{
    const double a = x < 0.0 ? -x : x;
    // Past 20, 2/(e^40 + 1) is about 8.5e-18, too small to change 1.0.
    if (a > tanhSaturationEdge)
        return x < 0.0 ? -1.0 : 1.0;
    // Near zero the formula below would subtract two nearly equal numbers and lose digits, so the
    // series is used.
    if (a < tanhSeriesEdge)
    {
        const double s = x * x;
        double p = tanhSeries[0];
        for (std::size_t i = 1; i < std::size (tanhSeries); ++i)
            p = tanhSeries[i] + s * p;
        return x + x * s * p;
    }
    // exp2 (2 a log2e) is e^(2a). For a = 1 that is 7.389, and 1 - 2/8.389 gives 0.7616. Working
    // on the absolute value and restoring the sign afterwards keeps the function exactly odd.
    const double y = 1.0 - 2.0 / (exp2 (2.0 * a * log2e) + 1.0);
    return x < 0.0 ? -y : y;
}

#if defined(__x86_64__)
namespace
{
/** The two-lane form below four lanes wide, for the whole fours of n; returns how many it did.
    AVX2 without FMA: each multiply and add stays a rounding of its own, as in the scalar. */
__attribute__ ((target ("avx2"))) int tanhFourAtATime (const double* x, double* y, int n) noexcept
{
    const __m256d signBit = _mm256_set1_pd (-0.0), one = _mm256_set1_pd (1.0);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m256d v = _mm256_loadu_pd (x + i);
        // Clears the sign bit, which gives the absolute value without a branch.
        const __m256d a = _mm256_andnot_pd (signBit, v);
        const __m256d negative = _mm256_cmp_pd (v, _mm256_setzero_pd(), _CMP_LT_OS);

        const __m256d s = _mm256_mul_pd (v, v);
        __m256d p = _mm256_set1_pd (tanhSeries[0]);
        for (std::size_t j = 1; j < std::size (tanhSeries); ++j)
            p = _mm256_add_pd (_mm256_set1_pd (tanhSeries[j]), _mm256_mul_pd (s, p));
        const __m256d nearZero = _mm256_add_pd (v, _mm256_mul_pd (_mm256_mul_pd (v, s), p));

        const __m256d e2 = _mm256_mul_pd (_mm256_mul_pd (_mm256_set1_pd (2.0), a), _mm256_set1_pd (log2e));
        // a is not negative, so adding 0.5 and truncating matches roundAway.
        const __m256d whole = _mm256_round_pd (_mm256_add_pd (e2, _mm256_set1_pd (0.5)), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __m256d r = _mm256_mul_pd (_mm256_sub_pd (e2, whole), _mm256_set1_pd (ln2));
        __m256d e = _mm256_set1_pd (expSeries[0]);
        for (std::size_t j = 1; j < std::size (expSeries); ++j)
            e = _mm256_add_pd (_mm256_set1_pd (expSeries[j]), _mm256_mul_pd (r, e));
        // Between the edges whole is at most 58, so the 32-bit conversion and the exponent field
        // both have room. Larger inputs can produce nonsense here, but their lanes are replaced by
        // the saturated value below.
        const __m256i exponent = _mm256_add_epi64 (_mm256_cvtepi32_epi64 (_mm256_cvttpd_epi32 (whole)), _mm256_set1_epi64x (1023));
        const __m256d power = _mm256_mul_pd (e, _mm256_castsi256_pd (_mm256_slli_epi64 (exponent, 52)));
        const __m256d t = _mm256_sub_pd (one, _mm256_div_pd (_mm256_set1_pd (2.0), _mm256_add_pd (power, one)));
        const __m256d fromExp = _mm256_blendv_pd (t, _mm256_xor_pd (t, signBit), negative);

        const __m256d saturated = _mm256_blendv_pd (one, _mm256_set1_pd (-1.0), negative);
        // The comparisons are false for NaN, so such a lane keeps fromExp, which is already NaN,
        // as in the scalar function.
        __m256d result = _mm256_blendv_pd (fromExp, saturated, _mm256_cmp_pd (a, _mm256_set1_pd (tanhSaturationEdge), _CMP_GT_OS));
        result = _mm256_blendv_pd (result, nearZero, _mm256_cmp_pd (a, _mm256_set1_pd (tanhSeriesEdge), _CMP_LT_OS));
        // Four inputs are loaded before their results are stored, so x and y may be the same
        // array.
        _mm256_storeu_pd (y + i, result);
    }
    return i;
}
} // namespace
#endif

void tanhEach (const double* x, double* y, int n) noexcept
{
    int i = 0;
#if defined(__x86_64__)
    // The callee is built for AVX2 whatever the rest of the file targets, so the processor must be
    // asked first. With n = 7 it handles four values, leaving two for the SSE4.1 loop, where
    // built, and one for the scalar loop.
    if (n >= 4 && CpuFeatures::hasAvx2Fma())
        i = tanhFourAtATime (x, y, n);
#endif
#if defined(__SSE4_1__)
    // tanh above, two lanes at once: every branch worked out and the lane's own chosen, each step
    // the same operation in the same order, so each lane has the scalar's bits.
    const auto k = [] (double v) { return _mm_set1_pd (v); };
    const auto signBit = k (-0.0), one = k (1.0);
    for (; i + 2 <= n; i += 2)
    {
        const auto v = _mm_loadu_pd (x + i);
        const auto a = _mm_andnot_pd (signBit, v);
        const auto negative = _mm_cmplt_pd (v, _mm_setzero_pd());

        const auto s = _mm_mul_pd (v, v);
        auto p = k (tanhSeries[0]);
        for (std::size_t j = 1; j < std::size (tanhSeries); ++j)
            p = _mm_add_pd (k (tanhSeries[j]), _mm_mul_pd (s, p));
        const auto nearZero = _mm_add_pd (v, _mm_mul_pd (_mm_mul_pd (v, s), p));

        // exp2 (2 a log2e) between the edges: n = round half away (a is positive), 2^n by bits.
        const auto e2 = _mm_mul_pd (_mm_mul_pd (k (2.0), a), k (log2e));
        const auto whole = _mm_round_pd (_mm_add_pd (e2, k (0.5)), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const auto r = _mm_mul_pd (_mm_sub_pd (e2, whole), k (ln2));
        auto e = k (expSeries[0]);
        for (std::size_t j = 1; j < std::size (expSeries); ++j)
            e = _mm_add_pd (k (expSeries[j]), _mm_mul_pd (r, e));
        // Builds 2^whole by placing whole + 1023 in the exponent field.
        const auto exponent = _mm_add_epi64 (_mm_cvtepi32_epi64 (_mm_cvttpd_epi32 (whole)), _mm_set1_epi64x (1023));
        const auto power = _mm_mul_pd (e, _mm_castsi128_pd (_mm_slli_epi64 (exponent, 52)));
        const auto t = _mm_sub_pd (one, _mm_div_pd (k (2.0), _mm_add_pd (power, one)));
        const auto fromExp = _mm_blendv_pd (t, _mm_xor_pd (t, signBit), negative);

        const auto saturated = _mm_blendv_pd (one, k (-1.0), negative);
        auto result = _mm_blendv_pd (fromExp, saturated, _mm_cmpgt_pd (a, k (tanhSaturationEdge)));
        result = _mm_blendv_pd (result, nearZero, _mm_cmplt_pd (a, k (tanhSeriesEdge)));
        _mm_storeu_pd (y + i, result);
    }
#endif
    // Finishes whatever the vector loops left, or the entire array when neither ran.
    for (; i < n; ++i)
        y[i] = tanh (x[i]);
}
} // namespace meridian::dsp::dspmath
