// The console's cabinet import: a generated zip archive of 40 one-second impulse responses
// (about 4 MB) and two overlapping zip bombs of about 1 GB (one whose headers tell the truth,
// one whose headers claim 4 KiB an entry), each imported through CabinetImport into a fresh
// IR folder with the whole process pinned to one core. Prints the median and worst time and
// the peak resident growth per case; the last line is the 40-IR import time.
#include "cabinets/UserIrFolder.h"
#include "face/cabinets/CabinetImport.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "tests/support/ProductWithFileCabinets.h"
#include "tests/support/RawZip.h"
#include "tests/support/RecordingCabinetHost.h"
#include "tests/support/TemporaryHome.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <sched.h>
#include <vector>

namespace
{
constexpr int numResponses = 40;
constexpr double rate = 48000.0;
// An odd count leaves one middle run: with seven sorted times the median is index 3.
constexpr int numRuns = 7;

// The same seed gives the same noise, so a build measures identical archives from run to run. The
// envelope falls from 1 to about 0.05 at sample 24000 and 0.0025 at the end. The clamp catches the
// rare peaks past full scale, beyond three standard deviations of 0.3.
juce::MemoryBlock oneSecondResponse (unsigned seed)
{
    std::mt19937 noise (seed);
    std::normal_distribution<float> gauss (0.0f, 0.3f);
    juce::AudioBuffer<float> samples (1, static_cast<int> (rate));
    for (int i = 0; i < samples.getNumSamples(); ++i)
        samples.setSample (0, i, std::clamp (gauss (noise) * std::exp (-6.0f * static_cast<float> (i) / static_cast<float> (rate)), -1.0f, 1.0f));
    juce::MemoryBlock bytes;
    {
        // The writer takes over this stream and deletes it. Both must be gone before bytes is
        // returned, because closing them completes the WAV header and trims the block to its
        // written length; the inner scope ensures that.
        auto* out = new juce::MemoryOutputStream (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (out, rate, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }
    return bytes;
}

void writeResponseArchive (const juce::File& file)
{
    juce::ZipFile::Builder builder;
    for (int i = 0; i < numResponses; ++i)
    {
        const auto bytes = oneSecondResponse (static_cast<unsigned> (i + 1));
        // The builder owns the stream and reads it only in writeToStream, after this iteration's
        // bytes has gone, so the stream keeps its own copy (true). Index 0 becomes "Forty/01
        // Cab.wav".
        builder.addEntry (new juce::MemoryInputStream (bytes, true), 6, "Forty/" + juce::String (i + 1).paddedLeft ('0', 2) + " Cab.wav",
                          juce::Time::getCurrentTime());
    }
    juce::FileOutputStream out (file);
    // A FileOutputStream opens an existing file at its end, so without the rewind and truncate new
    // data would follow old.
    out.setPosition (0);
    out.truncate();
    builder.writeToStream (out, nullptr);
}

// Reads one kB figure from the process status: "VmRSS:   51200 kB" gives 51200, as parsing stops
// at the unit. A field that isn't found gives 0.
long statusKb (const char* field)
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    const auto line = status.fromFirstOccurrenceOf (field, false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.trim().getLargeIntValue();
}

/** Peak resident growth of one call: the peak is reset, then read after the call. */
struct Measured
{
    double ms = 0.0;
    double peakGrowthMb = 0.0;
    int added = 0;
};

template <typename Call>
Measured measure (Call&& call)
{
    (void) juce::File ("/proc/self/clear_refs").replaceWithText ("5");
    // The baseline is read before the clock starts, and the peak after it stops, so reading the
    // status file is not timed.
    const long before = statusKb ("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    Measured m;
    m.added = call();
    m.ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    // Both figures are in kB, so a difference of 51200 becomes 50.
    m.peakGrowthMb = static_cast<double> (statusKb ("VmHWM:") - before) / 1024.0;
    return m;
}

// One case over all its runs: peakMb is the largest growth of any run, while added comes from the
// last run alone.
struct Summary
{
    double medianMs, worstMs, peakMb;
    int added;
};

Summary runCase (const char* label, meridian::face::CabinetImport& import, meridian::channels::Channels& channels, const juce::File& irs,
                 const juce::File& archive)
{
    std::vector<Measured> runs;
    for (int r = 0; r < numRuns; ++r)
    {
        // Each run starts from an empty folder, so cabinets left by the previous run can't affect
        // it. The listing is not recursive; subfolders go whole with deleteRecursively. Emptying
        // and rescanning stay outside the measured call.
        for (const auto& child : irs.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            (void) child.deleteRecursively();
        channels.rescanIrFiles();
        runs.push_back (measure ([&] { return import.addCabinets ({ archive.getFullPathName() }).added; }));
    }
    std::vector<double> times;
    double peak = 0.0;
    for (const auto& m : runs)
    {
        times.push_back (m.ms);
        peak = std::max (peak, m.peakGrowthMb);
    }
    std::sort (times.begin(), times.end());
    const Summary s { times[times.size() / 2], times.back(), peak, runs.back().added };
    std::printf ("%-34s %8.1f ms median %8.1f ms worst  peak growth %6.1f MB  cabinets added %d\n", label, s.medianMs, s.worstMs, s.peakMb, s.added);
    return s;
}
} // namespace

int main()
{
    // Pid 0 means the calling thread, and threads started later inherit its mask, so this must
    // come before JUCE or the processor can start any. A refusal only changes the printed header.
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (0, &one);
    const bool pinned = ::sched_setaffinity (0, sizeof (one), &one) == 0;

    juce::ScopedJuceInitialiser_GUI juce;
    vesper::test::TemporaryHome home;
    const auto drops = home.get().getChildFile ("drops");
    (void) drops.createDirectory();
    const auto forty = drops.getChildFile ("Forty.zip");
    writeResponseArchive (forty);
    const auto truthful = drops.getChildFile ("Bomb.zip");
    const auto understated = drops.getChildFile ("Understated bomb.zip");
    for (const auto& [file, lies] : { std::pair { truthful, false }, std::pair { understated, true } })
    {
        // 114 entries of 9 MiB (9u << 20 is 9437184 bytes) unpack to about 1.08 GB; lies selects
        // the understated headers.
        const auto bytes = vesper::test::overlappingZipBomb (114, 9u << 20, lies);
        (void) file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    meridian::AmpProcessor processor (vesper::test::productWithFileCabinets());
    // The cast is to a reference, so a different engine type throws std::bad_cast instead of
    // yielding null.
    auto& channels = dynamic_cast<meridian::channels::Engine&> (*processor.getEngine()).channels;
    vesper::test::RecordingCabinetHost host;
    vesper::test::ScriptedCabinetChooser chooser;
    meridian::face::CabinetImport import (processor, channels, host, chooser);
    const auto irs = meridian::userIrFolder (processor.getProduct().keyText());

    std::printf ("gui_import_bench: %d runs a case, %s; archive of %d one-second 16-bit mono IRs at %.0f Hz: %.2f MB; "
                 "bombs: 114 entries x 9 MiB (%.2f GB claimed) in %lld and %lld bytes\n",
                 numRuns, pinned ? "pinned to one core" : "not pinned (affinity refused)", numResponses, rate,
                 static_cast<double> (forty.getSize()) / 1.0e6, 114.0 * 9.0 * 1048576.0 / 1.0e9, truthful.getSize(), understated.getSize());
    (void) runCase ("zip bomb, truthful headers", import, channels, irs, truthful);
    (void) runCase ("zip bomb, headers claim 4 KiB", import, channels, irs, understated);
    const auto fortyIrs = runCase ("40-IR archive", import, channels, irs, forty);
    std::printf ("40-IR archive import: %.1f ms\n", fortyIrs.medianMs);
    // The exit code checks the count, not the speed: it is 0 only if the last run added all 40
    // responses.
    return fortyIrs.added == numResponses ? 0 : 1;
}
