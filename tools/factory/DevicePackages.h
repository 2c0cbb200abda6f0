#pragma once

#include "tools/factory/FactoryFile.h"

#include <vector>

namespace vesper::factory
{
/** The four factory preamps as ".meridianrig.zip" packages at the Factory folder's top:
    rig.json and one capture per gain position. The high-gain preamp's top position is
    stored packed ("NAMZ"). Members carry a fixed time stamp, so packages are reproducible. */
class DevicePackages
{
public:
    /** "<display name>.meridianrig.zip", in channel order. */
    [[nodiscard]] static std::vector<juce::String> fileNames();

    /** The packages; `phrase` is the capture levelling input. */
    [[nodiscard]] static FactoryFiles files (const std::vector<float>& phrase);

    /** The gain position stored packed for voicing `index`, or -1. */
    [[nodiscard]] static int packedPosition (std::size_t index);
};
} // namespace vesper::factory
