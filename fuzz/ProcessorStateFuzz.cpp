// Feeds arbitrary bytes to AmpProcessor::setStateInformation, then runs a block.
#include "fuzz/detail/FuzzedProcessor.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = vesper::fuzz::FuzzedProcessor::get();
    processor.setStateInformation (data, static_cast<int> (size));
    vesper::fuzz::FuzzedProcessor::runFiniteBlock (processor);
    return 0;
}
