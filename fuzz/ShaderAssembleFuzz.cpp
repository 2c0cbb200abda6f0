// Arbitrary text as a shader source with include lines: expanding it against the embedded table
// and a few snippets must end, without crashing, in bounded output.
#include "vesper/sky/ShaderData.h"
#include "vesper/sky/ShaderPreprocessor.h"

#include <algorithm>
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
    // The most one include line can bring in: a snippet, or an embedded file with its own includes
    // expanded (a self-include always ends too deep). Other lines pass as they are, and an
    // include line has at least 12 characters.
    static const std::size_t longestInclude = [&]
    {
        std::size_t most = 0;
        for (const auto& snippet : snippets)
            most = std::max (most, snippet.text.size());
        for (const auto& entry : meridian::shaders::shaderData())
            most = std::max (most, meridian::shaders::source (entry.path, snippets).size());
        return most;
    }();
    const auto out = meridian::shaders::assemble (source, fetch, snippets);
    if (out.size() > size + size / 12 * longestInclude)
        std::abort();
    (void) meridian::shaders::fragmentToV3 (out, "#version 150\n");
    return 0;
}
