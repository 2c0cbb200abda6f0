/*
 * Gives tests a message pump, a synthetic plucked signal and a folder of device packages on disk.
 * Both folder constructors choose the place and then call fill(), which writes the packages and
 * sets ok as its last step. scan() reads that place back through the device library. The
 * destructor goes by root to decide whether the whole tree or just the named packages are deleted.
 */
#include "tests/support/BlockDevices.h"

#include "tests/support/Fixtures.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace vesper::test
{
bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The condition is tested before the deadline, so one that already holds returns true without
    // dispatching anything.
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        // With true the call returns false at once on an empty queue; the short sleep then keeps
        // the loop from spinning while other threads work.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

void dispatchPendingMessages()
{
    // The cap ends the loop even when each message handled posts another one.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** Decaying plucked harmonics, restarted every 0.25 s. */
std::vector<float> pluckedSignal (size_t numSamples)
{
    std::vector<float> x (numSamples);
    for (size_t n = 0; n < numSamples; ++n)
    {
        // 12000 samples are 0.25 s at 48 kHz, so time starts again from zero there: sample 12001
        // equals sample 1.
        const double t = (double) (n % 12000) / 48000.0;
        double v = 0.0;
        for (int h = 1; h <= 5; ++h)
            v += std::sin (2.0 * M_PI * 110.0 * h * t) / h;
        // The harmonic weights 1 + 1/2 + ... + 1/5 add up to about 2.28, so the peak stays below
        // 0.3 * 2.28 = 0.69. The envelope has fallen to exp(-1.5), about 0.22, when the next pluck
        // starts.
        x[n] = (float) (0.3 * v * std::exp (-6.0 * t));
    }
    return x;
}

// Writing to an existing name replaces rig.json and the given members but leaves other files in
// that folder alone.
void writePackageFolder (const juce::File& devices, const juce::String& name, const juce::String& rigJson,
                         const std::vector<std::pair<juce::String, juce::MemoryBlock>>& members)
{
    const auto folder = devices.getChildFile (name);
    folder.createDirectory();
    folder.getChildFile ("rig.json").replaceWithText (rigJson);
    for (const auto& [member, bytes] : members)
        folder.getChildFile (member).replaceWithData (bytes.getData(), bytes.getSize());
}

namespace
{
// Both strings are pasted into the JSON unescaped, so they must not contain quotes or backslashes.
juce::String singleRig (const juce::String& id, const juce::String& file)
{
    return R"({"format": "meridianrig", "schema": 1, "rig_id": ")" + id + R"(", "chain": [{"kind": "nam", "files": [{"file": ")"
           + file + R"("}]}]})";
}

juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

juce::MemoryBlock textBlock (const std::string& text) { return { text.data(), text.size() }; }
} // namespace

BlockDevicesFolder::BlockDevicesFolder()
{
    // mkdtemp overwrites the X's in place, which is why this is a writable array and not a literal
    // pointer.
    char name[] = "/tmp/vesper-block-XXXXXX";
    if (const char* made = ::mkdtemp (name))
        root = juce::File (made);
    devices = root.getChildFile ("Devices");
    fill();
}

BlockDevicesFolder::BlockDevicesFolder (const juce::File& devicesFolder)
{
    // root stays empty, which tells the destructor that the folder belongs to the caller and must
    // itself be kept.
    devices = devicesFolder;
    fill();
}

void BlockDevicesFolder::fill()
{
    devices.createDirectory();

    const auto mesa = fixture ("real/nam/Mesa Mk3 HiGain.nam");
    const auto standard = fixture ("capture/wavenet_a1_standard.nam");
    const auto broken = fixture ("broken/nam_not_json.nam");
    // One absent fixture is enough to stop before any package is written, with ok still false.
    if (mesa == juce::File() || standard == juce::File() || broken == juce::File())
        return;

    writePackageFolder (devices, "Mesa", singleRig ("mesa", "Mesa Mk3 HiGain.nam"), { { "Mesa Mk3 HiGain.nam", contentsOf (mesa) } });
    // The member name must match the file named in the rig; the fixture's own name may differ, as
    // here.
    writePackageFolder (devices, "Standard", singleRig ("standard", "standard.nam"), { { "standard.nam", contentsOf (standard) } });
    writePackageFolder (devices, "Broken", singleRig ("broken", "broken.nam"), { { "broken.nam", contentsOf (broken) } });
    // No member is passed, so the rig points at a file that does not exist.
    writePackageFolder (devices, "Missing", singleRig ("missing", "absent.nam"), {});
    writePackageFolder (devices, "Sweep",
                        R"({"format": "meridianrig", "schema": 1, "rig_id": "sweep", "chain": [{"kind": "nam",
                            "controls": [{"name": "gain", "role": "gain", "values": ["0", "10"], "sweep": 10}],
                            "files": [{"file": "low.nam", "settings": {"gain": "0"}},
                                      {"file": "low.nam", "settings": {"gain": "5"}},
                                      {"file": "high.nam", "settings": {"gain": "10"}, "output_db": -6}]}]})",
                        { { "low.nam", textBlock (delayCaptureText (0, 1.0f)) }, { "high.nam", textBlock (delayCaptureText (7, -0.25f)) } });
    ok = true;
}

BlockDevicesFolder::~BlockDevicesFolder()
{
    // The names in the list have to match those written by fill(); a package added there and not
    // here would stay behind in the caller's folder.
    if (root != juce::File())
        root.deleteRecursively();
    else
        for (const char* name : { "Mesa", "Standard", "Broken", "Missing", "Sweep" })
            devices.getChildFile (name).deleteRecursively();
}

juce::Array<meridian::device::DeviceLibrary::Pack> BlockDevicesFolder::scan() const
{
    return meridian::device::DeviceLibrary::scanRoots (2, {}, devices, {});
}
} // namespace vesper::test
