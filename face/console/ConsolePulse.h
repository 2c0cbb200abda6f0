#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace meridian::face
{
/** A repeating timer that calls its slot on every tick while the slot is set. Message thread. */
class ConsolePulse : public juce::Timer
{
public:
    std::function<void()> onTick;

    void timerCallback() override
    {
        if (onTick)
            onTick();
    }
};
} // namespace meridian::face
