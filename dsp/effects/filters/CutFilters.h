#pragma once

#include "dsp/effects/plumbing/ParameterSnapshot.h"
#include "dsp/effects/plumbing/StageSpec.h"

namespace meridian::dsp
{
struct CutSettings
{
    bool hpOn = false;
    double hpHz = 50.0;
    bool lpOn = false;
    double lpHz = 4500.0;
};

/** One switchable second-order Butterworth cut whose corner glides in log frequency on a
    running 32-sample grid and whose switch fades over 15 ms. */
struct CutFilter
{
    bool isHighPass = true;
    float mix = 0.0f;
    double frequency = 1000.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1[2] {}, z2[2] {};
    int blockPhase = 0;
};

/** A high-pass then a low-pass cut. Audio thread for process; prepare with audio stopped. */
class cutFilters
{
public:
    cutFilters() noexcept;

    void prepare (const StageSpec& spec) noexcept;
    /** The next block starts again from zero states at the settings it is given. */
    void reset() noexcept;
    void process (float* const* channels, int numChannels, int numSamples, const CutSettings& settings) noexcept;

    [[nodiscard]] const CutFilter& highPass() const noexcept { return hp; }
    [[nodiscard]] const CutFilter& lowPass() const noexcept { return lp; }

private:
    void design (CutFilter& f) const noexcept;
    void runFilter (CutFilter& f, float* const* channels, int numChannels, int numSamples, bool on, double target) noexcept;

    CutFilter hp, lp;
    double sampleRate = 48000.0;
    double glide = 0.0;
    float fadeStep = 0.0f;
    bool initialised = false;
};
} // namespace meridian::dsp

namespace meridian::dsp
{
/** The guitar input high-pass: always on at 50 Hz, low-pass off. */
[[nodiscard]] inline CutSettings guitarInputCutSettings() noexcept
{
    return { true, 50.0, false, 4500.0 };
}

/** The bass pairs before the cabinet: the high-pass at a third of the chosen string
    corner, the low-pass off. */
[[nodiscard]] inline CutSettings bassInnerCutSettings (const ParameterSnapshot& s) noexcept
{
    return { s.bassHpfOn, (s.bassHpf == 0 ? s.bassHpfHz5 : s.bassHpfHz4) / 3.0, false,
             s.bassLpf == 0 ? s.bassLpfHzFingers : s.bassLpfHzSlap };
}

/** The bass cut filters: the 5- or 4-string corner, the fingers or slap corner. */
[[nodiscard]] inline CutSettings bassCutSettings (const ParameterSnapshot& s) noexcept
{
    return { s.bassHpfOn, s.bassHpf == 0 ? s.bassHpfHz5 : s.bassHpfHz4, s.bassLpfOn,
             s.bassLpf == 0 ? s.bassLpfHzFingers : s.bassLpfHzSlap };
}
} // namespace meridian::dsp
