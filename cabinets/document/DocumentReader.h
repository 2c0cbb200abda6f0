#pragma once

#include "cabinets/document/DocumentTree.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cabir::doc
{
enum class ProblemKind : int
{
    Missing = 0,      // a required key is absent
    WrongType = 1,    // the key holds another kind of value
    OutOfRange = 2,   // outside the bounds, or not representable
    UnknownKey = 3,   // an entry that no read asked for
};

struct Problem
{
    int kind = 0;        // a ProblemKind
    int tolerated = 0;   // 0: the problem makes the read fail
    std::string path;    // the table's path, ".", and the key as the serialiser spells it
    Position position;
};

struct IntBounds
{
    std::optional<std::int64_t> minimum;
    std::optional<std::int64_t> maximum;
};

struct NumberBounds
{
    std::optional<double> minimum;
    std::optional<double> maximum;
};

/** Reads typed keys from one table of a parsed document into caller variables, collecting
    problems in a list shared by all readers of the document. An out variable is left as it was
    whenever its key is absent or has a problem; nothing is clamped. */
class Reader
{
public:
    Reader (const Table& table, std::vector<Problem>& problems, int unknownTolerated, std::string path);

    /** The value under `name`, marking its entry used; when absent and not optional, a Missing
        problem at the table's position. */
    const Value* find (std::string_view name, bool optional);

    void readInteger (std::string_view name, std::int64_t& out, IntBounds bounds, bool optional);
    void readText (std::string_view name, std::string& out, bool optional);
    void readFlag (std::string_view name, bool& out);

    /** Accepts an Integer (magnitude up to 900,719,925,474,099) or a Decimal as a double. */
    void readNumber (std::string_view name, double& out, NumberBounds bounds);

    void report (ProblemKind kind, std::string path, Position position);

    /** Reports every entry nothing asked for as UnknownKey; only the first call does anything. */
    void finish();

    /** This reader's path joined with `key` as problems name it. */
    [[nodiscard]] std::string pathOf (std::string_view key) const;

    [[nodiscard]] const Table& table() const noexcept { return source; }

private:
    const Table& source;
    std::vector<Problem>& problems;
    int unknownTolerated;
    std::string path;
    std::vector<bool> used;
    bool finished = false;
};
} // namespace cabir::doc
