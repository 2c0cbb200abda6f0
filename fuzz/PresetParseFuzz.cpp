// Bytes through the preset reader's parse alone (text checks, depth bound, XML, tree checks):
// no processor, so thousands of inputs a second. A preset it accepts is never deeper than the
// depth walk said, and a refusal always says why.
#include "fuzz/detail/TreeDepth.h"
#include "processor/channels/PresetFile.h"
#include "resources/NestingDepth.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using meridian::NestingDepth;
    const auto walked = NestingDepth::ofXml (std::string_view (reinterpret_cast<const char*> (data), size)).depth;
    for (const bool bass : { false, true })
    {
        const auto read = meridian::channels::PresetFile::parse (data, size, bass);
        if (read.error.isEmpty() != read.tree.isValid())
            std::abort();
        if (read.tree.isValid() && (! read.tree.hasType ("state") || vesper::fuzz::treeDepth (read.tree) > walked))
            std::abort();
    }
    return 0;
}
