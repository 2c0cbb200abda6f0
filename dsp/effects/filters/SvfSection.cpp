/*
 * Holds the out-of-line parts of the filter section: coefficient design, state clean-up and the
 * test for zero state.
 */
#include "dsp/effects/filters/SvfSection.h"

#include "dsp/math/DspMath.h"
#include "dsp/math/Prewarp.h"

#include <cmath>

namespace meridian::dsp
{
void SvfSection::design (double cornerHz, double k) noexcept
{
    const double g = dspmath::portablePrewarp (std::min (cornerHz, 0.49 * sampleRate), sampleRate);
    // Sets only the loop gains; the calling setter picks the response through m0 to m2.
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void SvfSection::sanitise() noexcept
{
    for (int c = 0; c < maxChannels; ++c)
    {
        if (! std::isfinite (ic1eq[c]) || ! std::isfinite (ic2eq[c]))
            ic1eq[c] = ic2eq[c] = 0.0f;
        ic1eq[c] = flushTiny (ic1eq[c]);
        ic2eq[c] = flushTiny (ic2eq[c]);
    }
}

bool SvfSection::isExactlyZero() const noexcept
{
    // Negative zero equals 0.0f in a comparison, so signbit is needed to reject it.
    for (int c = 0; c < maxChannels; ++c)
        if (ic1eq[c] != 0.0f || ic2eq[c] != 0.0f || std::signbit (ic1eq[c]) || std::signbit (ic2eq[c]))
            return false;
    return true;
}
} // namespace meridian::dsp
