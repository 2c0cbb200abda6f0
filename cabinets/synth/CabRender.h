#pragma once

#include "cabinets/synth/CabModel.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace cabir::synth
{
/** One of the two last-render slots: the key it was rendered for and its response. */
struct RenderSlot
{
    std::string key;
    std::vector<double> response;
};

/** Number of bin workers of a render: min(hardware threads, 4), 1 when unknown. */
[[nodiscard]] unsigned defaultBinWorkers() noexcept;

/** Calls fn(k) for k = 1 .. bins-1 over `workers` threads (0 = default) in a fixed partition; the
    calling thread takes the first chunk. Rethrows the first failure in worker order. */
void forEachBin (std::size_t bins, const std::function<void (std::size_t)>& fn, unsigned workers = 0);

/** Impulse response of one cabinet at transform length n (a power of two; rooms may double it).
    A model without drivers gives n zeros. Pure; any thread; bit-identical for any worker count. */
[[nodiscard]] std::vector<double> render (const Cab& cab, std::size_t n, std::size_t spare = 0, unsigned workers = 0);

/** Shortest path from any cone point to the user microphone, seconds; 0 without drivers. */
[[nodiscard]] double earliestArrival (const Cab& cab);

/** Returns the slot's response when its key matches; otherwise renders and stores both. */
const std::vector<double>& renderCached (RenderSlot& slot, const std::string& key, const Cab& cab, std::size_t n, unsigned workers = 0);

/** Fractional circular delay by s seconds inside a zero-padded transform; |s| < 1e-12 copies. */
[[nodiscard]] std::vector<double> shiftBySeconds (const std::vector<double>& ir, double seconds);

/** Spectral level of the first n samples between 500 Hz and 2 kHz. */
[[nodiscard]] double bandLevel (std::size_t n, const std::vector<double>& ir);
} // namespace cabir::synth
