/*
 * Builds the text handed to a GLSL compiler. source looks a path up in the embedded table and
 * assemble expands it line by line, going down into fetched files; the V3 functions are a separate
 * step that rewords finished text. No state is kept between calls, and a failure anywhere below
 * empties the whole result.
 */
#include "vesper/sky/ShaderPreprocessor.h"

#include "vesper/sky/ShaderData.h"

namespace meridian::shaders
{
namespace
{
constexpr std::string_view includeWord = "#include ";
// The outermost text is depth 0, so texts at depths 0 to 7 may fetch and one at depth 8 may not.
// This also ends a file that includes itself.
constexpr int deepestInclude = 7;

bool expand (std::string_view text, int depth, const Fetch& fetch, const std::vector<Written>& snippets, std::string& out)
{
    size_t start = 0;
    while (start < text.size())
    {
        const auto newline = text.find ('\n', start);
        const auto end = newline == std::string_view::npos ? text.size() : newline + 1;
        const auto line = text.substr (start, end - start);
        const auto body = newline == std::string_view::npos ? line : line.substr (0, line.size() - 1);
        start = end;

        if (body.size() < includeWord.size() || body.substr (0, includeWord.size()) != includeWord)
        {
            out.append (line);
            continue;
        }
        // Nine characters of the include word, two delimiters and a name of at least one:
        // "#include <a>" just fits.
        if (body.size() < 12)
            return false;
        const char open = body[9];
        const char close = body.back();
        // "#include <noise>" has 16 characters, so the name is the 5 from index 10. The closing
        // mark must end the line; even a trailing space fails.
        const auto name = body.substr (10, body.size() - 11);
        if (open == '<')
        {
            if (close != '>')
                return false;
            const Written* found = nullptr;
            for (const auto& snippet : snippets)
                if (snippet.name == name)
                {
                    found = &snippet;
                    break;
                }
            if (found == nullptr)
                return false;
            // The include line's own newline is dropped, so a snippet without one at its end runs
            // into the next line. Include lines inside a snippet are not expanded.
            out.append (found->text);
        }
        else if (open == '"' && close == '"')
        {
            if (! fetch || depth > deepestInclude)
                return false;
            const auto fetched = fetch (name);
            if (fetched.empty() || ! expand (fetched, depth + 1, fetch, snippets, out))
                return false;
        }
        else
        {
            return false;
        }
    }
    return true;
}

std::string replaceAll (std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve (text.size());
    size_t start = 0;
    for (auto at = text.find (from); at != std::string_view::npos; at = text.find (from, start))
    {
        out.append (text.substr (start, at - start));
        out.append (to);
        // Goes on after the match, so replaced text is not searched again. `from` must not be
        // empty, or the search would never advance.
        start = at + from.size();
    }
    out.append (text.substr (start));
    return out;
}
} // namespace

std::string_view file (std::string_view path) noexcept
{
    const auto slash = path.rfind ('/');
    const auto fileName = slash == std::string_view::npos ? path : path.substr (slash + 1);
    for (const auto& entry : shaderData())
        if (path == entry.path)
            return fileName == entry.fileName ? std::string_view (entry.bytes, entry.size) : std::string_view {};
    return {};
}

std::string assemble (std::string_view source, const Fetch& fetch, const std::vector<Written>& snippets)
{
    std::string out;
    if (source.empty())
        return out;
    out.reserve (2 * source.size());
    if (! expand (source, 0, fetch, snippets, out))
        return {};
    return out;
}

std::string source (std::string_view path, const std::vector<Written>& snippets)
{
    return assemble (file (path), [] (std::string_view p) { return file (p); }, snippets);
}

std::string vertexToV3 (std::string_view source, std::string_view header)
{
    if (header.empty())
        return std::string (source);
    return std::string (header) + replaceAll (replaceAll (source, "attribute", "in"), "varying", "out");
}

std::string fragmentToV3 (std::string_view source, std::string_view header)
{
    if (header.empty())
        return std::string (source);
    const auto words = replaceAll (replaceAll (replaceAll (source, "varying", "in"), "texture2D", "texture"), "gl_FragColor", "fragColor");
    // The header comes first because GLSL wants #version ahead of any declaration; it must bring
    // its own newline.
    return std::string (header) + "out  vec4 fragColor;\n" + words;
}
} // namespace meridian::shaders
