/*
 * Reduces the processor's AVX2 and FMA flags to one cached answer: the atomic starts at notYet, a
 * query that finds it so probes and stores the result, and later queries read it back.
 */
#include "dsp/math/CpuFeatures.h"

#include <atomic>

namespace meridian::dsp
{
namespace
{
    enum Probed : int
    {
        notYet,
        absent,
        present
    };

    // Constant-initialised, so callers in other files' static initialisers see notYet, never garbage.
    std::atomic<int> avx2Fma { notYet };
    // An atomic that needed a lock could block the audio thread, so such a target must fail to
    // compile.
    static_assert (std::atomic<int>::is_always_lock_free);

    bool probeAvx2Fma() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
        return false;
#endif
    }
} // namespace

bool CpuFeatures::hasAvx2Fma() noexcept
{
    int state = avx2Fma.load (std::memory_order_relaxed);
    if (state == notYet)
    {
        state = probeAvx2Fma() ? present : absent;
        avx2Fma.store (state, std::memory_order_relaxed);
    }
    return state == present;
}
} // namespace meridian::dsp
