// Captured block: time from a device selection to the first audio of the new device.
//   captured_block_bench [capture.nam] [--trials N]
// A "Devices" folder holds the capture (default: the shared standard WaveNet) as a package and a
// package whose capture is missing (plays silence). Each trial selects the silent device, then the
// capture's, and times until the audio thread, running 64-sample mono blocks at 48 kHz in real
// time, first puts out sound; the message thread ticks the loading step every millisecond (the
// processor's timer adds its own interval on top). Prints the model build time alone as baseline;
// the last line is the median selection-to-audio time.

#include "capture/block/CapturedBlock.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
// Declared by hand so that the bench can pump JUCE's message queue itself; the signature must
// match JUCE's own definition or the program does not link.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using Clock = std::chrono::steady_clock;
using meridian::core::CapturedBlock;

constexpr double rate = 48000.0;
// One block lasts 64 / 48000 s, about 1.33 ms, which is also the finest step in which the audio
// thread can notice sound.
constexpr int block = 64;

double msSince (Clock::time_point t) { return std::chrono::duration<double, std::milli> (Clock::now() - t).count(); }

/** Decaying plucked harmonics restarted every quarter second. */
float pluck (std::int64_t n)
{
    const double t = (double) (n % 12000) / rate;
    double v = 0.0;
    for (int h = 1; h <= 5; ++h)
        v += std::sin (2.0 * M_PI * 110.0 * h * t) / h;
    return (float) (0.3 * v * std::exp (-6.0 * t));
}

// Delivers waiting messages and returns once the queue is empty. The limit of 1000 keeps messages
// that post new ones from holding the caller for good.
void dispatchPending()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** The audio thread: real-time paced blocks; records when sound first comes out after arming. */
struct AudioLoop
{
    explicit AudioLoop (CapturedBlock& b) : capture (b), thread ([this] { run(); }) {}
    // The flag must be set before the join, or the loop would never end and the join would wait
    // forever.
    ~AudioLoop()
    {
        stopping = true;
        thread.join();
    }

    void run()
    {
        std::vector<float> buffer (block);
        std::int64_t n = 0;
        auto next = Clock::now();
        while (! stopping)
        {
            for (auto& x : buffer)
                x = pluck (n++);
            float* channel = buffer.data();
            capture.process (&channel, 1, block);
            float peak = 0.0f;
            for (float x : buffer)
                peak = std::max (peak, std::abs (x));
            // The threshold is -80 dB relative to full scale, so tiny residues do not count as the
            // new device's sound.
            if (armed.load() && peak > 1e-4f)
            {
                // The time is stored before `heard` is raised. The main thread reads it only after
                // seeing the flag, so this order is what makes the plain, non-atomic field
                // readable there.
                heardAt = Clock::now();
                armed = false;
                heard = true;
            }
            // Deadlines advance by a fixed 1333 µs from the previous deadline, not from now, so a
            // late block is caught up by shorter sleeps instead of shifting all later ones.
            next += std::chrono::microseconds ((int) (1e6 * block / rate));
            std::this_thread::sleep_until (next);
        }
    }

    CapturedBlock& capture;
    std::atomic<bool> stopping { false }, armed { false }, heard { false };
    Clock::time_point heardAt;
    // Declared last on purpose of order: members are built in declaration order, and the thread
    // starts running at once, so the flags and the time must already exist.
    std::thread thread;
};

// Sorts its own copy, so the caller's order stays. An even count gives the upper middle value: 1,
// 2, 3, 4 gives 3.
double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    // Never deleted, so JUCE stays initialised until the process ends, whichever return is taken.
    static const auto* juceGui = new juce::ScopedJuceInitialiser_GUI();
    (void) juceGui;

    juce::File capture = juce::File (VESPER_SHARED_DIR).getChildFile ("fixtures/capture/wavenet_a1_standard.nam");
    int trials = 10;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--trials" && i + 1 < argc)
            trials = std::max (1, std::atoi (argv[++i]));
        else
            capture = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
    }
    if (! capture.existsAsFile())
    {
        std::fprintf (stderr, "capture not found: %s\n", capture.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto root = juce::File::createTempFile ("captured-block-bench");
    const auto devices = root.getChildFile ("Devices");
    const auto writePackage = [&] (const juce::String& name, const juce::String& file)
    {
        const auto folder = devices.getChildFile (name);
        folder.createDirectory();
        folder.getChildFile ("rig.json")
            .replaceWithText (R"({"format": "meridianrig", "chain": [{"kind": "nam", "files": [{"file": ")" + file + R"("}]}]})");
    };
    writePackage ("Silent", "absent.nam");
    writePackage ("Capture", "capture.nam");
    capture.copyFileTo (devices.getChildFile ("Capture/capture.nam"));

    juce::MemoryBlock bytes;
    capture.loadFileAsData (bytes);
    const auto* begin = static_cast<const std::byte*> (bytes.getData());
    // One shared copy of the file's bytes serves each build, which keeps disk reads out of the
    // build times.
    const auto shared = std::make_shared<const std::vector<std::byte>> (begin, begin + bytes.getSize());
    std::vector<double> buildMs;
    for (int i = 0; i < trials; ++i)
    {
        const auto t = Clock::now();
        auto prepared = quillmark::nam::NamStage::prepareModel (shared, rate, block, 0.0f, 1, quillmark::nam::NamStage::Warm::light);
        // Taken before the result is checked or released, so the figure holds the build alone.
        buildMs.push_back (msSince (t));
        if (prepared == nullptr)
        {
            std::fprintf (stderr, "capture does not build\n");
            return 1;
        }
    }

    // Outlives the block declared in the scope below, whose loading steps are handed this pool.
    juce::ThreadPool pool (1);
    std::vector<double> firstAudioMs;
    {
        CapturedBlock block_;
        block_.devices = meridian::device::DeviceLibrary::scanRoots (2, {}, devices, {});
        block_.prepare (rate, block, 1);
        const int silent = block_.findDeviceIndex ("Silent");
        const int target = block_.findDeviceIndex ("Capture");
        // Started after the library is set and the block prepared, and destroyed before the block,
        // so the audio thread runs only while the block is ready for it.
        AudioLoop audio (block_);
        // Plays the message thread's part: a loading step, the waiting messages, then a
        // millisecond's sleep, until `done` holds or the time is up. Its step does not blur the
        // result, as the audio thread stamps the time itself.
        const auto tickFor = [&] (double ms, const std::function<bool()>& done)
        {
            const auto t = Clock::now();
            while (msSince (t) < ms && ! done())
            {
                block_.loadingStep (pool);
                dispatchPending();
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        };

        std::printf ("captured block bench: %s, %.0f Hz, %d-sample mono blocks in real time, %d trials\n",
                     capture.getFileName().toRawUTF8(), rate, block, trials);
        for (int i = 0; i < trials; ++i)
        {
            block_.select (silent);
            // Waits the full 300 ms, since its condition never holds, so that the previous device
            // has fallen silent before listening starts.
            tickFor (300.0, [] { return false; });
            // Cleared before arming; the other way round, a detection made in between would be
            // wiped out.
            audio.heard = false;
            audio.armed = true;
            const auto t0 = Clock::now();
            block_.select (target);
            tickFor (10000.0, [&] { return audio.heard.load(); });
            if (! audio.heard)
            {
                std::fprintf (stderr, "trial %d: no audio within 10 s\n", i);
                return 1;
            }
            firstAudioMs.push_back (std::chrono::duration<double, std::milli> (audio.heardAt - t0).count());
            std::printf ("trial %2d: selection to first audio %.1f ms\n", i, firstAudioMs.back());
        }
        // Running jobs are told to stop and waited for, up to 10 s, while the block still exists;
        // messages they posted are then delivered before it goes.
        pool.removeAllJobs (true, 10000);
        dispatchPending();
    }
    root.deleteRecursively();

    std::printf ("model build alone (prepareModel, light warm): median %.1f ms, worst %.1f ms\n", median (buildMs),
                 *std::max_element (buildMs.begin(), buildMs.end()));
    // A separate stage, used only to ask how much prewarm this model needs; the line is left out
    // if the model does not load. 4800 samples would print as 100.0 ms.
    quillmark::nam::NamStage probe;
    probe.prepare (rate, block, 1);
    if (probe.loadModelFromMemory (bytes.getData(), bytes.getSize(), 0.0f))
        std::printf ("slot warm-up before the player fades a new model in: %d samples of prewarm (%.1f ms of audio)\n",
                     probe.prewarmSamples(), 1000.0 * probe.prewarmSamples() / rate);
    std::printf ("selection to first audio: worst %.1f ms\n", *std::max_element (firstAudioMs.begin(), firstAudioMs.end()));
    std::printf ("selection to first audio of the new device (median): %.1f ms\n", median (firstAudioMs));
    return 0;
}
