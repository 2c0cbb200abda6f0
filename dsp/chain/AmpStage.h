#pragma once

#include "dsp/chain/LoadFigures.h"
#include "dsp/chain/SpectrumFeed.h"
#include "dsp/chain/StageFade.h"
#include "dsp/effects/plumbing/BypassWire.h"
#include "dsp/effects/plumbing/StageSpec.h"

#include <array>
#include <atomic>
#include <vector>

namespace quillmark::rigplayer
{
class RigPlayer;
}

namespace meridian::core
{
class CapturedBlock;
}

namespace meridian::dsp
{
class Equaliser;

/** The stage where the captures play: input and level gains around the rig player, the
    preamp equaliser's bands, the 15 ms switch fade against a dry copy delayed by the
    capture latency, a mute ramp, and the feeds of the signal monitor and spectrum
    displays. Without a rig (null) the captures pass the signal. Audio thread for process;
    prepare with audio stopped. */
class AmpStage
{
public:
    static constexpr int monitorRingSize = 2048;
    static constexpr int maxWireLength = 262144;

    void prepare (const StageSpec& spec, bool on);

    /** Runs the stage in place; returns true when the block came out silent (muted).
        `silent` tells that the block is known to be silence. */
    bool process (float* const* channels, int numChannels, int numSamples, bool on, bool silent,
                  Equaliser& equaliser, StageClock& clock) noexcept;

    /** The larger latency of the rig's two capture stages, 0 without a rig (any thread). */
    [[nodiscard]] int captureLatency() const noexcept;

    /** Message thread: the rig whose captures play here, or null. */
    void setRig (quillmark::rigplayer::RigPlayer* player) noexcept
    {
        block.store (nullptr, std::memory_order_release);
        rig.store (player, std::memory_order_release);
    }
    /** Message thread: the captured block whose player plays here (its per-slot level applied),
        or null. */
    void setBlock (core::CapturedBlock* captured) noexcept;
    [[nodiscard]] quillmark::rigplayer::RigPlayer* currentRig() const noexcept { return rig.load (std::memory_order_acquire); }

    /** The dry path beside the captures; grown by the processor's latency update. */
    BypassWire& bypassWire() noexcept { return wire; }

    std::atomic<float> inputGain { 1.0f };      // settings pass writes
    std::atomic<float> levelTrimDb { 0.0f };    // settings pass writes
    std::atomic<bool> muted { false };          // the processor raises and clears
    std::atomic<bool> levelCompensation { true }; // pack_level_comp, stored by the chain
    std::atomic<int> spectrumExponent { 11 };   // the editor sets

    std::atomic<float> ampLevelDb { -90.0f };
    std::atomic<float> levelGainShown { 1.0f };

    // Signal monitor: the capture input and the amp output, read under the sequence counter.
    // Samples and index are relaxed atomics (audio writes, message reads), so a torn read is defined.
    std::array<std::atomic<float>, monitorRingSize> monitorIn {}, monitorOut {};
    std::atomic<std::uint32_t> monitorSequence { 0 };
    std::atomic<int> monitorIndex { 0 };

    SpectrumFeed spectrumBefore, spectrumAfter;

    // Waveform overview of the last 3 s in 640 bins: input and level-matched output extremes.
    static constexpr int overviewBins = 640;
    std::array<std::atomic<float>, 4096> overviewInMin {}, overviewInMax {}, overviewOutMin {}, overviewOutMax {};
    std::atomic<std::uint32_t> overviewBinCount { 0 };
    std::atomic<int> overviewBinFill { 0 }; // samples already in the bin being filled
    [[nodiscard]] int overviewSamplesPerBin() const noexcept { return samplesPerBin; }
    [[nodiscard]] float overviewRatio() const noexcept { return levelRatio; }

private:
    void applyGains (float* const* channels, int width, int n, bool silent) noexcept;
    void feedMonitor (int n, const float* output) noexcept;
    void feedOverview (int n, const float* output) noexcept;

    std::atomic<quillmark::rigplayer::RigPlayer*> rig { nullptr };
    std::atomic<core::CapturedBlock*> block { nullptr }; // when set, plays `rig` through the block
    StageFade fade;
    BypassWire wire;
    std::array<std::vector<float>, 2> dry;
    std::vector<float> captureInput;
    int preparedBlock = 0;
    int preparedChannels = 0;

    float inputGainApplied = 1.0f;
    float levelCurrent = 1.0f, levelTarget = 1.0f, levelStep = 0.0f;
    int levelRemaining = 0, levelGlideLength = 960;
    float muteGain = 1.0f;

    int samplesPerBin = 225, binCount = 0, binIndex = 0;
    double inSquares = 0.0, outSquares = 0.0;
    float inLo = 0.0f, inHi = 0.0f, outLo = 0.0f, outHi = 0.0f;
    float smoothedIn = 0.0f, smoothedOut = 0.0f, levelRatio = 1.0f, overviewDecay = 0.0f;
};
} // namespace meridian::dsp
