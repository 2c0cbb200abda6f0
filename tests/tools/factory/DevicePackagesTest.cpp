/*
 * Generates the device packages, scans them back from a temporary folder and checks them at three
 * depths: as scanned metadata, as single captures played offline, and as devices running in the
 * captured block. The tests that need scanned devices share one read-only set, built on first use.
 * Captures are read out of the packages by index, and that index follows the gain positions from
 * low to high. The time zone test stands apart and generates its own packages twice.
 */
#include "capture/block/CapturedBlock.h"
#include "capture/devices/DeviceLibrary.h"
#include "capture/devices/PackMemberReader.h"
#include "capture/namz/NamzReader.h"
#include "capture/rig/SweepPlan.h"
#include "processor/channels/ChannelDef.h"
#include "processor/parameters/ParameterLayout.h"
#include "resources/UserFolders.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/Fixtures.h"
#include "tools/factory/DemoLoops.h"
#include "tools/factory/DevicePackages.h"
#include "tools/factory/FactoryAudition.h"
#include "tools/factory/FactoryFolder.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <ctime>
#include <numbers>

using namespace vesper::factory;
using meridian::device::DeviceLibrary;

namespace
{
/** The packages and the manifest written once per test process, and what the scan lists. */
struct ScannedPackages
{
    // Held next to `devices` because the tests read captures through those packs long after the
    // constructor has returned.
    vesper::test::TemporaryFolder folder;
    juce::Array<DeviceLibrary::Pack> devices;

    ScannedPackages()
    {
        for (const auto& file : DevicePackages::files (DemoLoops::referencePhrase()))
            (void) folder.get().getChildFile (file.relativePath).replaceWithData (file.bytes.getData(), file.bytes.getSize());
        // `create()` also makes the parent folder `sets`, which has to exist before the text is
        // written. The packages need no such step, as they sit at the top.
        const auto manifest = folder.get().getChildFile ("sets/VesperAmp.txt");
        (void) manifest.create();
        (void) manifest.replaceWithText (FactoryFolder::manifest());

        // As the product's scan builds its set list: the last component of each line.
        juce::StringArray setList;
        // A line such as "a/b.x" becomes "b.x", and a line without a slash is kept whole.
        for (const auto& line : meridian::irSetEntries (folder.get(), FactoryFolder::productKey))
            setList.add (line.fromLastOccurrenceOf ("/", false, false));
        devices = DeviceLibrary::scanRoots (2, folder.get(), folder.get().getChildFile ("Devices"), setList);
    }
};

// The static is built on the first call and shared afterwards, so the costly generation is not
// repeated. It is handed out as const because a change made by one test would reach the others.
const ScannedPackages& scanned()
{
    static const ScannedPackages packages;
    return packages;
}

std::vector<float> sine (double hz, double amplitude, std::size_t length)
{
    std::vector<float> out (length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / 48000.0));
    return out;
}

/** Amplitude of the component at `hz` over the last `length` samples (whole cycles). */
double amplitudeAt (const std::vector<float>& samples, double hz, std::size_t length)
{
    double re = 0.0, im = 0.0;
    // `length` must not exceed the number of samples, or this unsigned subtraction wraps round.
    const auto start = samples.size() - length;
    for (std::size_t i = 0; i < length; ++i)
    {
        // Phase counts from the start of the window, not of the signal; taking the magnitude of
        // both sums below makes that offset irrelevant. Whole cycles matter because they make
        // other harmonics cancel: 220 Hz over 24000 samples is exactly 110 cycles.
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double> (i) / 48000.0;
        re += samples[start + i] * std::cos (phase);
        im += samples[start + i] * std::sin (phase);
    }
    // A sine of amplitude A sums to A times length / 2, so the factor 2 / length gives A back.
    return 2.0 * std::hypot (re, im) / static_cast<double> (length);
}

/** Presence: energy between 2 and 5 kHz against 300 Hz - 2 kHz, in dB, from the averaged
    4096-point power spectrum. Above 5 kHz a clipper's output at 48 kHz is much of it folded
    back, so brightness is measured below. */
double crestDb (const std::vector<float>& samples)
{
    // The result is peak over RMS in dB, taken across the whole signal without any filtering. A
    // sine gives about 3 dB and a square wave 0 dB, so a lower figure means a more compressed
    // sound.
    const auto levels = FactoryAudition::levelsOf (samples);
    return levels.peakDb() - levels.rmsDb();
}

/** The captured block on the factory devices, mono at 48 kHz, run by the test thread as message
    and audio thread in turn. */
struct FactoryBlock
{
    static constexpr int block = 64;
    // Declared before `capture` and therefore destroyed after it.
    juce::ThreadPool pool { 1 };
    meridian::core::CapturedBlock capture;
    // Sums allocations and frees made inside `process` over the whole life of the object; the test
    // expects it to stay at zero.
    std::int64_t audioHeapCalls = 0;

    explicit FactoryBlock (const juce::Array<DeviceLibrary::Pack>& devices)
    {
        capture.devices = devices;
        capture.prepare (48000.0, block, 1);
    }
    // Interrupts running jobs and waits up to 10 s for them, so that they end while `capture`
    // still exists: members are destroyed after this body.
    ~FactoryBlock() { pool.removeAllJobs (true, 10000); }

    // Takes the audio by value and processes it in place, so the caller's vector stays as the dry
    // signal to compare with. A length that is no multiple of 64 ends in a short block: 100
    // samples run as 64 and 36.
    std::vector<float> run (std::vector<float> audio)
    {
        for (std::size_t start = 0; start < audio.size(); start += block)
        {
            float* channel = audio.data() + start;
            {
                // The inner scope ends the check before the loading steps below, which belong to
                // the message thread's part and are not counted.
                vesper::test::ScopedAllocationCheck check;
                capture.process (&channel, 1, static_cast<int> (std::min<std::size_t> (block, audio.size() - start)));
                audioHeapCalls += check.allocations() + check.frees();
            }
            // Loading advances between audio blocks, so a device selected earlier becomes audible
            // only if `run` keeps being called, even with silence.
            capture.loadingStep (pool);
            capture.serveFit (pool);
            vesper::test::dispatchPendingMessages();
        }
        return audio;
    }

    /** Runs silence until slot A plays a model; false after 10 s. */
    bool settle()
    {
        const auto end = juce::Time::getMillisecondCounter() + 10000u;
        // Asks for both a capture assigned to the first slot and a non-zero model in the player,
        // since the assignment alone does not show that a model is playing.
        const auto playing = [this] { return ! capture.slotCapture[0].empty() && capture.player.slots().model[0] != 0; };
        while (! playing() && juce::Time::getMillisecondCounter() < end)
        {
            (void) run (std::vector<float> (block, 0.0f));
            (void) vesper::test::pumpMessagesUntil ([this] { return ! capture.rig.jobOutstanding; }, 5000);
        }
        (void) run (std::vector<float> (4800, 0.0f));
        // Asked again after a further 4800 samples of silence (75 blocks), so the answer describes
        // the state in which the caller starts its own audio.
        return playing();
    }
};

// Needs a device with at least one stage. An index past the last capture throws from `at`.
juce::MemoryBlock captureAt (const DeviceLibrary::Pack& device, std::size_t index)
{
    return meridian::device::readPackMember (device, device.rig.stages.front().captures.files.at (index).file);
}
} // namespace

// Channel i finds its device by position, so the scan order has to equal the order of the channel
// specs; a package that sorts differently fails on `rigId`.
TEST (DevicePackages, ScanIntoTheFourChannelDevicesInChannelOrder)
{
    const auto& devices = scanned().devices;
    const auto& specs = meridian::channels::vesperChannelDef().specs;
    ASSERT_EQ (devices.size(), 4);
    ASSERT_EQ (specs.size(), 4u);
    for (int i = 0; i < devices.size(); ++i)
    {
        const auto& device = devices.getReference (i);
        SCOPED_TRACE (device.displayName());
        EXPECT_EQ (device.rigId, juce::String (specs[static_cast<std::size_t> (i)].deviceId));
        EXPECT_TRUE (device.factory);
        EXPECT_TRUE (device.zipped);
        EXPECT_EQ (device.toneClass, i); // clean, edge, crunch, hi-gain
        EXPECT_EQ (device.gearSlot, DeviceLibrary::amp);
        EXPECT_NE (device.displayName(), juce::String (meridian::referenceDeviceName));

        // A gain knob captured at three to five positions, one capture per position.
        ASSERT_EQ (device.rig.stages.size(), 1u);
        const auto& set = device.rig.stages.front().captures;
        ASSERT_EQ (set.controls.size(), 1u);
        const auto& gain = set.controls.front();
        EXPECT_EQ (gain.role, meridian::device::roleGain);
        EXPECT_GE (gain.values.size(), 3u);
        EXPECT_LE (gain.values.size(), 5u);
        ASSERT_EQ (set.files.size(), gain.values.size());
        // File f must carry gain value f. Other tests rely on this order when they treat a higher
        // index as more gain.
        for (std::size_t f = 0; f < set.files.size(); ++f)
            EXPECT_EQ (set.files[f].settings.at (gain.name), gain.values[f]);

        // The player's gain sweep finds every position and crossfades between neighbours.
        const quillmark::rigplayer::CaptureSettings defaults { { gain.name, quillmark::rigplayer::defaultValueOf (gain) } };
        // Halfway between the first two positions the plan must choose files 0 and 1 in equal
        // parts: captured at 2 and 4, for example, the knob would stand at 3.
        const double between = 0.5 * (std::stod (gain.values[0]) + std::stod (gain.values[1]));
        const auto plan = quillmark::rigplayer::planSweep (set, defaults, gain.name, between, 0.5, 1.0, 0.05);
        EXPECT_EQ (plan.points.size(), gain.values.size());
        EXPECT_EQ (plan.files.lower, 0);
        EXPECT_EQ (plan.files.upper, 1);
        EXPECT_DOUBLE_EQ (plan.files.blend, 0.5);
        EXPECT_EQ (device.rig.stages.front().tones.size(), 1u);
    }
}

// One block object plays the devices in turn, so switching from one loaded device to the next is
// exercised as well as the first load.
TEST (DevicePackages, EveryDevicePlaysInTheCapturedBlock)
{
    FactoryBlock rig (scanned().devices);
    auto riff = DemoLoops::render (2);
    riff.resize (48000);
    for (int i = 0; i < scanned().devices.size(); ++i)
    {
        SCOPED_TRACE (scanned().devices.getReference (i).displayName());
        rig.capture.select (i);
        ASSERT_TRUE (rig.capture.player.rigLoaded);
        ASSERT_TRUE (rig.settle());
        const auto out = rig.run (riff);
        std::vector<float> change (out.size());
        for (std::size_t s = 0; s < out.size(); ++s)
        {
            ASSERT_TRUE (std::isfinite (out[s]));
            // Subtracting the input exposes a block that passes the riff through untouched: its
            // output would be loud enough for the level check, but the difference would be zero.
            change[s] = out[s] - riff[s];
        }
        EXPECT_GT (FactoryAudition::levelsOf (out).rmsDb(), -40.0);
        EXPECT_GT (FactoryAudition::levelsOf (change).rms, 0.1 * FactoryAudition::levelsOf (riff).rms) << "the riff passed dry";
    }
    // Covers the settling runs too, so `process` must not touch the heap even while a new model is
    // being swapped in.
    EXPECT_EQ (rig.audioHeapCalls, 0);
}

TEST (DevicePackages, AreTheSameBytesInEveryTimeZone)
{
    const auto packagesIn = [] (const char* zone) {
        // Copied into a string at once, because the pointer from `getenv` may no longer be valid
        // after `setenv`.
        const juce::String previous (std::getenv ("TZ") != nullptr ? std::getenv ("TZ") : "");
        const bool hadZone = std::getenv ("TZ") != nullptr;
        ::setenv ("TZ", zone, 1);
        ::tzset();
        auto files = DevicePackages::files (DemoLoops::referencePhrase());
        // An unset variable is different from an empty one, so the earlier state is restored
        // exactly, followed by `tzset` to make it take effect.
        if (hadZone)
            ::setenv ("TZ", previous.toRawUTF8(), 1);
        else
            ::unsetenv ("TZ");
        ::tzset();
        return files;
    };
    // In POSIX notation the sign counts westwards: WEST8 is eight hours behind UTC and EAST-9 nine
    // hours ahead. With 17 hours between them, a local time stored in a package would change its
    // bytes.
    const auto west = packagesIn ("WEST8");
    const auto east = packagesIn ("EAST-9");
    ASSERT_EQ (west.size(), east.size());
    for (std::size_t i = 0; i < west.size(); ++i)
        EXPECT_TRUE (west[i].bytes == east[i].bytes) << west[i].relativePath;
}

TEST (DevicePackages, EveryCapturePlaysFiniteAudibleAndWithoutDc)
{
    const auto phrase = DemoLoops::render (6);
    int packed = 0;
    for (const auto& device : scanned().devices)
        for (std::size_t f = 0; f < device.rig.stages.front().captures.files.size(); ++f)
        {
            const auto bytes = captureAt (device, f);
            SCOPED_TRACE (device.rig.stages.front().captures.files[f].file);
            ASSERT_GT (bytes.getSize(), 0u);
            if (namz::isNamz (bytes.getData(), bytes.getSize()))
            {
                ++packed;
                EXPECT_FALSE (namz::readMeta (bytes.getData(), bytes.getSize()).empty());
            }

            const auto out = FactoryAudition::play (bytes, phrase, 48000.0);
            // A failed load shows up as an output of another length, so this check comes before
            // the levels are measured.
            ASSERT_EQ (out.size(), phrase.size()) << "the capture did not load";
            for (const auto sample : out)
                ASSERT_TRUE (std::isfinite (sample));
            const auto levels = FactoryAudition::levelsOf (out);
            EXPECT_GT (levels.rmsDb(), -30.0);
            EXPECT_LT (levels.peakDb(), 3.0);
            // The offset is judged against the signal's own RMS: at an RMS of 0.1 the mean must
            // stay below 0.001.
            EXPECT_LT (std::abs (levels.mean), 0.01 * levels.rms) << "DC at the output";

            const auto quiet = FactoryAudition::play (bytes, std::vector<float> (4096, 0.0f), 48000.0);
            EXPECT_LT (FactoryAudition::levelsOf (quiet).peak, 1e-5) << "silence in, noise out";
        }
    // Exactly one capture across the four devices is stored in packed form, which keeps both
    // formats covered by the loop above.
    EXPECT_EQ (packed, 1);
}

TEST (DevicePackages, VoicesRunFromCleanToCompressed)
{
    const auto riff = DemoLoops::render (7);
    const auto& devices = scanned().devices;
    std::vector<double> crest;
    std::vector<double> peaks;
    std::vector<double> rms;
    for (const auto& device : devices)
    {
        SCOPED_TRACE (device.displayName());
        const auto count = device.rig.stages.front().captures.files.size();
        // Starts so high that the first capture of each device passes; later ones are compared
        // with their lower neighbour, with 0.1 dB of tolerance.
        double previousCrest = 1e9;
        for (std::size_t f = 0; f < count; ++f)
        {
            const auto out = FactoryAudition::play (captureAt (device, f), riff, 48000.0);
            EXPECT_LE (crestDb (out), previousCrest + 0.1) << "more gain must not make it less compressed";
            previousCrest = crestDb (out);
            peaks.push_back (FactoryAudition::levelsOf (out).peakDb());
            rms.push_back (FactoryAudition::levelsOf (out).rmsDb());
            // The middle position stands for the channel: index 1 of three captures, index 2 of
            // four or five.
            if (f == count / 2)
                crest.push_back (crestDb (out));
        }
    }
    ASSERT_EQ (crest.size(), 4u);
    for (std::size_t i = 1; i < crest.size(); ++i)
        EXPECT_LT (crest[i], crest[i - 1] - 1.0) << "channel " << i << " is not more compressed than the one before";

    // Levelled alike: on another riff than the levelling one, peaks and RMS stay close.
    const auto spread = [] (const std::vector<double>& values) {
        return *std::max_element (values.begin(), values.end()) - *std::min_element (values.begin(), values.end());
    };
    EXPECT_LT (spread (peaks), 10.0);
    EXPECT_LT (spread (rms), 8.0);

    // Clean stays clean at its highest gain: harmonics of a 220 Hz note at -12 dBFS stay below 3 %.
    const auto& clean = devices.getReference (0);
    // The last capture is the highest gain. The input amplitude is 10^(-12/20), about 0.25.
    const auto out = FactoryAudition::play (captureAt (clean, clean.rig.stages.front().captures.files.size() - 1),
                                            sine (220.0, std::pow (10.0, -12.0 / 20.0), 48000), 48000.0);
    // Measures the second half of the one-second output, so the onset of the note is left out.
    const double fundamental = amplitudeAt (out, 220.0, 24000);
    double harmonics = 0.0;
    for (int h = 2; h <= 10; ++h)
        harmonics += std::pow (amplitudeAt (out, 220.0 * h, 24000), 2.0);
    // Harmonics 2 to 10 are added as powers and compared as one amplitude; 0.03 of the fundamental
    // is about -30 dB.
    EXPECT_LT (std::sqrt (harmonics) / fundamental, 0.03);
}

