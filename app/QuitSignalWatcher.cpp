/*
 * Hands quit signals to the message loop through a non-blocking pipe: the handler writes one byte,
 * and the loop's callback drains the pipe and asks the application to quit.
 */
#include "app/QuitSignalWatcher.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace meridian
{
namespace
{
volatile std::sig_atomic_t signalPipe = -1;

extern "C" void noteQuitSignal (int)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    if (signalPipe >= 0)
        (void) ::write (signalPipe, &byte, 1);
    errno = saved;
}
} // namespace

QuitSignalWatcher::QuitSignalWatcher()
{
    // Without the pipe the signals keep their default: they end the program at once.
    if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) != 0)
    {
        ends[0] = ends[1] = -1;
        return;
    }
    juce::LinuxEventLoop::registerFdCallback (ends[0], [this] (int) { quitRequested(); });
    // Set before the handlers go in, so the first signal already finds the pipe.
    signalPipe = ends[1];
    struct sigaction action {};
    action.sa_handler = noteQuitSignal;
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    if (ends[0] < 0)
        return;
    // The defaults come back before the pipe closes, so a later signal cannot reach a closed or
    // reused descriptor.
    std::signal (SIGINT, SIG_DFL);
    std::signal (SIGTERM, SIG_DFL);
    signalPipe = -1;
    juce::LinuxEventLoop::unregisterFdCallback (ends[0]);
    ::close (ends[0]);
    ::close (ends[1]);
}

void QuitSignalWatcher::quitRequested()
{
    char bytes[16];
    // Reads until the pipe is empty, so several waiting signals make one quit request.
    while (::read (ends[0], bytes, sizeof (bytes)) > 0)
    {
    }
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
} // namespace meridian
