#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cabir::synth
{
/** Key/value map of one section, keys in byte order. */
using SectionMap = std::map<std::string, std::string>;

/** One named section of a cabinet synthesis text. */
struct Section
{
    std::string name;
    SectionMap values;
};

/** The sections of one text in header order, options already laid over their targets. */
using SectionTable = std::vector<Section>;

/** Reads a cabinet synthesis text. Never fails on content: malformed lines are skipped.
    Options named in `disabledOptions` are dropped instead of applied. Any thread. */
[[nodiscard]] SectionTable parseTable (std::string_view text, const std::vector<std::string>& disabledOptions);

/** Merges every section called `name` with its `inherit` chain laid under it (later parents win,
    own keys win last). Parents are followed at most eight levels deep, so rings end. Pass depth 0. */
[[nodiscard]] SectionMap resolveSection (const SectionTable& table, std::string_view name, int depth = 0);

/** Lays every key of `top` over `base`, replacing existing values. */
void layOver (SectionMap& base, const SectionMap& top);
} // namespace cabir::synth
