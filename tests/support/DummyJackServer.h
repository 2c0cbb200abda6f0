#pragma once

#include "tests/support/EnvironmentScope.h"

#include <juce_core/juce_core.h>
#include <jack/jack.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

extern char** environ;

namespace vesper::test
{
/** A JACK server with the dummy backend (real-time paced, no sound card), private to one test. */
class DummyJackServer
{
public:
    static constexpr int period = 256;

    /** `captures` is the number of capture ports the server offers as "system". */
    explicit DummyJackServer (int captures = 2)
        : name ("vesper-test-" + juce::String (::getpid()))
    {
        // The clients of the test find this server; the variables come back when it goes.
        environment.set ("JACK_DEFAULT_SERVER", name);
        environment.set ("JACK_NO_AUDIO_RESERVATION", juce::String ("1"));
        const juce::String periodText (period), capturesText (captures);
        const char* argv[] { "jackd", "-n", name.toRawUTF8(), "-d", "dummy", "-r", "48000", "-p",
                             periodText.toRawUTF8(), "-C", capturesText.toRawUTF8(), "-P", "2", nullptr };
        started = ::posix_spawnp (&pid, "jackd", nullptr, nullptr, const_cast<char**> (argv), environ) == 0;
    }

    // A server stopped by SIGTERM takes its entry out of JACK's shared registry; one that is
    // killed leaves it behind, and the registry only has room for a few.
    ~DummyJackServer()
    {
        if (started)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

    /** Connects a client, waiting up to 20 s for the server to come up (a loaded machine is slow). */
    jack_client_t* connect (const char* clientName)
    {
        for (int attempt = 0; started && attempt < 400; ++attempt)
        {
            jack_status_t status {};
            if (auto* client = jack_client_open (clientName, JackNoStartServer, &status))
                return client;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return nullptr;
    }

    juce::String name;
    pid_t pid = 0;
    bool started = false;

private:
    EnvironmentScope environment;
};

} // namespace vesper::test
