#pragma once

#include <complex>

namespace meridian::dsp
{
/** In-place radix-2 FFT of n complex values (n a power of two; n < 2 leaves the data alone).
    Forward uses e^(-2 pi i jk/n), inverse e^(+2 pi i jk/n); neither scales, so forward then
    inverse multiplies by n. No allocation and no tables: twiddles come from a
    double-precision recurrence restarted for every butterfly group. For work off the
    audio thread (spectrum measurement, filter design, drawing). */
void complexFft (std::complex<float>* data, int n, bool inverse) noexcept;
} // namespace meridian::dsp
