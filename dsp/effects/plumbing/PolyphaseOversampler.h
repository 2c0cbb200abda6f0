#pragma once

#include <vector>

namespace meridian::dsp
{
/** Kaiser-windowed sinc low-pass (beta 9, cutoff 0.45 of the base-rate Nyquist) used
    split into polyphase branches to interpolate by L and whole to decimate by L.
    design and footprint run off the audio thread; interpolate/decimate allocate nothing. */
class polyphaseOversampler
{
public:
    struct Footprint
    {
        int prototype = 0, phases = 0, interpolationHistory = 0, decimationHistory = 0, channels = 0;
    };

    /** Designs for the widest vectors this processor runs. */
    [[nodiscard]] bool design (int factor, int channels, int tapsPerPhase);
    /** wideVectors: the 256-bit loops where the processor runs them, with the 128-bit loops'
        bits. */
    [[nodiscard]] bool design (int factor, int channels, int tapsPerPhase, bool wideVectors);
    [[nodiscard]] static bool footprint (int factor, int channels, int tapsPerPhase, Footprint& sizes) noexcept;

    /** n base-rate samples per channel into factor * n samples (index i * L + p). */
    void interpolate (const float* const* input, int channelCount, int n, float* const* output) noexcept;
    /** factor * m high-rate samples of one channel into m samples. */
    void decimate (int channel, const float* input, int m, float* output) noexcept;
    void clear() noexcept;

    /** Round-trip latency in base-rate samples. */
    [[nodiscard]] int latency() const noexcept { return tapsPerPhase > 0 ? tapsPerPhase - 1 : 0; }
    [[nodiscard]] int factor() const noexcept { return upFactor; }
    [[nodiscard]] int channels() const noexcept { return numChannels; }
    [[nodiscard]] const std::vector<float>& prototype() const noexcept { return taps; }
    [[nodiscard]] int prototypeLength() const noexcept { return upFactor * tapsPerPhase; }
    [[nodiscard]] int phaseStride() const noexcept { return stride; }
    [[nodiscard]] bool runsWideVectors() const noexcept { return wide; }

private:
    int upFactor = 0, tapsPerPhase = 0, stride = 0, storage = 0, numChannels = 0;
    std::vector<float> taps;
    std::vector<float> phases;
    std::vector<float> pairedPhases; // the 256-bit loops' layout of the phases
    bool wide = false;
    std::vector<float> upHistory;
    std::vector<int> upPosition;
    std::vector<float> downHistory;
    std::vector<int> downPosition;
};
} // namespace meridian::dsp
