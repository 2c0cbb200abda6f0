#pragma once

#include "face/console/ConsoleStage.h"
#include "face/console/Console.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/edition/Product.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own Linux message-loop step (declared in its native code, not in a header).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace meridian::bench
{
namespace console
{
using Clock = std::chrono::steady_clock;

inline double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

inline double medianMs (int rounds, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
    {
        const auto start = Clock::now();
        work();
        times.push_back (msSince (start));
    }
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

inline double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
           + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1e-6;
}

/** Process CPU time over wall time while the message loop runs for `seconds`, in % of a core. */
inline double idlePercent (double seconds)
{
    const double cpuStart = processCpuSeconds();
    const auto start = Clock::now();
    while (msSince (start) < seconds * 1000.0)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    return (processCpuSeconds() - cpuStart) / (msSince (start) / 1000.0) * 100.0;
}

/** One full paint of the editor into an opaque image the size of the window, software renderer. */
inline void paintWhole (juce::Component& editor, juce::Image& target)
{
    juce::Graphics g (target);
    editor.paintEntireComponent (g, false);
}
} // namespace console

/** The console as the processor opens it: construction, full paints cold and warm at the
    smallest-but-one and the largest window, and the open editor's idle cost against JUCE's
    generic editor (silence, tuner on, unshown). The warm paints of the whole console (every
    layer and control, as a window repaint draws them) print last, one line per size. */
inline void benchConsole()
{
    using namespace console;
    AmpProcessor processor { vesperProduct() };
    processor.prepareToPlay (48000.0, 128);
    if (auto* tuner = processor.parameterState().getParameter ("tuner_on"))
        tuner->setValueNotifyingHost (1.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const auto first = Clock::now();
    editor.reset (processor.createEditor()); // loads the cockpit art once for the process
    const double firstBuilding = msSince (first);
    const double building = medianMs (5, [&]
    {
        editor.reset();
        editor.reset (processor.createEditor());
    });
    auto* face = dynamic_cast<face::Console*> (editor.get());
    if (face == nullptr)
    {
        std::printf ("console: the processor made no console\n");
        return;
    }
    std::printf ("console construction, first:      %8.2f ms (art loaded)\n", firstBuilding);
    std::printf ("console construction:             %8.2f ms (goal < 150)\n", building);

    struct Warm
    {
        int width, height;
        double goal, ms;
    };
    std::vector<Warm> warms;
    for (auto [w, h, goal] : { std::tuple { 1024, 576, 4.0 }, std::tuple { 2048, 1153, 8.0 } })
    {
        face->setSize (w, h);
        juce::Image target (juce::Image::RGB, w, h, true, juce::SoftwareImageType());
        const double cold = medianMs (3, [&]
        {
            face->picture->dropCache();
            paintWhole (*face, target);
        });
        paintWhole (*face, target);
        const double warm = medianMs (20, [&] { paintWhole (*face, target); });
        std::printf ("console full paint %4dx%-4d cold: %8.2f ms\n", w, h, cold);
        std::printf ("console full paint %4dx%-4d warm: %8.2f ms (goal < %.0f)\n", w, h, warm, goal);
        warms.push_back ({ w, h, goal, warm });

        // A window dragged a pixel at a time: each step is a resize and a full paint.
        int step = 0;
        const double resize = medianMs (40, [&]
        {
            face->setSize (w - (++step % 2), h);
            paintWhole (*face, target);
        });
        std::printf ("console one-pixel resize %4dx%-4d: %6.2f ms (resize and full paint; goal < 50)\n", w, h, resize);

        // A channel picked by a click: the face's layout changes, then the next full paint.
        if (face->engine != nullptr && face->engine->channels.numChannels() > 1)
        {
            int channel = face->engine->channels.activeChannel();
            const double change = medianMs (8, [&]
            {
                channel = (channel + 1) % face->engine->channels.numChannels();
                face->engine->selectChannel (channel);
                face->refreshChannelFace();
                paintWhole (*face, target);
            });
            std::printf ("console channel change %4dx%-4d:   %6.2f ms (its face refreshed and a full paint)\n", w, h, change);
        }
    }
    face->setSize (face::ConsoleSize::startWidth, face::ConsoleSize::startHeight);

    editor.reset (new juce::GenericAudioProcessorEditor (processor));
    idlePercent (1.0);
    const double generic = idlePercent (10.0);
    editor.reset (processor.createEditor());
    idlePercent (1.0);
    const double withConsole = idlePercent (10.0);
    editor.reset();
    std::printf ("idle, generic editor open:        %8.2f %% of a core\n", generic);
    std::printf ("idle, console open:               %8.2f %% of a core (adds %.2f, goal < 1)\n", withConsole, withConsole - generic);
    for (const auto& warm : warms)
    {
        char size[32];
        std::snprintf (size, sizeof (size), "%dx%d:", warm.width, warm.height);
        std::printf ("console warm full paint %-10s %7.2f ms (whole console; goal < %.0f)\n", size, warm.ms, warm.goal);
    }
}
} // namespace meridian::bench
