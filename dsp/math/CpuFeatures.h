#pragma once

namespace meridian::dsp
{
/** The instruction sets the vector kernels are chosen by, probed once per process and cached.
    Safe from any thread, the audio thread included: after the first call an answer is one relaxed
    atomic load, and a race on the first call only probes twice. False on other architectures. */
class CpuFeatures
{
public:
    /** True when this CPU runs both AVX2 and FMA, what every *Avx2.cpp build of ours needs. */
    [[nodiscard]] static bool hasAvx2Fma() noexcept;
};
} // namespace meridian::dsp
