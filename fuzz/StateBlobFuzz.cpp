// Bytes through the plug-in state's reader alone (the framework's binary form, text checks,
// depth bound, XML to tree): no processor and no block, so thousands of inputs a second. A tree
// it gives is never deeper than the depth walk said of its text.
#include "fuzz/detail/TreeDepth.h"
#include "processor/StateBlob.h"
#include "resources/NestingDepth.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto tree = meridian::StateBlob::read (data, static_cast<int> (std::min<std::size_t> (size, 1 << 30)));
    if (! tree.isValid())
        return 0;
    // The text as the reader takes it: the stored length, cut to the block.
    const auto stored = static_cast<std::size_t> (juce::ByteOrder::littleEndianInt (data + 4));
    const auto text = std::string_view (reinterpret_cast<const char*> (data) + 8, std::min (size - 8, stored));
    if (vesper::fuzz::treeDepth (tree) > meridian::NestingDepth::ofXml (text).depth)
        std::abort();
    return 0;
}
