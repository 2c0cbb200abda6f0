/*
 * Runs the built application as a separate process between a private X server and a dummy JACK
 * server, and judges it by its sound alone. The test's own JACK client plays a recorded riff into
 * the application's input port and records what its output port returns. Once the ports appear,
 * the latest stretch of sent and received audio is compared until the result is loud enough and
 * different enough from the input, or time runs out. The application is then told to quit, and the
 * checks follow after that clean-up.
 */
#if VESPER_HAVE_JACK && defined(VESPER_APP_BINARY)

#include "tests/support/DummyJackServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/JackRiffPlayer.h"
#include "tools/factory/FactoryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <fcntl.h>

#include <atomic>
#include <cstdio>
#include <cmath>
#include <vector>

// The real application, started as a new user starts it: a fresh home, the generated Factory
// folder, nothing set or cleared by hand. A guitar played into its input must come out shaped
// by an amp and a cabinet; the test prints how long after the device opened that took.

namespace
{
using vesper::test::DummyJackServer;
using vesper::test::JackRiffPlayer;
using vesper::test::readMono;
using vesper::test::rmsDb;
using vesper::test::unexplainedShare;

/** An X server of its own, on the first free display (the window tests' helper script). */
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        int fds[2];
        if (::pipe (fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // The child's descriptor 3 is the pipe's write end, through which the display number comes
        // back; its ordinary output goes to /dev/null.
        posix_spawn_file_actions_adddup2 (&actions, fds[1], 3);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] { "bash", VESPER_SOURCE_DIR "/tests/support/private_display.sh", "1600x1000x24", nullptr };
        started = ::posix_spawnp (&pid, "bash", &actions, nullptr, const_cast<char**> (argv), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        ::close (fds[1]);
        // The parent's write end is closed by now, so once the child's copies are gone too the
        // read returns 0 instead of waiting for ever. Reading one byte less than the zeroed buffer
        // holds keeps the text terminated; "99" and a line break become ":99".
        char text[16] {};
        const auto got = started ? ::read (fds[0], text, sizeof (text) - 1) : 0;
        ::close (fds[0]);
        if (got > 0)
            name = ":" + juce::String (text).trim();
    }

    ~PrivateDisplay()
    {
        if (started)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

    juce::String name; // empty when no server came up
    pid_t pid = 0;
    bool started = false;
};

} // namespace

TEST (FreshUserJack, AGuitarOnTheInputComesOutThroughAnAmpAndACabinet)
{
    VESPER_REQUIRE_FIXTURE (riff, "real/di/riff-clean-chords.wav");
    if (! juce::File ("/usr/bin/jackd").existsAsFile() || ! juce::File ("/usr/bin/Xvfb").existsAsFile())
        GTEST_SKIP() << "jackd or Xvfb is not installed";

    vesper::test::TemporaryFolder home;
    const auto factory = home.get().getChildFile ("Factory");
    juce::String error;
    ASSERT_TRUE (vesper::factory::FactoryFolder::write (factory, error)) << error;

    DummyJackServer server;
    auto* client = server.connect ("player");
    if (client == nullptr)
        GTEST_SKIP() << "the dummy JACK server did not start";
    JackRiffPlayer player (readMono (riff));
    ASSERT_FALSE (player.source.empty());
    player.output = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    player.input = jack_port_register (client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (client, JackRiffPlayer::process, &player);
    // Ports and callback are set up before this, as JACK takes a process callback only while the
    // client is inactive.
    ASSERT_EQ (jack_activate (client), 0);

    PrivateDisplay display;
    if (display.name.isEmpty())
        GTEST_SKIP() << "Xvfb did not start";

    // Exactly what a new user has: a home of their own, a display, the server, the Factory folder
    // the run command points the application at.
    const juce::String homeVariable = "HOME=" + home.get().getFullPathName();
    // These strings own the bytes that `environment` points into, so they must live until the
    // spawn.
    const juce::String displayVariable = "DISPLAY=" + display.name;
    const juce::String serverVariable = "JACK_DEFAULT_SERVER=" + server.name;
    const juce::String factoryVariable = "VESPER_FACTORY_DIR=" + factory.getFullPathName();
    // This list replaces the test's own environment, so an XDG_CONFIG_HOME set by whoever runs the
    // test cannot reach the application.
    const char* environment[] { homeVariable.toRawUTF8(), displayVariable.toRawUTF8(), serverVariable.toRawUTF8(),
                                factoryVariable.toRawUTF8(), "JACK_NO_AUDIO_RESERVATION=1", "PATH=/usr/bin:/bin", nullptr };
    const char* argv[] { VESPER_APP_BINARY, nullptr };
    pid_t app = 0;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ (::posix_spawn (&app, VESPER_APP_BINARY, nullptr, nullptr, const_cast<char**> (argv),
                              const_cast<char**> (environment)), 0);

    // Its ports appear once its device is open.
    jack_port_t* ampIn = nullptr;
    jack_port_t* ampOut = nullptr;
    while ((ampIn == nullptr || ampOut == nullptr) && std::chrono::steady_clock::now() - started < std::chrono::seconds (20))
    {
        ampIn = jack_port_by_name (client, "Vesper Amp:in_1");
        ampOut = jack_port_by_name (client, "Vesper Amp:out_1");
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    const bool opened = ampIn != nullptr && ampOut != nullptr;
    const auto portsOpened = std::chrono::steady_clock::now();
    bool shaped = false;
    // These starting values fail the checks below if no full window is ever measured.
    double outDb = -200.0, inDb = -200.0, unexplained = 0.0;
    if (opened)
    {
        EXPECT_EQ (jack_connect (client, jack_port_name (player.output), "Vesper Amp:in_1"), 0);
        EXPECT_EQ (jack_connect (client, "Vesper Amp:out_1", jack_port_name (player.input)), 0);
        player.playing.store (true);
        // Bounded generously: a loaded machine may take a while to prepare the first response.
        while (! shaped && std::chrono::steady_clock::now() - portsOpened < std::chrono::seconds (30))
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (250));
            const std::size_t frames = player.frames.load();
            // A window is the latest 24000 frames and begins at frame 4096 or later: the earliest
            // one possible runs from 4096 to 28096.
            if (frames < 24000 + 4096)
                continue;
            const std::size_t from = frames - 24000, to = frames;
            outDb = rmsDb (player.received, from, to);
            inDb = rmsDb (player.sent, from, to);
            unexplained = unexplainedShare (player.sent, player.received, from, to);
            // Both conditions are needed: a dry copy of the riff could pass on loudness alone, and
            // the level limit keeps near-silence from counting as shaped sound.
            shaped = outDb > -40.0 && unexplained > 0.2;
        }
        player.playing.store (false);
    }
    // Taken before the application is told to quit, so shutting down does not count; the 250 ms
    // polling limits how fine the figure is.
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - portsOpened).count();
    ::kill (app, SIGTERM);
    // The application is reaped and the client closed before `opened` is asserted, since a failed
    // ASSERT returns at once and would leave both behind.
    int status = 0;
    ::waitpid (app, &status, 0);
    jack_client_close (client);
    ASSERT_TRUE (opened) << "the application's audio ports never appeared";
    // A process that SIGTERM ends by default counts as killed, not exited, so this also demands
    // that the application handles the signal and quits with 0.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "exit status " << status;
    EXPECT_GT (outDb, -40.0) << "silent: the input was at " << inDb << " dBFS";
    EXPECT_GT (unexplained, 0.2) << "the output is the dry input";
    std::printf ("shaped output %.1f s after the device opened: %.1f dBFS out for %.1f dBFS in, %.0f %% not explained by the dry input\n",
                 seconds, outDb, inDb, 100.0 * unexplained);
}

#endif
