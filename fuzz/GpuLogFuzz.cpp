// Arbitrary bytes as an existing "gpu.log", then one entry written to it: the writer must not
// crash, must not throw, and must leave the log within its bound.
#include "face/export/GpuLog.h"
#include "resources/UserFolders.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const juce::File home = []
    {
        const auto folder = juce::File::createTempFile ("gpu-log-fuzz");
        folder.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();
    (void) home;
    if (size > 600000)
        return 0;
    const auto log = meridian::userFolder ("VesperAmp").getChildFile ("gpu.log");
    log.getParentDirectory().createDirectory();
    log.replaceWithData (data, size);
    const std::string message (reinterpret_cast<const char*> (data), std::min<std::size_t> (size, 4000));
    meridian::face::writeGpuLog ("Vesper Amp  fuzz", message, message);
    if (log.getSize() > 262144 + 16000)
        std::abort();
    return 0;
}
