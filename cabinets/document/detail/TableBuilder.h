#pragma once

#include "cabinets/document/DocumentTree.h"
#include "cabinets/document/detail/KeyPart.h"

#include <cstddef>
#include <cstdint>

namespace cabir::doc::detail
{
/** Places parsed keys and values into the tree: opens header tables and table-array elements,
    walks dotted keys, and refuses redefinitions and tables that may not be extended. Counts
    every value against maxItems. Throws Stop at the first fault. */
class TableBuilder
{
public:
    /** Counts one more value; `offset` is where a fault would be reported. */
    void useValue (std::size_t offset);
    /** The table a [header] or [[header]] line opens, made where it is missing. */
    Table& openHeader (Table& root, const Key& key, bool isArray, Position headerPosition);
    /** Sets a dotted key below `table` to `value`. */
    void assign (Table& table, const Key& key, Value value);

private:
    enum class Walk
    {
        dotted,
        header,
    };

    void insertNew (Table& table, const KeyPart& part, Value value);
    Table& descend (Table& table, const KeyPart& part, Walk mode);

    std::uint64_t valueCount = 0;
};
} // namespace cabir::doc::detail
