// Idle cost: a processor at rest (48 kHz, 64-sample blocks, silent input) with its 30 Hz timer
// on the message thread, headless, for N seconds per case: without and with a capture in the
// Devices folder, without and with the generic editor (created, not on screen). Prints the
// message thread's CPU per second (% of a core; median and range of one-second windows) and per
// nominal tick, and the audio thread's CPU per block, paced in real time as a sound card calls
// it and back to back as processor_bench calls it. Runs in a fresh HOME so no user folder is read.
//   idle_bench [SECONDS] [CAPTURE.nam]
// The last line is the message thread's cost at rest without a capture, % of a core.
#include "processor/AmpProcessor.h"
#include "resources/UserFolders.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); // the framework's own, not in its headers
}

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 64;
constexpr double ticksPerSecond = 30.0;

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1e-9 * static_cast<double> (now.tv_nsec);
}

/** Runs the message queue for this long on the calling thread, sleeping between messages as
    the app's loop does (the 30 Hz timer wakes it). */
void pumpFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        (void) juce::dispatchNextMessageOnSystemQueue (false);
}

/** Plays silent blocks at the real-time pace, as a sound card would, and keeps its own CPU. */
class SilentAudioThread
{
public:
    explicit SilentAudioThread (meridian::AmpProcessor& p) : processor (p), thread ([this] { run(); }) {}
    ~SilentAudioThread() { stop(); }

    void stop()
    {
        running.store (false);
        if (thread.joinable())
            thread.join();
    }

    double cpuSeconds() const { return cpu.load(); }
    long blocks() const { return blockCount.load(); }

private:
    void run()
    {
        // No denormal flags of its own: a host thread may not set them either.
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration<double> (block / rate);
        auto next = std::chrono::steady_clock::now();
        const double start = threadCpuSeconds();
        while (running.load())
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            blockCount.fetch_add (1);
            cpu.store (threadCpuSeconds() - start);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    meridian::AmpProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<double> cpu { 0.0 };
    std::atomic<long> blockCount { 0 };
    std::thread thread;
};

/** The same silent blocks without the pause between them: one second of audio, on this thread. */
double backToBackBlockUs (meridian::AmpProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const int blocks = static_cast<int> (rate) / block;
    const double start = threadCpuSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
    return 1e6 * (threadCpuSeconds() - start) / blocks;
}

struct Case
{
    const char* name;
    bool withCapture;
    bool withEditor;
};

/** One case; returns the message thread's % of a core. */
double runCase (const Case& c, const juce::File& capture, double seconds)
{
    const auto devices = meridian::userFolder (meridian::vesperProduct().keyText()).getChildFile ("Devices");
    (void) devices.deleteRecursively();
    (void) devices.createDirectory();
    if (c.withCapture && ! capture.copyFileTo (devices.getChildFile (capture.getFileName())))
    {
        std::printf ("%-28s capture %s not copied, skipped\n", c.name, capture.getFullPathName().toRawUTF8());
        return -1.0;
    }

    auto processor = std::make_unique<meridian::AmpProcessor> (meridian::vesperProduct());
    processor->setPlayConfigDetails (2, 2, rate, block);
    processor->prepareToPlay (rate, block);
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (c.withEditor)
        editor.reset (processor->createEditorIfNeeded());

    SilentAudioThread audio (*processor);
    pumpFor (2000); // settle: the start-up scan, capture load, first state blob

    // One-second windows: the median keeps a stray busy second (another program, a late load) out.
    const double audioCpu0 = audio.cpuSeconds();
    const long blocks0 = audio.blocks();
    std::vector<double> windows;
    for (int w = 0; w < static_cast<int> (seconds); ++w)
    {
        const double cpu0 = threadCpuSeconds();
        pumpFor (1000);
        windows.push_back (threadCpuSeconds() - cpu0);
    }
    const double audioCpu = audio.cpuSeconds() - audioCpu0;
    const long blocks = audio.blocks() - blocks0;
    std::sort (windows.begin(), windows.end());
    const double messageCpu = windows[windows.size() / 2];
    audio.stop();
    const double backToBackUs = backToBackBlockUs (*processor);

    if (editor != nullptr)
        processor->editorBeingDeleted (editor.get());
    editor.reset();
    processor.reset();

    const double percent = 100.0 * messageCpu;
    std::printf ("%-24s message %5.2f %% of a core (%.2f..%.2f), %6.1f us per tick; audio %5.2f %% of a core, %6.1f us per block\n",
                 c.name, percent, 100.0 * windows.front(), 100.0 * windows.back(), 1e6 * messageCpu / ticksPerSecond,
                 100.0 * audioCpu / static_cast<double> (windows.size()),
                 blocks > 0 ? 1e6 * audioCpu / static_cast<double> (blocks) : 0.0);
    std::printf ("%-24s audio back to back, as processor_bench runs it: %6.1f us per block\n", "", backToBackUs);
    return percent;
}
} // namespace

int main (int argc, char** argv)
{
    // A fresh home before anything reads a user folder.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("idle_bench", "");
    (void) home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    const double seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 5.0;
    const juce::File capture = argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])
                                        : juce::File (VESPER_SHARED_DIR).getChildFile ("fixtures/real/nam/Mesa Mk3 HiGain.nam");

    std::printf ("idle_bench: %.0f s per case at %.0f Hz, %d-sample blocks, silent input, timer %.0f Hz\n", seconds, rate, block,
                 ticksPerSecond);
    const Case cases[] { { "no capture, no editor", false, false },
                         { "no capture, editor", false, true },
                         { "capture, no editor", true, false },
                         { "capture, editor", true, true } };
    double atRest = -1.0;
    for (const auto& c : cases)
    {
        const double percent = runCase (c, capture, seconds);
        if (! c.withCapture && ! c.withEditor)
            atRest = percent;
    }
    (void) home.deleteRecursively();
    std::printf ("message thread at rest, no capture: %.2f %% of a core\n", atRest);
    return 0;
}
