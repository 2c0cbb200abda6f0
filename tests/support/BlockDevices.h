#pragma once

#include "capture/devices/DeviceLibrary.h"
#include "tests/support/DelayCapture.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace vesper::test
{
/** Runs the message queue on the calling (message) thread until `done` holds or `timeoutMs` passes;
    true when `done` held. */
bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs = 20000);

/** Decaying plucked harmonics at 48 kHz, restarted every 0.25 s. */
std::vector<float> pluckedSignal (size_t numSamples);

/** Dispatches the messages already waiting on the calling (message) thread. */
void dispatchPendingMessages();

/** Writes a package folder `name` with `rigJson` as its rig.json; each (member, bytes) pair beside it. */
void writePackageFolder (const juce::File& devices, const juce::String& name, const juce::String& rigJson,
                         const std::vector<std::pair<juce::String, juce::MemoryBlock>>& members);

/** A "Devices" folder in a private temp folder, filled with packages made from the shared fixtures:
    - "Mesa" and "Standard": one real capture each ("Mesa Mk3 HiGain.nam", "wavenet_a1_standard.nam");
    - "Sweep": a gain control "gain" (sweep 10) over linear captures: "low.nam" (x1) at "0" and "5",
      "high.nam" (x-0.25, 7 samples late, output_db -6) at "10"; no stored clean matches;
    - "Broken": a capture file that is not JSON; "Missing": a capture file the package lacks.
    `ok` is false when a fixture is absent. */
struct BlockDevicesFolder
{
    BlockDevicesFolder();
    /** The same packages in `devicesFolder` (made when missing), for code that scans a fixed
        place such as the product's user folder; the packages are removed afterwards. */
    explicit BlockDevicesFolder (const juce::File& devicesFolder);
    ~BlockDevicesFolder();

    BlockDevicesFolder (const BlockDevicesFolder&) = delete;
    BlockDevicesFolder& operator= (const BlockDevicesFolder&) = delete;

    [[nodiscard]] juce::Array<meridian::device::DeviceLibrary::Pack> scan() const;

    juce::File root;
    juce::File devices;
    bool ok = false;

private:
    void fill();
};
} // namespace vesper::test

/** Skips the calling test, saying why, when the packages of `folder` could not be made. */
#define VESPER_REQUIRE_DEVICES(folder)                                                     \
    if (! (folder).ok)                                                                     \
    GTEST_SKIP() << "device fixtures are absent (../shared/fixtures not found)"
