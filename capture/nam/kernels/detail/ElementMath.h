#pragma once

// Element-wise maths of one build; include after a lanes header and VectorOps.h.

#include "capture/nam/kernels/Kernels.h"

namespace
{
// e^x for x in about -87 ... 88 (inputs are clamped there), Cephes' expf polynomial.
inline vfloat vexp (vfloat x) noexcept
{
    x = vmin (vmax (x, splat (-87.0f)), splat (88.0f));
    const vfloat magic = splat (12582912.0f); // 1.5 * 2^23: adding it rounds to an integer
    const vfloat shifted = madd (x, splat (1.44269504088896341f), magic);
    const vfloat n = shifted - magic;
    vfloat r = madd (n, splat (-0.693359375f), x);
    r = madd (n, splat (2.12194440e-4f), r);
    vfloat p = splat (1.9875691500e-4f);
    p = madd (p, r, splat (1.3981999507e-3f));
    p = madd (p, r, splat (8.3334519073e-3f));
    p = madd (p, r, splat (4.1665795894e-2f));
    p = madd (p, r, splat (1.6666665459e-1f));
    p = madd (p, r, splat (5.0000001201e-1f));
    p = madd (p * r, r, r) + splat (1.0f);
    const vint exponent = ((vint) shifted - (vint) magic + 127) << 23;
    return p * (vfloat) exponent;
}

// tanh as an odd/even rational function on [-7.99881, 7.99881], the approximation Eigen uses for float
// (Eigen, Core/MathFunctionsImpl.h, generic_fast_tanh_float): one division and no exponential, within
// 4e-7 of tanhf everywhere (measured against the C library; half that with FMA). Chosen over an
// exponential-based form (1.2e-7) because it costs half as much per element.
inline float broadcastAs (float, float s) noexcept { return s; }
inline vfloat broadcastAs (vfloat, float s) noexcept { return splat (s); }
inline float vmin (float a, float b) noexcept { return a < b ? a : b; }
inline float vmax (float a, float b) noexcept { return a > b ? a : b; }
inline float select (bool whenTrue, float a, float b) noexcept { return whenTrue ? a : b; }

constexpr float tanhClamp = 7.99881172180175781f;
constexpr float tanhNumerator[] { -2.76076847742355e-16f, 2.00018790482477e-13f, -8.60467152213735e-11f,
                                  5.12229709037114e-08f, 1.48572235717979e-05f, 6.37261928875436e-04f,
                                  4.89352455891786e-03f };
constexpr float tanhDenominator[] { 1.19825839466702e-06f, 1.18534705686654e-04f, 2.26843463243900e-03f,
                                    4.89352518554385e-03f };

// N values at once, each step over all of them before the next, so that N chains of multiply-adds
// are in flight; each value takes the same operations in the same order as alone.
template <typename T, int N>
inline void tanhRationalEach (T (&x)[N]) noexcept
{
    const T clamp = broadcastAs (x[0], tanhClamp);
    T c[N], x2[N], p[N], q[N];
    for (int i = 0; i < N; ++i)
    {
        c[i] = vmin (vmax (x[i], -clamp), clamp);
        x2[i] = c[i] * c[i];
    }
    for (int i = 0; i < N; ++i)
        p[i] = madd (x2[i], broadcastAs (x[0], tanhNumerator[0]), broadcastAs (x[0], tanhNumerator[1]));
    for (int k = 2; k < 7; ++k)
        for (int i = 0; i < N; ++i)
            p[i] = madd (x2[i], p[i], broadcastAs (x[0], tanhNumerator[k]));
    for (int i = 0; i < N; ++i)
    {
        p[i] = p[i] * c[i];
        q[i] = madd (x2[i], broadcastAs (x[0], tanhDenominator[0]), broadcastAs (x[0], tanhDenominator[1]));
    }
    for (int k = 2; k < 4; ++k)
        for (int i = 0; i < N; ++i)
            q[i] = madd (x2[i], q[i], broadcastAs (x[0], tanhDenominator[k]));
    // Near 0 the ratio is x * 0.99999987, closer than any tanhf difference that matters here.
    for (int i = 0; i < N; ++i)
        x[i] = p[i] / q[i];
}

template <typename T>
inline T tanhRational (T x) noexcept
{
    T one[1] { x };
    tanhRationalEach (one);
    return one[0];
}

inline vfloat vtanhRational (vfloat x) noexcept { return tanhRational (x); }

using quillmark::nam::kernels::PlainActivation;

template <PlainActivation ACT, typename T>
inline T activate (T x, float slope) noexcept
{
    if constexpr (ACT == PlainActivation::tanh)
        return tanhRational (x);
    else if constexpr (ACT == PlainActivation::relu)
        return vmax (x, broadcastAs (x, 0.0f));
    else if constexpr (ACT == PlainActivation::leakyRelu)
        return select (x > broadcastAs (x, 0.0f), x, x * broadcastAs (x, slope));
    else
        return x;
}

// The activation over N values at once: tanh keeps all N in flight through its polynomial.
template <PlainActivation ACT, typename T, int N>
inline void activateEach (T (&x)[N], float slope) noexcept
{
    if constexpr (ACT == PlainActivation::tanh)
        tanhRationalEach (x);
    else
        for (int i = 0; i < N; ++i)
            x[i] = activate<ACT> (x[i], slope);
}

template <typename T>
inline T activate (T x, PlainActivation activation, float slope) noexcept
{
    switch (activation)
    {
        case PlainActivation::tanh: return activate<PlainActivation::tanh> (x, slope);
        case PlainActivation::relu: return activate<PlainActivation::relu> (x, slope);
        case PlainActivation::leakyRelu: return activate<PlainActivation::leakyRelu> (x, slope);
        case PlainActivation::identity: break;
    }
    return x;
}

inline vfloat vsigmoid (vfloat x) noexcept
{
    return splat (1.0f) / (splat (1.0f) + vexp (-x));
}

template <vfloat (*F) (vfloat) noexcept>
inline void mapInPlace (float* data, int count) noexcept
{
    int i = 0;
    for (; i + lanes <= count; i += lanes)
        storev (data + i, F (loadv (data + i)));
    if (i < count)
    {
        float tail[lanes] = {};
        for (int j = i; j < count; ++j)
            tail[j - i] = data[j];
        storev (tail, F (loadv (tail)));
        for (int j = i; j < count; ++j)
            data[j] = tail[j - i];
    }
}

inline vfloat loadAs (vfloat, const float* p) noexcept { return loadv (p); }
inline float loadAs (float, const float* p) noexcept { return *p; }
inline void storeAs (float* p, vfloat v) noexcept { storev (p, v); }
inline void storeAs (float* p, float v) noexcept { *p = v; }
} // namespace
