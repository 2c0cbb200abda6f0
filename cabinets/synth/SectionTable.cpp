/*
 * Parses sectioned key=value text and answers lookups with inheritance resolved. Parsing gathers
 * the sections first, then separates the option sections and writes the enabled ones into their
 * targets. Lookups work on that finished table, so option values count as a target's own keys and
 * win over inherited ones.
 */
#include "cabinets/synth/SectionTable.h"

namespace cabir::synth
{
namespace
{
    // The carriage return is included so that lines ending in CRLF parse like the others.
    bool isBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\r'; }

    std::string_view trimmed (std::string_view s) noexcept
    {
        while (! s.empty() && isBlank (s.front()))
            s.remove_prefix (1);
        while (! s.empty() && isBlank (s.back()))
            s.remove_suffix (1);
        return s;
    }

    std::string_view spaceTrimmed (std::string_view s) noexcept
    {
        while (! s.empty() && s.front() == ' ')
            s.remove_prefix (1);
        while (! s.empty() && s.back() == ' ')
            s.remove_suffix (1);
        return s;
    }

    struct Option
    {
        std::string target;
        SectionMap values;
    };
} // namespace

void layOver (SectionMap& base, const SectionMap& top)
{
    for (const auto& [key, value] : top)
        base[key] = value;
}

SectionTable parseTable (std::string_view text, const std::vector<std::string>& disabledOptions)
{
    SectionTable working;
    std::size_t start = 0;
    while (start < text.size())
    {
        auto end = text.find ('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr (start, end - start);
        start = end + 1;

        // A # starts a comment anywhere in the line, so no name or value can contain one.
        if (const auto hash = line.find ('#'); hash != std::string_view::npos)
            line = line.substr (0, hash);
        line = trimmed (line);
        if (line.empty())
            continue;

        if (line.front() == '[' && line.back() == ']' && line.size() >= 2)
        {
            working.push_back ({ std::string (trimmed (line.substr (1, line.size() - 2))), {} });
            continue;
        }
        // The first equals sign splits the line: a = b=c stores b=c under a. Pairs above the first
        // header have no section to go to and are skipped.
        const auto equals = line.find ('=');
        if (equals == std::string_view::npos || working.empty())
            continue;
        working.back().values[std::string (trimmed (line.substr (0, equals)))] =
            std::string (trimmed (line.substr (equals + 1)));
    }

    SectionTable table;
    std::vector<Option> options;
    for (auto& section : working)
    {
        const std::string_view name = section.name;
        const auto colon = name.find (':');
        if (name.starts_with ("option ") && colon != std::string_view::npos)
        {
            // The prefix has seven characters and no colon, so colon - 7 cannot go below zero.
            // [option bright:box] yields the name bright and the target box.
            const std::string optionName (spaceTrimmed (name.substr (7, colon - 7)));
            bool disabled = false;
            for (const auto& d : disabledOptions)
                disabled = disabled || d == optionName;
            if (! disabled)
                options.push_back ({ std::string (spaceTrimmed (name.substr (colon + 1))), std::move (section.values) });
            continue;
        }
        table.push_back (std::move (section));
    }

    // Options are applied once all sections are gathered, so one may stand above its target; for
    // the same key the later option wins. An option's label is not copied.
    for (const auto& option : options)
        for (auto& section : table)
            if (section.name == option.target)
                for (const auto& [key, value] : option.values)
                    if (key != "label")
                        section.values[key] = value;
    return table;
}

SectionMap resolveSection (const SectionTable& table, std::string_view name, int depth)
{
    SectionMap result;
    for (const auto& section : table)
    {
        if (section.name != name)
            continue;
        // Depths 0 to 7 follow parents; at depth 8 a section gives only its own keys.
        if (const auto found = section.values.find ("inherit"); found != section.values.end() && depth <= 7)
        {
            std::string_view list = found->second;
            std::size_t pos = 0;
            while (pos <= list.size())
            {
                auto comma = list.find (',', pos);
                if (comma == std::string_view::npos)
                    comma = list.size();
                const auto piece = spaceTrimmed (list.substr (pos, comma - pos));
                pos = comma + 1;
                if (! piece.empty())
                    layOver (result, resolveSection (table, piece, depth + 1));
            }
        }
        // Own keys go on after the parents so that they win. With two sections of one name, the
        // second one's parents also cover the first one's own keys.
        layOver (result, section.values);
    }
    return result;
}
} // namespace cabir::synth
