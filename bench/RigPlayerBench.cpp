// Rig player speed: two captures in slots A and B at 48 kHz, 64-sample blocks, mono.
//   rig_player_bench [A.nam] [B.nam] [--seconds S]   (default: the standard WaveNet fixture, twice)
// Prints the real-time factor (processing time / audio time, one thread) while the blend sweeps
// between the slots (both run), then with slot B parked; the last line is the crossfading figure.

#include "capture/rig/RigPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using quillmark::nam::NamStage;
using quillmark::rigplayer::RigPlayer;

// The player and the models served to it are prepared with this one rate and block size;
// serveLoads depends on both matching what main passes to prepare.
constexpr double rate = 48000.0;
constexpr int block = 64;

std::shared_ptr<const std::vector<std::byte>> readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        throw std::runtime_error ("cannot read " + path);
    // The stream iterators work on char, so the file is read as char first and then copied as
    // bytes into the shared constant vector that prepareModel takes.
    const std::vector<char> text { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    const auto* begin = reinterpret_cast<const std::byte*> (text.data());
    return std::make_shared<const std::vector<std::byte>> (begin, begin + text.size());
}

/** Decaying plucked harmonics restarted every quarter second. */
std::vector<float> guitarLikeSignal (size_t numSamples)
{
    std::vector<float> out (numSamples);
    const double notes[] = { 82.4, 110.0, 146.8, 196.0, 246.9, 329.6 };
    // 12000 samples a pluck, so the 4 s signal that main asks for holds 16 plucks, cycling through
    // the six notes.
    const auto period = (size_t) (rate / 4.0);
    for (size_t i = 0; i < numSamples; ++i)
    {
        // Time restarts with each pluck, so its sines begin at zero and the decay at full level.
        const double t = (double) (i % period) / rate;
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin (2.0 * M_PI * notes[(i / period) % 6] * h * t) / h;
        // The harmonic weights 1 to 1/6 add up to 2.45, so the output stays within about 0.74. By
        // the end of a pluck the decay has reached 0.22.
        out[i] = (float) (0.3 * v * std::exp (-t * 6.0));
    }
    return out;
}

/** Answers the player's load requests on this thread until none is left. */
void serveLoads (RigPlayer& player)
{
    // Zero means no request. Otherwise the lowest bit is the slot and the rest is the model number
    // counted from 1: 5 is slot 1, model 2, stored at models[1]. One call answers at most one
    // request; run calls this after each untimed block, so both slots get filled.
    const auto request = player.loadRequest.load();
    if (request == 0)
        return;
    const int slot = (int) (request & 1);
    const auto id = request >> 1;
    // The player owns the stage from here on; the pointer is only borrowed to install the model.
    auto* stage = player.adoptStage (std::make_unique<NamStage>());
    if (! stage->install (NamStage::prepareModel (player.models[(size_t) (id - 1)].bytes, rate, block, 0.0f, 1,
                                                  NamStage::Warm::full)))
        throw std::runtime_error ("a capture does not load");
    player.installStage (slot, stage, id);
}

/** Runs seconds of signal; the blend sweeps 0 -> 1 -> 0 every half second when sweeping. */
double run (RigPlayer& player, const std::vector<float>& signal, double seconds, bool sweep, bool timed)
{
    std::vector<float> work ((size_t) block);
    const auto total = (size_t) (seconds * rate);
    double elapsed = 0.0;
    for (size_t pos = 0; pos + (size_t) block <= total; pos += (size_t) block)
    {
        if (sweep)
        {
            // The phase runs from 0 to 1 every half second and is folded into a triangle: 0.125 s
            // gives a blend of 0.5, 0.25 s gives 1, and 0.375 s gives 0.5 again. Without a sweep
            // the blend target stays as the caller left it.
            const double phase = std::fmod ((double) pos / rate, 0.5) / 0.5;
            player.blendTarget = (float) (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase);
        }
        // The modulo leaves one block of room at the end, so a copy never reads past the signal,
        // which must be longer than a block. Each block is copied because the player works in
        // place.
        std::copy_n (signal.begin() + (long) (pos % (signal.size() - (size_t) block)), block, work.begin());
        float* channel = work.data();
        const auto start = std::chrono::steady_clock::now();
        player.process (&channel, 1, block);
        elapsed += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        // Loads are served only in untimed runs, so both slots must be filled before a timed one
        // begins.
        if (! timed)
            serveLoads (player);
    }
    return elapsed / seconds;
}
} // namespace

int main (int argc, char** argv)
{
    try
    {
        std::vector<std::string> paths;
        double seconds = 10.0;
        for (int i = 1; i < argc; ++i)
        {
            const std::string a = argv[i];
            // Text that is not a number reads as 0 and is raised to 0.5. A final --seconds with no
            // value after it is taken as a path.
            if (a == "--seconds" && i + 1 < argc)
                seconds = std::max (0.5, std::atof (argv[++i]));
            else
                paths.push_back (a);
        }
        if (paths.empty())
            paths.push_back (std::string (VESPER_SHARED_DIR) + "/fixtures/capture/wavenet_a1_standard.nam");
        // A missing first capture counts as a skip, with exit code 0. A missing second one makes
        // readFile throw and ends in exit code 1.
        if (! std::ifstream (paths.front()))
        {
            std::printf ("capture %s absent: skipped\n", paths.front().c_str());
            return 0;
        }
        if (paths.size() < 2)
            paths.push_back (paths.front());

        RigPlayer player;
        player.models = { { "a", readFile (paths[0]) }, { "b", readFile (paths[1]) } };
        player.modelRates.assign (2, std::numeric_limits<double>::quiet_NaN());
        player.captureModel = { 0, 1 };
        player.selectedCapture[0] = 0;
        player.selectedCapture[1] = 1;
        player.rigLoaded = true;
        player.prepare (rate, block, 1);
        // Model numbers count from 1 here, while captureModel above holds indices from 0. The
        // requests are then answered during the untimed run below.
        player.requestedModel[0] = 1;
        player.requestedModel[1] = 2;

        const auto signal = guitarLikeSignal ((size_t) (rate * 4.0));
        (void) run (player, signal, 1.0, false, false);
        // Checked before measuring, so that an empty slot cannot pass for a fast one.
        if (player.slots().model[0] != 1 || player.slots().model[1] != 2)
            throw std::runtime_error ("the slots did not fill");
        std::printf ("captures %s | %s, %.0f Hz, block %d, %.1f s per figure\n", paths[0].c_str(), paths[1].c_str(), rate,
                     block, seconds);

        // With the blend held at slot A, 2.5 s of untimed audio gives slot B time to park. The
        // line printed after the measurement tells whether it did.
        player.blendTarget = 0.0f;
        (void) run (player, signal, 2.5, false, false);
        const double parked = run (player, signal, seconds, false, true);
        std::printf ("slot B parked: %s\n", player.slots().parked[1] ? "yes" : "no");
        std::printf ("real-time factor, one slot parked: %.4f\n", parked);

        const double both = run (player, signal, seconds, true, true);
        std::printf ("real-time factor, both slots crossfading: %.4f\n", both);
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "rig_player_bench: %s\n", e.what());
        return 1;
    }
}
