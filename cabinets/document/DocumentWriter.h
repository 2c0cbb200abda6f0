#pragma once

#include "cabinets/document/DocumentTree.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cabir::doc
{
/** Canonical text output: key/value lines first, then header sections, then arrays of tables.
    When `failed` is set a limit was broken and `out` is void. */
struct Writer
{
    std::string out;
    std::uint64_t items = 0;   // entries and table elements written so far
    bool failed = false;
};

/** The dry run of a Writer: counts the bytes writeTable would append, under the same limits. */
struct Meter
{
    std::uint64_t length = 0;
    std::uint64_t items = 0;
    bool failed = false;
};

/** Appends the body of `table` (not its own header). `prefix` is its dotted header path, empty
    for the root, and `depth` the number of key parts above it. */
void writeTable (Writer& writer, const Table& table, std::string_view prefix, int depth);

/** Exactly the length, item count and failure that writeTable would give. */
void measureTable (Meter& meter, const Table& table, std::uint64_t prefixLength, int depth);

/** Appends `key` as headers and key/value lines spell it: bare when it can be, else quoted. */
void writeKey (std::string& out, std::string_view key);
} // namespace cabir::doc
