#pragma once

#include "dsp/convolution/detail/HeadFir.h"
#include "dsp/fft/AlignedFloats.h"
#include "dsp/fft/RealFft.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace meridian::dsp
{
/** Zero-latency convolution of one or two channels with an impulse response of up to
    16,777,216 samples: a 128-tap direct head, then FFT stages of 128 .. 2048 samples by
    overlap-save, each starting one partition size into the response so its block result is
    due exactly when its block is full. When the last stage holds many partitions its
    multiply-accumulate is spread over the 2048 samples of a block.

    Two response slots: the loading thread writes the one not heard (loadImpulse, state
    0 -> 1), the audio thread brings it up to date, crossfades to it with a smoothstep over
    the crossfade length and swaps (state 1 -> 2 -> 0). After prepare the output is silence
    until a response is loaded; the first one fades in. */
class PartitionedConvolver
{
public:
    static constexpr int maxIrLength = 16777216;
    static constexpr int headLength = detail::headTaps;
    static constexpr int maxStages = 16;
    static constexpr int maxChannels = 2;

    /** Hand-over states (state()). */
    static constexpr int idle = 0;
    static constexpr int requested = 1;
    static constexpr int crossfading = 2;

    struct StageLayout
    {
        std::int32_t partSize = 0;
        std::int32_t partCount = 0;
        std::int32_t offset = 0;
        std::int32_t spectrumSize = 0;
        std::int32_t fftSize = 0;
    };

    PartitionedConvolver() = default;
    PartitionedConvolver (const PartitionedConvolver&) = delete;
    PartitionedConvolver& operator= (const PartitionedConvolver&) = delete;

    /** Builds the stages for responses up to maxIrLength samples, sizes every buffer and
        empties both slots. False (and not ready) above 16,777,216 samples, for channels
        other than 1 or 2, or when memory or an FFT size is refused. Audio stopped. */
    [[nodiscard]] bool prepare (int maxIrLengthSamples, int crossfadeSamples, int numChannels);

    /** Convolves numSamples in place (audio thread). One pointer per channel. Not ready:
        the block is cleared to silence. */
    void processBlock (float* const* channelData, int numSamples) noexcept;

    /** Writes a response of `length` samples into the slot that is not heard and requests
        the hand-over (loading thread). pathCount 1 filters every channel with response[0];
        2 gives channel c response[c]. A response longer than the prepared coverage is cut;
        a null channel or length 0 loads silence. False, with nothing requested, when not
        ready, a hand-over is running or memory runs out. */
    [[nodiscard]] bool loadImpulse (const float* const* response, int pathCount, int length);

    /** Hand-over state, read with acquire order (any thread). */
    [[nodiscard]] int state() const noexcept { return handOverState.load (std::memory_order_acquire); }
    [[nodiscard]] bool ready() const noexcept { return isPrepared; }
    [[nodiscard]] int channels() const noexcept { return channelCount; }

    [[nodiscard]] int stageCount() const noexcept { return numStages; }
    [[nodiscard]] const StageLayout& stageLayout (int stage) const noexcept { return layout[static_cast<std::size_t> (stage)]; }
    /** The stage whose work is spread over its block, or -1. */
    [[nodiscard]] int deferredStageIndex() const noexcept { return deferredStage; }
    /** Partitions of the deferred stage that the heard response spreads per block (0: none). */
    [[nodiscard]] int spreadPartitions() const noexcept { return deferredTotal[static_cast<std::size_t> (activeSlot)]; }
    /** True while a hand-over brings a spreading response up to date before its crossfade. */
    [[nodiscard]] bool isCatchingUp() const noexcept { return catchUpActive; }

private:
    struct ConvolverStage
    {
        RealFft audioFft;
        RealFft loaderFft;
        std::array<AlignedFloats, maxChannels> input;   // overlap-save window, fftSize
        std::array<AlignedFloats, maxChannels> history; // ring of partCount spectra
        std::int32_t fill = 0;
        std::int32_t historyPos = 0;
    };

    struct IrPath
    {
        AlignedFloats headTapsReversed; // response samples 127 .. 0
        std::array<AlignedFloats, maxStages> spectra;
        std::array<std::int32_t, maxStages> partitionCount {};
    };

    struct IrSlot
    {
        std::int32_t pathCount = 0;
        std::array<IrPath, maxChannels> paths;
        std::array<std::array<AlignedFloats, maxChannels>, maxStages> stageOut; // [stage][channel]
    };

    using Accumulators = std::array<AlignedFloats, maxChannels>;

    void buildLayout (int maxIrLengthSamples) noexcept;
    [[nodiscard]] bool allocateBuffers();
    void releaseBuffers() noexcept;

    // Audio thread: the three dispatch targets of processBlock.
    void process (float* const* channelData, int first, int numSamples) noexcept;
    void beginCrossfade() noexcept;
    void processCrossfade (float* const* channelData, int numSamples) noexcept;

    [[nodiscard]] int chunkLimit() const noexcept;
    void pushChunk (float* const* channelData, int first, int count) noexcept;
    void slotOutput (int slot, int channel, float* out, int count) const noexcept;
    void advanceStages (int count, bool isCrossfading) noexcept;
    void runStageBlock (int stage, bool isCrossfading) noexcept;
    void convolveStage (int slot, int stage, int historyIndex) noexcept;
    void accumulatePartition (int slot, int partition, int historyIndex, Accumulators& acc) noexcept;
    void finishDeferred (int slot, Accumulators& acc, int historyIndex) noexcept;
    void spread (int slot, int count) noexcept;
    void clearDeferred (int slot) noexcept;
    void primeStagesExceptSpreading (int slot) noexcept;
    [[nodiscard]] int spreadTotalFor (int slot) const noexcept;
    [[nodiscard]] int previousHistoryIndex (int stage) const noexcept;

    std::array<ConvolverStage, maxStages> stages;
    std::array<StageLayout, maxStages> layout {};
    std::array<IrSlot, 2> slots;

    // Per channel: 127 past samples followed by the chunk being processed.
    std::array<AlignedFloats, maxChannels> headLine;
    AlignedFloats accumulator; // largest spectrumSize
    AlignedFloats audioTime;   // largest fftSize, audio thread
    AlignedFloats loaderTime;  // largest fftSize, loading thread
    std::array<std::array<AlignedFloats, maxChannels>, 2> mixScratch; // [slot][channel], one chunk
    detail::HeadFirKernel headFir = &detail::headFirPlain;

    std::atomic<std::int32_t> handOverState { idle };
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);

    bool isPrepared = false;
    std::int32_t numStages = 0;
    std::int32_t channelCount = 1;
    std::int32_t activeSlot = 0;
    std::int32_t crossfadePos = 0;
    std::int32_t crossfadeLength = 1;
    std::int32_t crossfadeSamples = 1;

    std::array<Accumulators, 2> deferredAcc; // per slot
    Accumulators catchUpAcc;
    std::array<std::int32_t, 2> deferredTotal {};
    std::array<std::int32_t, 2> deferredDone {};
    std::array<std::int32_t, 2> deferredCarry {};
    std::int32_t catchUpDone = 0;
    std::int32_t catchUpCarry = 0;
    std::int32_t catchUpHistoryPos = 0;
    std::int32_t catchUpCountdown = 0;
    std::int32_t deferredStage = -1;
    bool catchUpActive = false;
    bool catchUpSpreadNew = false;
    bool deferredFresh = true;
};
} // namespace meridian::dsp
