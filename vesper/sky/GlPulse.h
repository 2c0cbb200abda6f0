#pragma once

#include "face/widgets/OneShotTimer.h"
#include "vesper/sky/GlSky.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace meridian::vesper
{
/** Drives a GL sky's frames and notices when it fails. On each vertical blank of the host's
    display (or, when the display gives none, from a timer at the same interval) it asks the
    context for a frame at most every 0.0126666 s and polls the sky's `failed` flag; the flag
    is also read 800 ms after a sky is watched. A failure, however late, calls `onFailed` once
    and leaves `isGlAvailable` false for the pulse's life. Message thread. */
class GlPulse : private juce::Timer
{
public:
    GlPulse (juce::Component& host, juce::OpenGLContext& context);
    ~GlPulse() override;

    /** The sky to drive (null for none); restarts the 800 ms check. */
    void watch (GlSky* sky);
    /** False once a watched sky failed. */
    bool isGlAvailable() const noexcept { return glAvailable; }

    /** One pulse at a time in seconds (the vertical blank's and the timer's). */
    void pulseAt (double nowSeconds);

    /** Called once, on the message thread, when the watched sky fails; the owner drops the sky. */
    std::function<void()> onFailed;

    static constexpr double shortestPulse = 0.76 / 60.0;

private:
    void timerCallback() override;
    void check();

    juce::OpenGLContext& context;
    GlSky* sky = nullptr;
    bool glAvailable = true;
    double lastPulse = 0.0, lastBlank = -1.0;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    face::OneShotTimer earlyCheck; // the check 800 ms after a sky is watched
    juce::VBlankAttachment blank;
};
} // namespace meridian::vesper
