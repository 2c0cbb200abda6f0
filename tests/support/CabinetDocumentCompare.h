#pragma once

#include "cabinets/document/DocumentParser.h"
#include "cabinets/document/DocumentTree.h"
#include "cabinets/document/DocumentWriter.h"

#include <string>
#include <string_view>

namespace vesper::test
{
bool sameContent (const cabir::doc::Table& a, const cabir::doc::Table& b);

/** Same kind and payload; tables compare as in the Table overload. */
inline bool sameContent (const cabir::doc::Value& a, const cabir::doc::Value& b)
{
    using cabir::doc::Kind;
    if (a.kind() != b.kind())
        return false;
    switch (a.kind())
    {
        case Kind::String: return a.string() == b.string();
        case Kind::Integer: return a.integer() == b.integer();
        case Kind::Decimal: return a.decimal() == b.decimal();
        case Kind::Boolean: return a.boolean() == b.boolean();
        case Kind::Array:
        {
            if (a.array().size() != b.array().size())
                return false;
            for (std::size_t i = 0; i < a.array().size(); ++i)
                if (! sameContent (a.array()[i], b.array()[i]))
                    return false;
            return true;
        }
        case Kind::Table: return sameContent (a.table(), b.table());
        case Kind::TableArray:
        {
            if (a.tableArray().size() != b.tableArray().size())
                return false;
            for (std::size_t i = 0; i < a.tableArray().size(); ++i)
                if (! sameContent (a.tableArray()[i], b.tableArray()[i]))
                    return false;
            return true;
        }
    }
    return false;
}

/** The same keys holding the same values. Layout is ignored: positions, origins, inline form and
    entry order, which writing canonically may change (dotted keys become sections). */
inline bool sameContent (const cabir::doc::Table& a, const cabir::doc::Table& b)
{
    if (a.entries.size() != b.entries.size())
        return false;
    for (const auto& e : a.entries)
    {
        const auto* other = b.find (e.key);
        if (other == nullptr || ! sameContent (e.value, *other))
            return false;
    }
    return true;
}

/** The canonical text of a tree, or "<failed>" when the serialiser refuses it. */
inline std::string canonicalText (const cabir::doc::Table& root)
{
    cabir::doc::Writer writer;
    cabir::doc::writeTable (writer, root, {}, 0);
    return writer.failed ? std::string ("<failed>") : writer.out;
}

inline cabir::doc::ParseResult parseText (std::string_view text)
{
    return cabir::doc::parse (text.data(), text.size());
}
} // namespace vesper::test
