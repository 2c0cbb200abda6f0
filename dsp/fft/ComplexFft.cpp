/*
 * Sorts the values into bit-reversed order, then joins neighbouring transforms of length 1, 2, 4
 * and so on until one of length n remains, all inside the caller's array.
 */
#include "dsp/fft/ComplexFft.h"

#include "dsp/math/DspMath.h"

#include <cmath>
#include <utility>

namespace meridian::dsp
{
void complexFft (std::complex<float>* data, int n, bool inverse) noexcept
{
    if (data == nullptr || n < 2)
        return;

    // Bit-reversal permutation with the reverse-increment of j.
    for (int i = 1, j = 0; i < n; ++i)
    {
        // Adds one to j from the top bit down: for n = 8, j runs 4, 2, 6, 1, 5, 3, 7.
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j &= ~bit;
        j |= bit;
        // Swapping only when i < j handles each pair once; a second swap would undo the first.
        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (int len = 2; len <= n; len <<= 1)
    {
        const double angle = (inverse ? 2.0 : -2.0) * dspmath::pi / static_cast<double> (len);
        const std::complex<double> step (std::cos (angle), std::sin (angle));
        const int halfLen = len / 2;

        for (int start = 0; start < n; start += len)
        {
            std::complex<double> w (1.0, 0.0);
            for (int j = 0; j < halfLen; ++j)
            {
                // The library's complex product recovers infinities where the plain
                // formula would give NaN.
                const std::complex<float> v = data[start + j + halfLen]
                                              * std::complex<float> (static_cast<float> (w.real()), static_cast<float> (w.imag()));
                // Both inputs are held in u and v before either slot is overwritten.
                const std::complex<float> u = data[start + j];
                data[start + j] = u + v;
                data[start + j + halfLen] = u - v;
                w *= step;
            }
        }
    }
}
} // namespace meridian::dsp
