#include "dsp/effects/dynamics/detail/DecibelGains.h"

#include "dsp/math/CpuFeatures.h"
#include "dsp/math/DspMath.h"


namespace meridian::dsp::detail
{
void decibelGainsPlain (float* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const double scaled = static_cast<double> (values[i] / 20.0f) * log2Of10;
        // A NaN level fails the comparison and takes the lowest power.
        values[i] = static_cast<float> (dspmath::exp2 (scaled > lowestPowerOf2 ? scaled : lowestPowerOf2));
    }
}

DecibelGainKernel chooseDecibelGains() noexcept
{
    return CpuFeatures::hasAvx2Fma() ? &decibelGainsAvx2 : &decibelGainsPlain;
}
} // namespace meridian::dsp::detail
