#pragma once

#include "capture/rig/SlotDelay.h"
#include "dsp/effects/filters/SvfSection.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace quillmark::rigplayer
{
struct DelayTable;

/** Mixes the clean instrument signal into the capture output, matched to each slot's model in
    time (clean-match lag plus the slot's alignment delay), phase (two first-order all-passes) and
    polarity, over the full band or below a fourth-order Linkwitz-Riley crossover.

    amount and crossoverHz are written by the message thread (relaxed: read once per chunk);
    everything else belongs to the audio thread, or to the prepare step while audio is stopped. */
class CleanBlend
{
public:
    std::atomic<float> crossoverHz { 150.0f }; ///< >= 20000: full band
    std::atomic<float> amount { 0.0f };        ///< share of the matched clean signal, 0..1

    struct RawDelay
    {
        int current = 0, previous = 0, progress = 0, target = 0;
    };

    // Prepare step (message thread, audio stopped).
    void size (int maxBlock, int channels, double rate);
    void prepare() noexcept;
    void reset() noexcept;

    // Audio thread, per chunk, in process order.
    void enableIfNeeded() noexcept;
    void writeInput (const float* const* dry, int len) noexcept;
    /** After the slots ran: raw delays, signs and all-pass coefficients of both slots. */
    void updateTargets (const std::uint64_t slotModel[2], const DelayTable* table, double oldMix, double newMix,
                        double oldFade, double newFade, int len) noexcept;
    /** Matched clean copies of both slots, mixed like the model outputs into the clean buffers. */
    void makeCopies (int hostChannels, const bool ran[2], float m0, float m1, float f0, float f1, int len) noexcept;
    /** The rig's dry/wet blend applied to the clean buffers. */
    void blendDry (const float* const* dry, float d0, float d1, float w0, float w1, int len) noexcept;
    /** Blends the clean buffers into the model output (in place on `model`). */
    void crossover (float* const* model, int channelCount, int len) noexcept;
    /** End of chunk: flushes tiny all-pass states and clears reinit. */
    void finishChunk() noexcept;

    // Slot and channel events of the player (audio thread).
    void clearSlot (int s) noexcept;    ///< ring and all-pass state of a slot
    void clearChannel (int c) noexcept; ///< per-slot rings and filter states of a channel

    [[nodiscard]] bool isEnabled() const noexcept { return enabled; }
    [[nodiscard]] float engagedShare() const noexcept { return engaged; }
    [[nodiscard]] float slotSign (int s) const noexcept { return sign[s & 1]; }
    [[nodiscard]] float slotAllpass (int s, int k) const noexcept { return allpassCoef[s & 1][k & 1]; }
    [[nodiscard]] const RawDelay& rawDelayOf (int s) const noexcept { return rawDelay[s & 1]; }
    [[nodiscard]] int maxRawDelaySamples() const noexcept { return maxRawDelay; }
    [[nodiscard]] float designedCrossover() const noexcept { return designedHz; }

    SlotDelay cleanDelay[2]; ///< per slot: the alignment delay of that slot's clean copy

private:
    void designFilters (double hz) noexcept;
    void copyOfSlot (int s, int c, float* out, int len) noexcept;

    bool reinit = false;
    bool jump[2] {};
    int maxRawDelay = 2048;
    double rate = 48000.0;
    int channels = 1;
    bool enabled = false;
    float engaged = 0.0f, cleanShare = 0.0f, modelShare = 1.0f;
    float sign[2] { 1.0f, 1.0f }, signOld[2] { 1.0f, 1.0f };
    float allpassCoef[2][2] { { 1.0f, 1.0f }, { 1.0f, 1.0f } }, allpassOld[2][2] { { 1.0f, 1.0f }, { 1.0f, 1.0f } };
    float allpassState[2][2][2][2] {}; ///< slot, channel, section, {last input, last output}
    float smoothedHz = 150.0f, designedHz = 150.0f;
    RawDelay rawDelay[2];
    int rawFadeLength = 480;
    std::int64_t lastModel[2] { -1, -1 };
    meridian::dsp::SvfSection filters[4]; ///< 0, 1 low-pass; 2, 3 high-pass
    bool fullBand = false;
    int controlPosition = 0;
    std::vector<float> inputRing[2];
    std::uint64_t ringMask = 0, ringWrite = 0;
    std::vector<float> cleanBuffer[2];
    std::vector<float> slotBCopy, delayScratch;
};
} // namespace quillmark::rigplayer
