// Feeds arbitrary text to the rig description reader, which must never throw or crash.

#include "capture/devices/RigReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    bool ok = false;
    const auto rig = meridian::device::readRig ({ reinterpret_cast<const char*> (data), size }, ok);
    if (! ok && ! rig.stages.empty())
        __builtin_trap(); // a refused document never carries stages
    for (const auto& stage : rig.stages)
        for (const auto& tone : stage.tones)
            if (tone.name.empty() || tone.positions.empty() == tone.sections.empty())
                __builtin_trap();
    return 0;
}
