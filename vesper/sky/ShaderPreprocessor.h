#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace meridian::shaders
{
/** A named snippet that an include line "#include <name>" pastes in as it is. */
struct Written
{
    std::string_view name;
    std::string text;
};

using Fetch = std::function<std::string_view (std::string_view path)>;

/** The embedded file at exactly this path, or an empty view. */
std::string_view file (std::string_view path) noexcept;

/** The source with its include lines expanded: "<name>" pastes a snippet, a quoted name
    expands a fetched file (nested at most 8 deep). Any malformed include, missing snippet or
    file, or too deep a nesting gives an empty string, which the GL compiler then refuses. */
std::string assemble (std::string_view source, const Fetch& fetch, const std::vector<Written>& snippets);

/** assemble of the embedded file at path, fetching includes from the embedded table. */
std::string source (std::string_view path, const std::vector<Written>& snippets);

/** With a header ("#version 150\n"), the header and the GLSL 1.x vertex source in GLSL 3
    words; with an empty header the source unchanged. */
std::string vertexToV3 (std::string_view source, std::string_view header);

/** As vertexToV3 for a fragment source, which also gets its own colour output. */
std::string fragmentToV3 (std::string_view source, std::string_view header);
} // namespace meridian::shaders
