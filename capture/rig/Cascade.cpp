/*
 * Designs Butterworth filters as a chain of biquads and runs them in place. designButterworth()
 * fills the coefficients and section count but leaves the states alone, so a running filter can be
 * redesigned without losing its history; clearStates() starts it from silence.
 */
#include "capture/rig/Cascade.h"

#include "dsp/math/Butterworth.h"
#include "dsp/math/Prewarp.h"

#include <algorithm>
#include <cmath>

namespace quillmark::rigplayer
{
void Cascade::clearStates() noexcept
{
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < maxSections; ++k)
            s1[c][k] = s2[c][k] = 0.0;
}

void Cascade::run (float* x, int c, int len) noexcept
{
    for (int k = 0; k < sections; ++k)
    {
        const double* q = coefficients[k];
        double a = s1[c][k], b = s2[c][k];
        // The whole block passes through one section before the next begins, with the states held
        // in locals meanwhile.
        for (int n = 0; n < len; ++n)
        {
            const double in = x[n];
            const double y = q[0] * in + a;
            a = q[1] * in - q[3] * y + b;
            b = q[2] * in - q[4] * y;
            x[n] = (float) y;
        }
        s1[c][k] = a;
        s2[c][k] = b;
    }
}

int designButterworth (Cascade& cascade, bool highPass, int order, double hz, double rate) noexcept
{
    // Set first, so a refused design leaves a cascade that passes the signal unchanged.
    cascade.sections = 0;
    // The negated comparisons also refuse NaN.
    if (! (rate > 0.0) || ! (hz > 0.0) || order < 1 || order > 8)
        return 0;
    if (! highPass && hz >= 0.45 * rate)
        return 0;
    const double f = highPass ? std::min (hz, 0.45 * rate) : hz;
    const double K = meridian::dsp::dspmath::prewarp (f, rate);
    const double K2 = K * K;
    int count = 0;
    // One section per pole pair: order 5 gives two of them plus the first-order section below, and
    // order 8 fills all four.
    for (int k = 0; k < order / 2; ++k)
    {
        const double h = 2.0 * K * std::sin (meridian::dsp::dspmath::butterworthPoleAngle (k, order));
        const double m = 1.0 / (1.0 + h + K2);
        double* q = cascade.coefficients[count++];
        q[3] = 2.0 * (K2 - 1.0) * m;
        q[4] = (1.0 - h + K2) * m;
        if (highPass)
        {
            q[0] = m;
            q[1] = -2.0 * m;
            q[2] = m;
        }
        else
        {
            q[0] = K2 * m;
            q[1] = 2.0 * q[0];
            q[2] = q[0];
        }
    }
    // The remaining real pole becomes a biquad with b2 and a2 at zero, so run() needs no special
    // case.
    if (order % 2 == 1)
    {
        const double c = 1.0 / (K + 1.0);
        double* q = cascade.coefficients[count++];
        q[0] = highPass ? c : K * c;
        q[1] = highPass ? -c : K * c;
        q[2] = 0.0;
        q[3] = (K - 1.0) * c;
        q[4] = 0.0;
    }
    cascade.sections = count;
    return count;
}
} // namespace quillmark::rigplayer
