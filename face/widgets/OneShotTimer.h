#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace meridian::face
{
/** A one-shot delay owned by the component it serves: it runs its slot once after the delay it
    was started with, and nothing once its owner (and so it) is gone. Message thread. */
class OneShotTimer : public juce::Timer
{
public:
    std::function<void()> onExpiry;

    void start (int delayMs, std::function<void()> task)
    {
        onExpiry = std::move (task);
        startTimer (delayMs);
    }

    void timerCallback() override
    {
        stopTimer();
        if (onExpiry)
            onExpiry();
    }
};
} // namespace meridian::face
