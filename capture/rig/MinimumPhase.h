#pragma once

#include <vector>

namespace quillmark::rigplayer
{
/** A 1024-tap minimum-phase filter whose magnitude follows `curve` (dB at ascending
    `frequencies`), by the real cepstrum on an 8192-point transform; the last 256 taps fade out.
    Empty for fewer than two points, lists of different lengths, a rate that is not positive or
    a curve within +-0.05 dB, or a level or frequency that is not finite (frequencies must be positive). Allocates; never on the audio thread. */
[[nodiscard]] std::vector<float> designMinimumPhase (const std::vector<double>& curve,
                                                     const std::vector<double>& frequencies, double sampleRate);
} // namespace quillmark::rigplayer
