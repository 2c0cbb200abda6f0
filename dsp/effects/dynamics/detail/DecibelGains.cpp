#include "dsp/effects/dynamics/detail/DecibelGains.h"

#include "dsp/math/CpuFeatures.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace meridian::dsp::detail
{
void decibelGainsPlain (float* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const double scaled = static_cast<double> (values[i] / 20.0f) * log2Of10;
        const double t = scaled > lowestPowerOf2 ? scaled : lowestPowerOf2;
        const double w = std::nearbyint (t);
        const double r = (t - w) * lnOf2;
        double e = expTaylorTerms[0];
        for (int j = 1; j < static_cast<int> (std::size (expTaylorTerms)); ++j)
            e = r * e + expTaylorTerms[j];
        const auto exponentBits = static_cast<std::uint64_t> (static_cast<std::int64_t> (w) + 1023) << 52;
        double power = 0.0;
        std::memcpy (&power, &exponentBits, sizeof (power));
        values[i] = static_cast<float> (e * power);
    }
}

DecibelGainKernel chooseDecibelGains() noexcept
{
    return CpuFeatures::hasAvx2Fma() ? &decibelGainsAvx2 : &decibelGainsPlain;
}
} // namespace meridian::dsp::detail
