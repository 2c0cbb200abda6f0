#pragma once

namespace quillmark::nam::limits
{
// Sizes a capture may declare. Everything larger is refused while loading, before any buffer is
// allocated: the weights bound most sizes, these bound the rest (histories, unweighted channels).
inline constexpr long long maxChannels = 4096;
inline constexpr long long maxKernelSize = 65536;
inline constexpr long long maxDilation = 1 << 20;
/** Largest history one convolution may keep, in frames (about 22 s at 48 kHz). */
inline constexpr long long maxLookback = 1 << 20;
/** Largest total of history floats over every model of one capture (nested ones included): 512 MB. */
inline constexpr long long maxCaptureStateFloats = 1LL << 27;
inline constexpr long long maxLayers = 4096;
inline constexpr long long maxWeights = 1LL << 26;
/** Models nested in models (condition models, containers). */
inline constexpr int maxModelDepth = 8;
/** Bracket nesting of a capture's JSON text. */
inline constexpr int maxJsonDepth = 128;
} // namespace quillmark::nam::limits

namespace quillmark::nam::detail
{
/** Counts the history a capture being loaded on this thread will need; throws once the total passes
    limits::maxCaptureStateFloats. The loader starts a new count for every outermost load. */
void chargeState (long long floats);
void startStateCount() noexcept;
} // namespace quillmark::nam::detail
