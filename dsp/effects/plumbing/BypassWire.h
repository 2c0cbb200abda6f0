#pragma once

#include <atomic>
#include <vector>

namespace meridian::dsp
{
/** Per-channel delay line that keeps a path which skips a latency-bearing stage aligned
    with the path through it. It can grow while running: the message thread fills the
    pending buffers and publishes pendingLength (release); the audio thread adopts them
    at its next block (acquire) and never allocates. Asked for more delay than it holds,
    it delays by what it holds and raises shortfall. */
class BypassWire
{
public:
    /** Message thread, audio stopped: length samples of zeroed history. */
    void prepare (int length);
    /** Message thread: prepares longer buffers; false while an earlier growth is pending. */
    bool grow (int newLength);
    /** Audio thread. output may be null (history only); input channels may be null (zeros). */
    void process (const float* const* input, float* const* output, int numChannels, int numSamples, int requestedDelay) noexcept;

    [[nodiscard]] int length() const noexcept { return currentLength.load (std::memory_order_relaxed); }
    [[nodiscard]] bool shortfall() const noexcept { return hasShortfall.load (std::memory_order_relaxed); }
    [[nodiscard]] int pending() const noexcept { return pendingLength.load (std::memory_order_acquire); }

private:
    std::atomic<int> currentLength { 0 }; // audio writes when it adopts a growth; any thread reads
    std::atomic<int> pendingLength { 0 };
    std::vector<float> history[2];
    std::vector<float> tail;
    std::vector<float> nextHistory;
    std::vector<float> pendingHistory[2];
    std::vector<float> pendingTail;
    std::vector<float> pendingNextHistory;
    std::atomic<bool> hasShortfall { false };
};
} // namespace meridian::dsp
