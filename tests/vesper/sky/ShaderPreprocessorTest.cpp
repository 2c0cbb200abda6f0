/*
 * Runs the shader text steps on small made-up sources, then on the embedded sky shaders.
 * assemble() expands quoted includes through a fetch function and bracketed ones from a list of
 * snippets, and a single include that fails empties the whole result. vertexToV3() and
 * fragmentToV3() swap GLSL words by plain text replacement, blind to word boundaries, which is why
 * the sky shaders' identifiers are checked one by one.
 */
#include "vesper/sky/ShaderData.h"
#include "vesper/sky/ShaderPreprocessor.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace
{
using namespace meridian::shaders;

const std::map<std::string_view, std::string_view> files {
    { "a.glsl", "float a;\n" },
    { "nest.glsl", "#include \"a.glsl\"\nfloat n;\n" },
    { "self.glsl", "#include \"self.glsl\"\n" },
    { "empty.glsl", "" },
};

// An unknown path gives an empty view, the same as a file without content, so assemble() cannot
// tell the two apart and both cases expect a failure.
std::string_view fetchFile (std::string_view path)
{
    const auto found = files.find (path);
    return found == files.end() ? std::string_view {} : found->second;
}

TEST (ShaderPreprocessor, IncludeLinesExpandOrFailTheWholeSource)
{
    const std::vector<Written> snippets { { "lit", "float lit;\n" }, { "bare", "float bare" } };
    struct Case
    {
        const char* name;
        std::string_view source;
        std::string expected;
    };
    // An empty expected string means the whole source was refused: in the CR LF include case even
    // the good line before it is dropped. Only for the empty source is it the ordinary result.
    const Case cases[] = {
        { "no includes", "void main() {}\n", "void main() {}\n" },
        { "last line without newline", "a\nb", "a\nb" },
        { "snippet", "#include <lit>\nx;\n", "float lit;\nx;\n" },
        { "snippet without newline joins the next line", "#include <bare>\n;x\n", "float bare;x\n" },
        { "file, nested", "#include \"nest.glsl\"\nmain\n", "float a;\nfloat n;\nmain\n" },
        { "indented include is plain text", " #include <lit>\n", " #include <lit>\n" },
        { "two spaces after the keyword", "#include  <lit>\n", "" },
        { "name without delimiters", "#include lit\n", "" },
        { "too short", "#include <>\n", "" },
        { "unclosed snippet", "#include <lit\n", "" },
        { "unknown snippet", "#include <dark>\n", "" },
        { "space after the delimiter", "#include <lit> \n", "" },
        { "CR LF include fails", "a\r\n#include <lit>\r\n", "" },
        { "CR LF plain lines stay", "a\r\nb\r\n", "a\r\nb\r\n" },
        { "missing file", "#include \"none.glsl\"\n", "" },
        { "empty file", "#include \"empty.glsl\"\n", "" },
        { "self include passes depth 8", "#include \"self.glsl\"\n", "" },
        { "empty source", "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (assemble (c.source, fetchFile, snippets), c.expected);
    }
    // With no fetch function at all a quoted include fails like a missing file.
    EXPECT_EQ (assemble ("#include \"a.glsl\"\n", nullptr, {}), "");
}

TEST (ShaderPreprocessor, FilesNestDownToDepthEightAndNoFurther)
{
    std::map<std::string, std::string> chain;
    for (int i = 0; i < 10; ++i)
        chain["f" + std::to_string (i)] = "#include \"f" + std::to_string (i + 1) + "\"\n";
    chain["f10"] = "end\n";
    // Looks the chain up at call time, so the edits between the assemble() calls take effect. The
    // returned view stays valid because the map's strings are not touched while a call runs.
    const Fetch fetch = [&] (std::string_view path) -> std::string_view
    {
        const auto found = chain.find (std::string (path));
        return found == chain.end() ? std::string_view {} : std::string_view (found->second);
    };
    // The source is depth 0; f(k) is expanded at depth k + 1.
    chain["f7"] = "end\n";
    // Here f7 is expanded at depth 8, the deepest allowed.
    EXPECT_EQ (assemble ("#include \"f0\"\n", fetch, {}), "end\n");
    chain["f7"] = "#include \"f8\"\n";
    chain["f8"] = "end\n";
    // Now f8 would be at depth 9, so the result is empty although f8 exists.
    EXPECT_EQ (assemble ("#include \"f0\"\n", fetch, {}), "");
}

TEST (ShaderPreprocessor, EmbeddedFilesAreFoundByTheirWholePath)
{
    EXPECT_NE (file ("vesper/sky.frag").find ("gl_FragColor"), std::string_view::npos);
    EXPECT_NE (file ("vesper/sky.vert").find ("attribute vec2 position"), std::string_view::npos);
    EXPECT_TRUE (file ("sky.frag").empty());
    EXPECT_TRUE (file ("vesper/sky.fra").empty());
    EXPECT_TRUE (file ("").empty());
    // The sky's fragment shader has no include lines, so assembling it without snippets must
    // change nothing.
    EXPECT_EQ (source ("vesper/sky.frag", {}), std::string (file ("vesper/sky.frag")));
}

TEST (ShaderPreprocessor, Glsl3RewritesEveryMatchAndNothingWithoutAHeader)
{
    const std::string header = "#version 150\n";
    // The replacement reaches into identifiers and comments too: myvaryingX becomes myoutX.
    EXPECT_EQ (vertexToV3 ("attribute vec2 p; varying float myvaryingX; // varying\n", header),
               "#version 150\nin vec2 p; out float myoutX; // out\n");
    // In a fragment shader varying turns into in, not out, and a declaration of fragColor is put
    // between the header and the text.
    EXPECT_EQ (fragmentToV3 ("varying float v; void main() { gl_FragColor = texture2D (s, c); }\n", header),
               "#version 150\nout  vec4 fragColor;\nin float v; void main() { fragColor = texture (s, c); }\n");
    const std::string_view text = "attribute varying texture2D gl_FragColor\r\n";
    EXPECT_EQ (vertexToV3 (text, ""), text);
    EXPECT_EQ (fragmentToV3 (text, ""), text);
}

// The sky's own shaders: plain LF text, twelve uniforms exactly, and no identifier that the
// GLSL 3 rewrites would cut into.
TEST (ShaderPreprocessor, TheSkyShadersSurviveTheirRewrites)
{
    const auto vert = std::string (file ("vesper/sky.vert"));
    const auto frag = std::string (file ("vesper/sky.frag"));
    for (const auto* text : { &vert, &frag })
    {
        EXPECT_EQ (text->find ('\r'), std::string::npos);
        EXPECT_EQ (text->find ("#include"), std::string::npos);
        const std::regex word ("[A-Za-z_][A-Za-z0-9_]*");
        for (auto it = std::sregex_iterator (text->begin(), text->end(), word); it != std::sregex_iterator(); ++it)
        {
            const auto id = it->str();
            // A touched word is fine only as the whole identifier; a name that merely contains
            // one, as myvaryingX does, would be cut.
            for (const char* touched : { "attribute", "varying", "texture2D", "gl_FragColor", "fragColor" })
                if (id.find (touched) != std::string::npos)
                {
                    EXPECT_EQ (id, touched) << "identifier " << id << " would be rewritten";
                }
            // The rewrites bring in these two words as qualifiers, so a variable with either name
            // would clash.
            EXPECT_NE (id, "in");
            EXPECT_NE (id, "out");
        }
    }
    // The loop above lets the exact word through, yet the rewrite declares this name itself, so it
    // must not appear at all.
    EXPECT_EQ (frag.find ("fragColor"), std::string::npos);

    const std::regex uniform ("uniform\\s+\\w+\\s+(\\w+)\\s*;");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator (frag.begin(), frag.end(), uniform); it != std::sregex_iterator(); ++it)
        names.push_back ((*it)[1].str());
    const std::vector<std::string> expected { "uOrigin", "uSize", "uTravel", "uSpeed", "uWarp", "uFocus",
                                              "uRoll", "uSlide", "uDrift", "uCloudDrift", "uShine", "uCloudShine" };
    // Comparing whole vectors fixes the order and the count as well as the names.
    EXPECT_EQ (names, expected);
    EXPECT_EQ (vert.find ("uniform"), std::string::npos);
}

TEST (ShaderPreprocessor, TheTableKeepsPathsAndFileNamesApart)
{
    for (const auto& entry : shaderData())
    {
        const std::string_view path (entry.path);
        // For a path without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path
        // is compared.
        EXPECT_EQ (path.substr (path.rfind ('/') + 1), entry.fileName);
        EXPECT_EQ (file (path).size(), entry.size);
    }
}
} // namespace
