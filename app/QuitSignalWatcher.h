#pragma once

#include <juce_events/juce_events.h>

namespace meridian
{
/** Turns SIGINT and SIGTERM into the application's quit request, on the message thread.
    The handler only raises a flag; a 50 ms timer acts on it. */
class QuitSignalWatcher : private juce::Timer
{
public:
    QuitSignalWatcher();
    ~QuitSignalWatcher() override;

private:
    void timerCallback() override;
};
} // namespace meridian
