#pragma once

#include <mutex>

namespace meridian::dsp
{
/** FFTW's planner and plan destruction are not thread-safe; every plan made or destroyed
    in the process goes through this one mutex. Executing a plan needs no lock. */
std::mutex& fftwPlannerMutex() noexcept;
} // namespace meridian::dsp
