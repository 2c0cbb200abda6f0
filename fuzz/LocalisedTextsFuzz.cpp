// Arbitrary bytes as the language variables (read as the environment is, invalid UTF-8 as empty) and a text to fill: the input is cut at NUL bytes
// into LANGUAGE, LC_ALL, LC_MESSAGES, LANG, a pattern and name/value pairs. The language is
// always a supported code, and filling without arguments gives the pattern back.
#include "appkit/texts/LanguageTable.h"
#include "appkit/texts/Localisation.h"
#include "appkit/texts/TextFill.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace quillmark::appkit;
    std::vector<juce::String> parts;
    std::string part;
    for (std::size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
        {
            parts.push_back (environmentText (part.c_str()));
            part.clear();
        }
        else
        {
            part += (char) data[i];
        }
    }
    parts.push_back (environmentText (part.c_str()));
    parts.resize (std::max<std::size_t> (parts.size(), 5));

    static const char* const names[] = { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" };
    const auto language = languageFromEnvironment ([&] (const char* name) {
        for (std::size_t i = 0; i < 4; ++i)
            if (std::strcmp (name, names[i]) == 0)
                return parts[i];
        return juce::String();
    });
    if (languageTable (language) == nullptr || languageTable (normaliseLanguage (parts[0])) == nullptr)
        std::abort();

    const auto& pattern = parts[4];
    if (fill (pattern, {}) != pattern)
        std::abort();
    std::vector<PlaceholderArg> args;
    for (std::size_t i = 5; i + 1 < parts.size(); i += 2)
        args.push_back ({ parts[i], parts[i + 1] });
    (void) fill (tr (pattern, language), args);
    return 0;
}
