/*
 * Fills named placeholders in a text in one left-to-right pass, copying everything else byte for
 * byte.
 */
#include "appkit/texts/TextFill.h"

#include <string>

namespace quillmark::appkit
{
juce::String fill (const juce::String& pattern, const std::vector<PlaceholderArg>& args)
{
    // Byte-wise over UTF-8: "{" and "}" never occur inside a multi-byte sequence.
    const std::string text = pattern.toStdString();
    std::vector<std::string> names, values;
    for (const auto& arg : args)
    {
        names.push_back (arg.name.toStdString());
        values.push_back (arg.value.toStdString());
    }

    std::string out;
    out.reserve (text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '{')
        {
            const auto close = text.find ('}', i + 1);
            if (close != std::string::npos)
            {
                const auto name = text.substr (i + 1, close - i - 1);
                const std::string* value = nullptr;
                for (std::size_t a = 0; a < names.size(); ++a)
                    if (names[a] == name)
                        value = &values[a];
                if (value != nullptr)
                {
                    out += *value;
                    // The loop's own increment then steps past the "}", so an inserted value is
                    // never scanned again: a value of "{b}" stays as those three characters.
                    i = close;
                    continue;
                }
            }
        }
        // After an unknown name only the "{" is copied here and the scan goes on behind it: with a
        // = 1, "{x{a}" becomes "{x1".
        out += text[i];
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}
} // namespace quillmark::appkit
