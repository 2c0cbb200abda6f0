// Arbitrary text as a shader source with include lines: expanding it against the embedded table
// and a few snippets must end, without crashing, in bounded output.
#include "vesper/sky/ShaderPreprocessor.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::string_view source (reinterpret_cast<const char*> (data), size);
    const std::vector<meridian::shaders::Written> snippets { { "a", "float a;\n" }, { "b", "#include <a>\n" } };
    const auto fetch = [&] (std::string_view path) -> std::string_view
    {
        return path == "self" ? source : meridian::shaders::file (path);
    };
    const auto out = meridian::shaders::assemble (source, fetch, snippets);
    if (out.size() > 9 * size + 9 * 20000)
        std::abort();
    (void) meridian::shaders::fragmentToV3 (out, "#version 150\n");
    return 0;
}
