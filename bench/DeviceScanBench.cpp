// Times a scan of a "Devices" folder holding 500 packages (zip archives and folders
// with a rig.json) plus a few single captures, and prints the time per package.

#include "capture/devices/DeviceLibrary.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
// A throwaway tree of device packages is built in the temporary directory, scanned repeatedly
// through DeviceLibrary::scanRoots, and deleted before the summary is printed. buildDevicesFolder
// varies container and depth by index, with rigDocument supplying the JSON for both kinds of
// package. One untimed scan precedes the timed ones. The exit code doubles as a check, since it is
// 0 only if the last scan listed as many entries as were written.
constexpr int numPackages = 500;
// An odd count gives the median a true middle entry: times[9 / 2] is the fifth of nine.
constexpr int numRuns = 9;

juce::String rigDocument (int index)
{
    const juce::String id (index);
    // Integer division puts four consecutive rigs into one family: indices 4 to 7 all get
    // family-1. The rig id and names are unique per index.
    return R"({"format": "meridianrig", "schema": 2, "rig_id": "rig-)" + id + R"(", "family_id": "family-)" + juce::String (index / 4)
           + R"(", "name": "Rig )" + id + R"(", "chain": [{"kind": "nam", "slot": "amp", "tone_type": "crunch",
        "gear": {"make": "Maker", "model": "Model )" + id + R"(", "year": 1970},
        "high_pass": {"hz": 80, "db_per_oct": 12},
        "controls": [{"name": "gain", "role": "gain", "values": [1, 3, 5, 7, 10], "sweep": 10},
                     {"name": "channel", "role": "channel", "values": ["clean", "lead"]}],
        "files": [{"file": "g1.nam", "settings": {"gain": 1, "channel": "clean"}, "lag_samples": 3, "esr": 0.01},
                  {"file": "g5.nam", "settings": {"gain": 5, "channel": "lead"}, "polarity": -1,
                   "clean_match": {"lag_samples": 12, "polarity": 1, "allpass_hz": [150]}}],
        "tone": [{"name": "bright", "reference": "off", "grid": {"points": 4},
                  "positions": [{"value": "off", "db": [0, 0, 0, 0]}, {"value": "on", "db": [0, 1, 2, 3]}]},
                 {"name": "treble", "sweep": 10, "reference": "5",
                  "sections": [{"type": "high_shelf", "hz": 3000, "q": 0.7, "range_db": [-12, 12]}]}],
        "blend": [{"name": "mix", "positions": [{"value": "dry", "dry_db": 0, "wet_db": -120},
                                                {"value": "wet", "dry_db": -120, "wet_db": 0}]}]},
        {"kind": "ir", "files": ["cab.wav"]}]})";
}

void writeZipPackage (const juce::File& file, const juce::String& rig)
{
    // The builder takes ownership of the streams handed to addEntry, so they are not deleted here.
    // Each stream keeps its own copy of its data.
    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (rig.toRawUTF8(), rig.getNumBytesAsUTF8(), true), 9, "rig.json", {});
    // 64 KiB of zeros stands in for a capture under a name the rig document refers to; it
    // compresses to very little, so the archives stay small on disk.
    juce::MemoryBlock capture (64 * 1024, true);
    builder.addEntry (new juce::MemoryInputStream (capture, true), 6, "g1.nam", {});
    juce::FileOutputStream out (file);
    // FileOutputStream opens an existing file at its end, so without the rewind and the truncation
    // a rewrite would append to the old archive.
    out.setPosition (0);
    out.truncate();
    builder.writeToStream (out, nullptr);
}

void buildDevicesFolder (const juce::File& devices)
{
    for (int i = 0; i < numPackages; ++i)
    {
        // Every fifth package goes into one of three sub-folders: 0 into "Sub 0", 5 into "Sub 2",
        // 10 into "Sub 1". The empty string leaves the others in the devices folder itself.
        const auto folder = devices.getChildFile (i % 5 == 0 ? "Sub " + juce::String (i % 3) : juce::String());
        folder.createDirectory();
        const auto name = "Device " + juce::String (i);
        // Parity is independent of the step of five, so both kinds occur in the sub-folders: 50
        // archives (0, 10, 20, ...) and 50 folders (5, 15, 25, ...).
        if (i % 2 == 0)
        {
            writeZipPackage (folder.getChildFile (name + ".meridianrig.zip"), rigDocument (i));
        }
        else
        {
            const auto package = folder.getChildFile (name);
            package.createDirectory();
            package.getChildFile ("rig.json").replaceWithText (rigDocument (i));
        }
    }
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main()
{
    // A name not yet in use keeps leftovers of another run out of the count, and makes the
    // recursive delete below remove only what this run made.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("device-scan-bench", {}, false);
    const auto devices = root.getChildFile ("Devices");
    devices.createDirectory();
    buildDevicesFolder (devices);

    std::printf ("device scan: %d packages (half zip archives, half folders, a fifth in sub-folders), %d runs\n",
                 numPackages, numRuns);

    std::vector<double> times;
    int listed = 0;
    (void) meridian::device::DeviceLibrary::scanRoots (2, {}, devices, {}); // warm the file cache
    for (int run = 0; run < numRuns; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto list = meridian::device::DeviceLibrary::scanRoots (2, {}, devices, {});
        // Taken before the list is read or destroyed, so only the scan itself is timed.
        times.push_back (millisecondsSince (start));
        listed = list.size();
        std::printf ("run %d: %.2f ms, %d listed\n", run + 1, times.back(), listed);
    }
    root.deleteRecursively();

    std::sort (times.begin(), times.end());
    // The sort above is what makes the middle entry the median and the last one the worst.
    const double median = times[times.size() / 2];
    std::printf ("worst %.2f ms\n", times.back());
    // 1000 turns milliseconds into microseconds: a median of 50 ms over 500 packages is 100 us
    // each.
    std::printf ("scan of %d packages: median %.2f ms, %.1f us per package\n", listed, median, 1000.0 * median / numPackages);
    return listed == numPackages ? 0 : 1;
}
