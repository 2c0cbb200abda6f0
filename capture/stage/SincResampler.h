#pragma once

#include <vector>

namespace quillmark::nam
{
/** Mono sample-rate converter with a 64-tap Kaiser-windowed sinc (512 interpolated phases).
    Its delay is 32 samples at the input rate. Equal rates pass samples through with the same delay.
    setUp allocates; push, read and clear never do (a push larger than the history keeps its newest
    samples). */
class SincResampler
{
public:
    static constexpr int numTaps = 64;
    static constexpr int centreTap = 31;
    static constexpr int numPhases = 512;
    static constexpr int delaySamples = 32;

    /** capacity: input samples pushed between reads (the history holds 72 more). Rates that are not
        positive finite numbers count as 1. Message or loader thread. */
    void setUp (int capacity, double inputRate, double outputRate);

    /** Audio thread. */
    void push (const float* samples, int numSamples) noexcept;

    /** Writes up to maxSamples outputs and returns how many the history allowed. Audio thread. */
    [[nodiscard]] int read (float* destination, int maxSamples) noexcept;

    /** Back to the state right after setUp: 64 zeros of history, nothing to read. */
    void clear() noexcept;

    [[nodiscard]] bool isReady() const noexcept { return ready; }
    [[nodiscard]] bool isPassthrough() const noexcept { return passthrough; }
    [[nodiscard]] double inputStep() const noexcept { return step; }
    [[nodiscard]] int filled() const noexcept { return fill; }
    [[nodiscard]] int capacity() const noexcept { return (int) history.size(); }

private:
    void dropFront (int count) noexcept;
    [[nodiscard]] float interpolate (int index, double fraction) const noexcept;

    double step = 1.0;
    double position = 32.0;
    std::vector<float> history;
    int fill = 0;
    bool ready = false;
    std::vector<float> table;
    bool passthrough = false;
};
} // namespace quillmark::nam
