#pragma once

#include <cstddef>
#include <string_view>

namespace meridian::detail
{
/** Visits each byte of `text` that stands outside a string as the framework's JSON reader
    quotes them (either quote, backslash escapes), the opening quotes included, up to the first
    zero byte. `visit (index)` returns the index it has read up to, so it can take a run. */
template <typename Visit>
void forEachOutsideJsonStrings (std::string_view text, Visit&& visit)
{
    char quote = 0;
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i)
    {
        const char c = text[i];
        if (quote != 0)
        {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        i = visit (i);
    }
}
} // namespace meridian::detail
