/*
 * Checks that the probe for AVX2 with FMA agrees with the compiler's own builtins, also when eight
 * threads ask at once, and that the kernel choices of several modules follow that one answer.
 */
#include "capture/nam/kernels/Kernels.h"
#include "dsp/effects/drive/detail/DiodeVoltages.h"
#include "dsp/effects/dynamics/detail/DecibelGains.h"
#include "dsp/effects/plumbing/PolyphaseOversampler.h"
#include "dsp/fft/RealFft.h"
#include "dsp/math/CpuFeatures.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using meridian::dsp::CpuFeatures;

TEST (CpuFeatures, AgreesWithTheProcessorOnEveryThread)
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // Both features are needed: a processor with AVX2 but no FMA counts as unsupported.
    const bool expected = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    const bool expected = false;
#endif
    // 2 is neither answer, so a slot that no thread wrote would fail. The elements are char
    // because vector<bool> packs its bits, and threads writing neighbouring bits would race.
    std::vector<char> answers (8, 2);
    std::vector<std::thread> threads;
    for (auto& answer : answers)
        threads.emplace_back ([&answer] { answer = CpuFeatures::hasAvx2Fma() ? 1 : 0; });
    // Joining makes the threads' writes visible here before they are read.
    for (auto& thread : threads)
        thread.join();
    for (const char answer : answers)
        EXPECT_EQ (answer, expected ? 1 : 0);
    EXPECT_EQ (CpuFeatures::hasAvx2Fma(), expected);
}

TEST (CpuFeatures, EveryAvx2KernelIsOfferedByTheSameProbe)
{
    const bool hasAvx2Fma = CpuFeatures::hasAvx2Fma();
    EXPECT_EQ (quillmark::nam::kernels::avx2() != nullptr, hasAvx2Fma);
    EXPECT_EQ (meridian::dsp::detail::spectrumKernelHasAvx2(), hasAvx2Fma);
    EXPECT_EQ (meridian::dsp::detail::chooseDecibelGains() == &meridian::dsp::detail::decibelGainsAvx2, hasAvx2Fma);
    EXPECT_EQ (meridian::dsp::detail::chooseDiodeVoltages() == &meridian::dsp::detail::diodeVoltagesAvx2, hasAvx2Fma);
    meridian::dsp::polyphaseOversampler oversampler;
    ASSERT_TRUE (oversampler.design (4, 2, 16));
    EXPECT_EQ (oversampler.runsWideVectors(), hasAvx2Fma);
}
