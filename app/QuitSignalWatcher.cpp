#include "app/QuitSignalWatcher.h"

#include <csignal>

namespace meridian
{
namespace
{
volatile std::sig_atomic_t quitSignalled = 0;

extern "C" void noteQuitSignal (int) { quitSignalled = 1; }
} // namespace

QuitSignalWatcher::QuitSignalWatcher()
{
    struct sigaction action {};
    action.sa_handler = noteQuitSignal;
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
    startTimer (50);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    stopTimer();
    std::signal (SIGINT, SIG_DFL);
    std::signal (SIGTERM, SIG_DFL);
}

void QuitSignalWatcher::timerCallback()
{
    if (quitSignalled == 0)
        return;
    quitSignalled = 0;
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
} // namespace meridian
