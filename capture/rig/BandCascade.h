#pragma once

#include "capture/rig/BandSet.h"

namespace quillmark::rigplayer
{
/** Audio side of one placement's tone bands: runs the live BandSet over two channels and glides
    a changed section's coefficients over a length set by its pole radii (64..2048 samples at
    48 kHz). Audio thread, except reset() from the prepare step. */
class BandCascade
{
public:
    /** Takes a newly published set over: bands beyond the old count start at once from silence. */
    void takeOver (const BandSet& next) noexcept;

    /** Runs the live bands over numChannels (<= 2) buffers of len samples in place. */
    void apply (float* const* channels, int numChannels, int len, double rate) noexcept;

    /** Clears states, ramp positions and lengths and the control position. */
    void reset() noexcept;

    [[nodiscard]] const BandSet& live() const noexcept { return liveBands; }
    [[nodiscard]] int rampLength (int band) const noexcept { return rampLen[band]; }
    [[nodiscard]] int rampPosition (int band) const noexcept { return rampPos[band]; }

    /** Samples a section with these coefficients takes to decay by 60 dB, held to the ramp range. */
    [[nodiscard]] static int rampLengthFor (const BandCoefficients& from, const BandCoefficients& to, double rate) noexcept;

private:
    static constexpr int maxBands = BandSet::maxBands;

    BandSet liveBands;
    BandCoefficients inForce[maxBands], rampStart[maxBands], rampTarget[maxBands];
    int rampPos[maxBands] {}, rampLen[maxBands] {};
    int controlPosition = 0;
    float state[maxBands][2][2] {};
};
} // namespace quillmark::rigplayer
