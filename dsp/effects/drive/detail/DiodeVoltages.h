#pragma once

namespace meridian::dsp::detail
{
/** The `DiodePair` voltage of each sample: voltages[i] from currents[i] (amps) through
    resistances[i] (ohms). The plain form calls `DiodePair::voltage`; the vector form runs the
    same start and steps eight samples at a time, fusing its multiply-adds, so the two agree to
    well under a nanovolt. */
using DiodeVoltageKernel = void (*) (const double* currents, const double* resistances, double* voltages, int count) noexcept;

void diodeVoltagesPlain (const double* currents, const double* resistances, double* voltages, int count) noexcept;
void diodeVoltagesAvx2 (const double* currents, const double* resistances, double* voltages, int count) noexcept;

/** The fastest form this processor runs. */
DiodeVoltageKernel chooseDiodeVoltages() noexcept;
} // namespace meridian::dsp::detail
