/*
 * Solves the diode voltages sample by sample through `DiodePair`, and hands out the AVX2 kernel
 * only where the processor reports AVX2 and FMA, without which its instructions would fault.
 */
#include "dsp/effects/drive/detail/DiodeVoltages.h"

#include "dsp/effects/drive/DiodePair.h"
#include "dsp/math/CpuFeatures.h"

namespace meridian::dsp::detail
{
void diodeVoltagesPlain (const double* currents, const double* resistances, double* voltages, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        voltages[i] = DiodePair::voltage (currents[i], resistances[i]);
}

DiodeVoltageKernel chooseDiodeVoltages() noexcept
{
    return CpuFeatures::hasAvx2Fma() ? &diodeVoltagesAvx2 : &diodeVoltagesPlain;
}
} // namespace meridian::dsp::detail
