// jack_riff_check --play WAV | --listen | --silence [--wait SECONDS]
// A JACK client beside the running application (server from JACK_DEFAULT_SERVER): waits for
// "Vesper Amp:in_1" and "out_1", then either plays WAV into the input and passes when the output
// is loud and shaped (not the dry input), or sends silence and passes when the output is loud
// (--listen: the demo loop playing) or once it has fallen quiet (--silence: tails ended).
// Prints its figures; exit 0 on a pass, 1 on a fail, 2 on a bad call.
#include "tests/support/JackRiffPlayer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace
{
using namespace vesper::test;
using Clock = std::chrono::steady_clock;

constexpr std::size_t window = 24000;

int usage()
{
    std::fprintf (stderr, "usage: jack_riff_check --play WAV | --listen | --silence [--wait SECONDS]\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    std::string wav;
    bool listen = false, silence = false;
    int waitSeconds = 60;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--play") == 0 && i + 1 < argc)
            wav = argv[++i];
        else if (std::strcmp (argv[i], "--listen") == 0)
            listen = true;
        else if (std::strcmp (argv[i], "--silence") == 0)
            listen = silence = true;
        else if (std::strcmp (argv[i], "--wait") == 0 && i + 1 < argc)
            waitSeconds = std::atoi (argv[++i]);
        else
            return usage();
    }
    if (listen == ! wav.empty())
        return usage();

    JackRiffPlayer player (listen ? std::vector<float> {} : readMono (juce::File (wav)));
    if (! listen && player.source.empty())
    {
        std::fprintf (stderr, "jack_riff_check: cannot read %s\n", wav.c_str());
        return 1;
    }
    jack_status_t status {};
    auto* client = jack_client_open ("riff-check", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "jack_riff_check: no JACK server\n");
        return 1;
    }
    player.output = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    player.input = jack_port_register (client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (client, JackRiffPlayer::process, &player);
    if (player.output == nullptr || player.input == nullptr || jack_activate (client) != 0)
    {
        std::fprintf (stderr, "jack_riff_check: cannot start the client\n");
        return 1;
    }

    const auto started = Clock::now();
    bool opened = false;
    while (! opened && Clock::now() - started < std::chrono::seconds (waitSeconds))
    {
        opened = jack_port_by_name (client, "Vesper Amp:in_1") != nullptr && jack_port_by_name (client, "Vesper Amp:out_1") != nullptr;
        if (! opened)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    if (! opened)
    {
        std::fprintf (stderr, "jack_riff_check: the application's ports never appeared\n");
        jack_client_close (client);
        return 1;
    }
    (void) jack_connect (client, jack_port_name (player.output), "Vesper Amp:in_1");
    (void) jack_connect (client, "Vesper Amp:out_1", jack_port_name (player.input));
    player.playing.store (true);

    // Generous: a loaded machine may take a while to prepare the first response.
    bool passed = false;
    double outDb = -200.0, inDb = -200.0, unexplained = 0.0;
    const auto playing = Clock::now();
    while (! passed && Clock::now() - playing < std::chrono::seconds (60))
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (250));
        const std::size_t frames = player.frames.load();
        if (frames < window + 4096)
            continue;
        const std::size_t from = frames - window, to = frames;
        outDb = rmsDb (player.received, from, to);
        inDb = rmsDb (player.sent, from, to);
        unexplained = listen ? 1.0 : unexplainedShare (player.sent, player.received, from, to);
        passed = silence ? outDb < -60.0 : outDb > (listen ? -50.0 : -40.0) && unexplained > 0.2;
    }
    player.playing.store (false);
    jack_client_close (client);
    if (silence)
        std::printf ("jack_riff_check: %.1f dBFS out, %s\n", outDb, passed ? "quiet" : "never quiet");
    else if (listen)
        std::printf ("jack_riff_check: %.1f dBFS out with silence in\n", outDb);
    else
        std::printf ("jack_riff_check: %.1f dBFS out for %.1f dBFS in, %.0f %% not explained by the dry input\n", outDb, inDb,
                     100.0 * unexplained);
    return passed ? 0 : 1;
}
