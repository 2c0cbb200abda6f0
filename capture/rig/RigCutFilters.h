#pragma once

#include "capture/rig/Cascade.h"

#include <atomic>

namespace quillmark::rigplayer
{
/** The rig's Butterworth high-pass and low-pass, each off (placement 0), before the captures (1)
    or at the end of the rig (2). The message thread writes the settings and then bumps the
    generation (release); the audio thread redesigns when it sees a new one (acquire). */
class RigCutFilters
{
public:
    struct Setting
    {
        std::atomic<double> hz { 0.0 };
        std::atomic<int> order { 0 };
        std::atomic<int> placement { 0 };
    };

    Setting highPass, lowPass;
    std::atomic<int> filterGeneration { 0 };

    /** Message thread: one filter's settings, then a new generation. */
    void set (bool high, double hz, int order, int placement) noexcept;

    /** Prepare step (audio stopped): clears both cascades and forces a redesign. */
    void prepare() noexcept;

    /** Audio thread, once per chunk before the first run. */
    void redesignIfNeeded (double rate) noexcept;
    /** Audio thread: the filters placed at `placement` over min(channelCount, 2) channels. */
    void run (int placement, float* const* channels, int channelCount, int len) noexcept;

    [[nodiscard]] int activePlacement (bool high) const noexcept { return high ? highPassActive : lowPassActive; }
    [[nodiscard]] const Cascade& cascade (bool high) const noexcept { return high ? highCascade : lowCascade; }

private:
    void redesign (Setting& setting, Cascade& cascade, int& active, bool high, double rate) noexcept;

    int filterGenerationSeen = 0;
    bool filterRedesign = true;
    Cascade highCascade, lowCascade;
    int highPassActive = 0, lowPassActive = 0;
};
} // namespace quillmark::rigplayer
