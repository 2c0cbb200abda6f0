// What the console's history and preset actions cost on the message thread: undo and redo of a
// full processor state (every channel visited, so the state holds all its snapshots), a register
// switch, and a preset save and load, on a processor at rest in a fresh HOME. Each case runs
// N times after a warm-up; prints the median and worst call in ms, wall clock and the thread's CPU
// (a save waits for the disk to keep the file). Goal: every call under 10 ms.
//   gui_history_bench [RUNS]
// The last line is the slowest case's worst call.
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/channels/Presets.h"
#include "resources/ParameterIds.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace
{
struct Figures
{
    std::string name;
    double medianMs = 0.0;
    double worstMs = 0.0;
    double medianCpuMs = 0.0;
};

double threadCpuMs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return 1e3 * static_cast<double> (now.tv_sec) + 1e-6 * static_cast<double> (now.tv_nsec);
}

Figures measure (const std::string& name, int runs, const std::function<void (int)>& call)
{
    for (int i = 0; i < 4; ++i)
        call (i);
    std::vector<double> ms, cpu;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        call (i);
        cpu.push_back (threadCpuMs() - cpuStart);
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    std::sort (ms.begin(), ms.end());
    std::sort (cpu.begin(), cpu.end());
    Figures f { name, ms[ms.size() / 2], ms.back(), cpu[cpu.size() / 2] };
    std::printf ("%-22s median %7.3f ms   worst %7.3f ms   (CPU median %7.3f ms, worst %7.3f ms)\n", name.c_str(), f.medianMs,
                 f.worstMs, f.medianCpuMs, cpu.back());
    return f;
}

void settle (meridian::AmpProcessor& p, int ticks = 13)
{
    for (int i = 0; i < ticks; ++i)
    {
        p.getEngine()->poll();
        p.getHistory().tick();
    }
}

void set (meridian::AmpProcessor& p, const char* id, float plain)
{
    auto* parameter = p.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("gui_history_bench", "");
    (void) home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI juce;
    const int runs = argc > 1 ? std::max (5, std::atoi (argv[1])) : 200;

    std::vector<Figures> all;
    {
        meridian::AmpProcessor p (meridian::vesperProduct());
        auto& engine = dynamic_cast<meridian::channels::Engine&> (*p.getEngine());
        meridian::channels::Presets presets (p, engine.channels);
        auto& history = p.getHistory();
        for (int c = engine.channels.numChannels(); --c >= 0;)
        {
            engine.selectChannel (c);
            set (p, meridian::ids::delayMix, 10.0f + static_cast<float> (c));
            settle (p);
        }
        const auto bytes = p.parameterState().copyState().toXmlString().getNumBytesAsUTF8();
        std::printf ("gui_history_bench: %d runs per case, %d channels, state %.1f KiB as XML, %s build\n", runs,
                     engine.channels.numChannels(), static_cast<double> (bytes) / 1024.0,
#if defined(NDEBUG)
                     "release"
#else
                     "debug"
#endif
        );
        for (int i = 0; i < 2; ++i)
        {
            set (p, meridian::ids::reverbMix, 20.0f + static_cast<float> (i));
            settle (p);
        }

        all.push_back (measure ("undo (full state)", runs, [&] (int i) { i % 2 == 0 ? history.undo() : history.redo(); }));
        all.push_back (measure ("redo (full state)", runs, [&] (int i) { i % 2 == 0 ? history.redo() : history.undo(); }));
        all.push_back (measure ("register switch", runs, [&] (int i) { history.selectSnap (i % 2 == 0 ? 1 : 0); }));
        all.push_back (measure ("preset save", runs, [&] (int i)
        {
            set (p, meridian::ids::delayMix, static_cast<float> (i % 50));
            (void) presets.save ("Bench");
        }));
        const auto file = presets.files().fileFor ("Bench");
        std::printf ("%-22s %lld bytes\n", "preset file", static_cast<long long> (file.getSize()));
        all.push_back (measure ("preset load", runs, [&] (int) { (void) presets.load (file); }));
    }
    (void) home.deleteRecursively();

    const auto slowest = *std::max_element (all.begin(), all.end(), [] (const Figures& a, const Figures& b) { return a.worstMs < b.worstMs; });
    std::printf ("slowest: %s, worst %.3f ms (goal under 10 ms)\n", slowest.name.c_str(), slowest.worstMs);
    return 0;
}
