#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace meridian::face
{
/** A one-shot timer: started with a delay it runs its slot once; starting it again before it
    fires moves the moment. Message thread. */
class ConsoleAfter : public juce::Timer
{
public:
    std::function<void()> onExpiry;

    void timerCallback() override
    {
        stopTimer();
        if (onExpiry)
            onExpiry();
    }
};
} // namespace meridian::face
