#pragma once

// FIR and activation kernels of one build; include after a lanes header, VectorOps.h and ElementMath.h.

namespace
{
// Single-channel FIR, y[t] = bias + sum over k of w[k] * x[t - (taps - 1 - k)]: the taps are summed in
// four interleaved partial sums (k mod 4), joined as (s0 + s1) + (s2 + s3), in the vector tiles and the
// scalar tail alike, so short blocks are not held up by one long chain of dependent multiply-adds.
template <int VT, typename T>
inline void firTile (const float* w, int taps, const float* x, float* y, float bias, int t0) noexcept
{
    constexpr int step = sizeof (T) / sizeof (float);
    const T like {};
    T acc[4][VT];
    for (int v = 0; v < VT; ++v)
    {
        acc[0][v] = broadcastAs (like, bias);
        acc[1][v] = acc[2][v] = acc[3][v] = broadcastAs (like, 0.0f);
    }
    const float* x0 = x + t0 - (taps - 1);
    int k = 0;
    for (; k + 4 <= taps; k += 4)
        for (int p = 0; p < 4; ++p)
        {
            const T wv = broadcastAs (like, w[k + p]);
            for (int v = 0; v < VT; ++v)
                acc[p][v] = madd (wv, loadAs (like, x0 + k + p + step * v), acc[p][v]);
        }
    for (int p = 0; k < taps; ++k, ++p)
    {
        const T wv = broadcastAs (like, w[k]);
        for (int v = 0; v < VT; ++v)
            acc[p][v] = madd (wv, loadAs (like, x0 + k + step * v), acc[p][v]);
    }
    for (int v = 0; v < VT; ++v)
        storeAs (y + t0 + step * v, (acc[0][v] + acc[1][v]) + (acc[2][v] + acc[3][v]));
}

void firImpl (const float* w, int taps, const float* x, float* y, float bias, int n) noexcept
{
    int t = 0;
    for (; t + 4 * lanes <= n; t += 4 * lanes)
        firTile<4, vfloat> (w, taps, x, y, bias, t);
    for (; t + 2 * lanes <= n; t += 2 * lanes)
        firTile<2, vfloat> (w, taps, x, y, bias, t);
    for (; t + lanes <= n; t += lanes)
        firTile<1, vfloat> (w, taps, x, y, bias, t);
    for (; t < n; ++t)
        firTile<1, float> (w, taps, x, y, bias, t);
}

void tanhAccumulateImpl (float* data, float* sum, int count) noexcept
{
    int i = 0;
    for (; i + lanes <= count; i += lanes)
    {
        const vfloat t = vtanhRational (loadv (data + i));
        storev (data + i, t);
        storev (sum + i, loadv (sum + i) + t);
    }
    if (i < count)
    {
        float tail[lanes] = {};
        for (int j = i; j < count; ++j)
            tail[j - i] = data[j];
        storev (tail, vtanhRational (loadv (tail)));
        for (int j = i; j < count; ++j)
        {
            data[j] = tail[j - i];
            sum[j] += tail[j - i];
        }
    }
}

void tanhInPlaceImpl (float* data, int count) noexcept { mapInPlace<vtanhRational> (data, count); }
void sigmoidInPlaceImpl (float* data, int count) noexcept { mapInPlace<vsigmoid> (data, count); }
} // namespace
