#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vesper::factory
{
/** One generated file: its path inside the Factory folder ("/" separated) and its bytes. */
struct FactoryFile
{
    juce::String relativePath;
    juce::MemoryBlock bytes;
};

using FactoryFiles = std::vector<FactoryFile>;
} // namespace vesper::factory
