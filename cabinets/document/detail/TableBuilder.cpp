/*
 * Grows the document tree one header or assignment at a time, using each table's Origin to decide
 * what later lines may still do to it. Both openHeader and assign walk all but the last key part
 * through descend, which creates missing tables, and then treat the last part by their own rules.
 * New entries go through insertNew, so they are counted before they are stored.
 */
#include "cabinets/document/detail/TableBuilder.h"

#include "cabinets/document/DocumentLimits.h"
#include "cabinets/document/DocumentParser.h"
#include "cabinets/document/detail/ParseStop.h"

#include <utility>
#include <vector>

namespace cabir::doc::detail
{
namespace
{
Value newTableValue (Origin origin, Position position)
{
    Table table;
    table.origin = origin;
    table.position = position;
    Value value (std::move (table));
    value.position = position;
    return value;
}
} // namespace

void TableBuilder::useValue (std::size_t offset)
{
    if (valueCount >= maxItems)
        stop (tooManyValues, offset);
    ++valueCount;
}

void TableBuilder::insertNew (Table& table, const KeyPart& part, Value value)
{
    useValue (part.offset);
    if (! table.insert (part.text, std::move (value), part.position))
        stop (keyRedefined, part.offset);
}

Table& TableBuilder::descend (Table& table, const KeyPart& part, Walk mode)
{
    Value* present = table.find (part.text);
    if (present == nullptr)
    {
        // The origin chosen here decides later lines: after [a.b] the table a is Implicit and may
        // still be opened by [a], while after a.b = 1 it is Dotted and [a] is refused.
        insertNew (table, part, newTableValue (mode == Walk::dotted ? Origin::Dotted : Origin::Implicit, part.position));
        return table.entries.back().value.table();
    }
    if (present->kind() == Kind::Table)
    {
        auto& t = present->table();
        if (t.origin == Origin::Inline)
            stop (notExtensibleTable, part.offset);
        if (mode == Walk::dotted)
        {
            if (t.origin == Origin::Header)
                stop (tableRedefined, part.offset);
            // An Implicit table reached by a dotted key becomes Dotted, which closes it to a later
            // header of its own.
            t.origin = Origin::Dotted;
        }
        return t;
    }
    // A header path continues in the newest element: after two [[a]] lines, [a.b] lands in the
    // second. Empty or inline arrays came from a value and stay closed.
    if (mode == Walk::header && present->kind() == Kind::TableArray)
    {
        auto& tables = present->tableArray();
        if (! tables.empty() && tables.back().origin != Origin::Inline)
            return tables.back();
    }
    stop (notExtensibleTable, part.offset);
}

Table& TableBuilder::openHeader (Table& root, const Key& key, bool isArray, Position headerPosition)
{
    Table* table = &root;
    for (std::size_t i = 0; i + 1 < key.size(); ++i)
        table = &descend (*table, key[i], Walk::header);
    // The key must have at least one part, as back() on an empty vector is undefined.
    const auto& last = key.back();
    Value* present = table->find (last.text);

    if (! isArray)
    {
        if (present == nullptr)
        {
            insertNew (*table, last, newTableValue (Origin::Header, headerPosition));
            return table->entries.back().value.table();
        }
        if (present->kind() != Kind::Table)
            stop (notExtensibleTable, last.offset);
        auto& t = present->table();
        if (t.origin == Origin::Dotted || t.origin == Origin::Header)
            stop (tableRedefined, last.offset);
        if (t.origin == Origin::Inline)
            stop (notExtensibleTable, last.offset);
        // Only an Implicit table gets this far. Marking it Header makes a second identical header
        // fail, and the position moves to the line that really opens it.
        t.origin = Origin::Header;
        t.position = headerPosition;
        present->position = headerPosition;
        return t;
    }

    if (present == nullptr)
    {
        Value tables { std::vector<Table> {} };
        tables.position = headerPosition;
        // The array counts as one value and its element as another, so the first [[a]] uses two
        // and each later one uses one.
        insertNew (*table, last, std::move (tables));
        present = &table->entries.back().value;
    }
    else if (present->kind() != Kind::TableArray
             || (! present->tableArray().empty() && present->tableArray().back().origin == Origin::Inline))
        stop (notExtensibleTable, last.offset);

    auto& tables = present->tableArray();
    if (tables.size() >= maxArrayElements)
        stop (arrayTooLong, last.offset);
    useValue (last.offset);
    Table element;
    element.origin = Origin::Header;
    element.position = headerPosition;
    tables.push_back (std::move (element));
    return tables.back();
}

void TableBuilder::assign (Table& table, const Key& key, Value value)
{
    Table* target = &table;
    for (std::size_t i = 0; i + 1 < key.size(); ++i)
        target = &descend (*target, key[i], Walk::dotted);
    const auto& last = key.back();
    if (const Value* present = target->find (last.text))
    {
        // An existing key is refused in either case; this only selects the code. A plain value or
        // inline table is a redefinition, while a table or array built by headers or dotted keys
        // is not extensible.
        bool holdsPlainValue = true;
        if (present->kind() == Kind::Table)
            holdsPlainValue = present->table().origin == Origin::Inline;
        else if (present->kind() == Kind::TableArray)
        {
            const auto& tables = present->tableArray();
            holdsPlainValue = tables.empty() || tables.back().origin == Origin::Inline;
        }
        stop (holdsPlainValue ? keyRedefined : notExtensibleTable, last.offset);
    }
    insertNew (*target, last, std::move (value));
}
} // namespace cabir::doc::detail
