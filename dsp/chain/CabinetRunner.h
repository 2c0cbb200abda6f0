#pragma once

#include "dsp/chain/SpectrumFeed.h"
#include "dsp/chain/StageFade.h"
#include "dsp/effects/plumbing/StageSpec.h"

#include <array>
#include <atomic>
#include <vector>

namespace meridian
{
struct CabIrSlot;
}

namespace meridian::dsp
{
/** The cabinet stage around the slot's convolver: the 15 ms switch fade against its input,
    a flush of the convolver over silence while off (so switching on again starts clean),
    silence for a countdown after a non-finite output, a ramp to silence while the cabinet
    response is missing, the level meter and a display feed. Audio thread for process. */
class CabinetRunner
{
public:
    void prepare (const StageSpec& spec, bool on);

    /** In place through the slot's convolver; returns true when the block came out silent.
        A bass cabinet mixes its input back in: `cabMixPercent` of wet (negative: no mix). */
    bool process (float* const* channels, int numChannels, int numSamples, CabIrSlot& slot, bool on, bool missing,
                  float cabMixPercent = -1.0f) noexcept;

    std::atomic<float> cabLevelDb { -90.0f };
    SpectrumFeed display;

    [[nodiscard]] bool isIdle() const noexcept { return idle; }
    [[nodiscard]] int flushRemaining() const noexcept { return samplesToFlush; }
    [[nodiscard]] int muteCountdown() const noexcept { return countdown; }

private:
    void runConvolver (CabIrSlot& slot, float* const* channels, int width, int n) noexcept;
    void flushConvolver (CabIrSlot& slot, int n) noexcept;
    void mixDry (float* const* channels, int numChannels, int n, float target) noexcept;

    StageFade fade;
    std::array<std::vector<float>, 2> dry;
    std::vector<float> spare, flushLeft, flushRight;
    int preparedBlock = 0;
    int preparedChannels = 0;
    double rate = 48000.0;
    bool idle = true;
    int samplesToFlush = 0;
    int countdown = 0;
    float muteGain = 1.0f;
    // Bass mix: the share of the cabinet's input in its output, gliding over 20 ms.
    std::array<std::vector<float>, 2> mixInput;
    float dryAmount = 0.0f, dryGlide = 0.05f;
};
} // namespace meridian::dsp
