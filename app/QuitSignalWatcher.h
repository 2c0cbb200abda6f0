#pragma once

#include <juce_events/juce_events.h>

namespace meridian
{
/** Turns SIGINT and SIGTERM into the application's quit request, on the message thread.
    The handler only writes a byte to a pipe, whose other end the message loop watches, so
    nothing polls while no signal comes. */
class QuitSignalWatcher
{
public:
    QuitSignalWatcher();
    ~QuitSignalWatcher();

private:
    void quitRequested();

    int ends[2] { -1, -1 }; // read, write
};
} // namespace meridian
