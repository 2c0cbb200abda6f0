/*
 * Compares the text the writer produces with exact expected strings, and checks that texts beyond
 * the limits fail as a whole. Each table goes through writeChecked, which runs the real writer and
 * the measuring pass on the same input, so the two cannot drift apart unnoticed. The list of
 * layout cases serves twice: once against the expected text, and once for a round trip through the
 * parser and back.
 */
#include "cabinets/document/DocumentWriter.h"
#include "tests/support/CabinetDocumentCompare.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using cabir::doc::Decimal;
using cabir::doc::Table;
using cabir::doc::Value;

Table inlineTable()
{
    Table t;
    t.inlineForm = true;
    return t;
}

// Builds a table with one entry. The insert result can be ignored, since the first key of an empty
// table cannot be a duplicate.
Table tableOf (std::string key, Value value, bool isInline = false)
{
    Table t;
    t.inlineForm = isInline;
    t.insert (std::move (key), std::move (value));
    return t;
}

/** Writes `root`, checks that the dry run agrees on length, items and failure, and gives the text
    or "<failed>". */
std::string writeChecked (const Table& root)
{
    cabir::doc::Writer writer;
    cabir::doc::writeTable (writer, root, {}, 0);
    cabir::doc::Meter meter;
    cabir::doc::measureTable (meter, root, 0, 0);
    // Both passes have to agree on failure before anything else is compared; after a failure the
    // length and item count are left unchecked and the partial text is dropped.
    EXPECT_EQ (meter.failed, writer.failed);
    if (writer.failed)
        return "<failed>";
    EXPECT_EQ (meter.length, writer.out.size());
    EXPECT_EQ (meter.items, writer.items);
    return writer.out;
}

struct WriteCase
{
    const char* name;
    // A function rather than a finished table, so that each use gets a fresh one; the round-trip
    // test builds the same case twice.
    std::function<Table()> build;
    std::string expected;
};

std::vector<WriteCase> writeCases()
{
    return {
        { "plain lines precede sections",
          [] {
              // The section t goes in first but is written last: once its header stands, a
              // following plain line would belong to t. The inline table u counts as a plain line
              // and stays above the header, after x as inserted.
              Table root;
              Table t;
              t.insert ("y", Value (2));
              root.insert ("t", Value (std::move (t)));
              root.insert ("x", Value (1));
              root.insert ("u", Value (tableOf ("z", Value (true), true)));
              return root;
          },
          "x = 1\nu = { z = true }\n\n[t]\ny = 2\n" },
        { "array of header tables",
          [] {
              // These tables are not marked inline, so each element gets its own [[p]] header
              // instead of a place in a bracketed list.
              std::vector<Table> p;
              p.push_back (tableOf ("q", Value (1)));
              p.push_back (tableOf ("q", Value (1)));
              Table root;
              root.insert ("p", Value (std::move (p)));
              return root;
          },
          "[[p]]\nq = 1\n\n[[p]]\nq = 1\n" },
        { "inline array of tables, multi-line at the top, one line inside a table",
          [] {
              // Called twice because each array is moved into its owner. At the top level the
              // elements take one line each with a trailing comma; inside the inline table o the
              // same array stays on one line.
              auto makeP = [] {
                  std::vector<Table> p;
                  p.push_back (tableOf ("q", Value (1), true));
                  p.push_back (tableOf ("q", Value (2), true));
                  return Value (std::move (p));
              };
              Table root;
              root.insert ("p", makeP());
              root.insert ("o", Value (tableOf ("p", makeP(), true)));
              return root;
          },
          "p = [\n    { q = 1 },\n    { q = 2 },\n]\no = { p = [{ q = 1 }, { q = 2 }] }\n" },
        { "empty intermediate table keeps its header",
          [] {
              // The table a holds nothing but b, yet [a] is written with its own blank line after
              // it.
              Table root;
              root.insert ("a", Value (tableOf ("b", Value (tableOf ("c", Value (1))))));
              return root;
          },
          "[a]\n\n[a.b]\nc = 1\n" },
        { "keys bare only when they can be",
          [] {
              // Letters, digits, underscore and hyphen pass as a bare key. A space, a non-ASCII
              // letter, a quote or an empty name forces quotes, in section headers as well as in
              // plain lines.
              Table root;
              root.insert ("ok_key-1", Value (1));
              root.insert ("a b", Value (2));
              root.insert ("\xC3\xA4", Value (3));
              root.insert ("", Value (4));
              root.insert ("q\"", Value (5));
              root.insert ("s p", Value (tableOf ("x", Value (6))));
              return root;
          },
          "ok_key-1 = 1\n\"a b\" = 2\n\"\xC3\xA4\" = 3\n\"\" = 4\n\"q\\\"\" = 5\n\n[\"s p\"]\nx = 6\n" },
        { "a newline makes a top-level string multi-line, nowhere else",
          [] {
              // The line break after the opening quotes is not part of the value, as the round
              // trip confirms. In e, the first of two adjacent quotes is escaped and the second
              // left bare, while the last one is escaped so that it does not run into the closing
              // three.
              Table root;
              root.insert ("s", Value ("a\nb"));
              root.insert ("t", Value (tableOf ("s", Value ("a\nb"), true)));
              std::vector<Value> list;
              list.emplace_back ("a\nb");
              root.insert ("l", Value (std::move (list)));
              root.insert ("e", Value ("x\n\"\"y\""));
              return root;
          },
          "s = \"\"\"\na\nb\"\"\"\nt = { s = \"a\\nb\" }\nl = [\"a\\nb\"]\ne = \"\"\"\nx\n\\\"\"y\\\"\"\"\"\n" },
        { "escapes",
          [] {
              Table root;
              root.insert ("s", Value (std::string ("\b\t\f\r\\\x1F\x7F\0\xC3\xA9", 10)));
              return root;
          },
          "s = \"\\b\t\\f\\r\\\\\\u001F\\u007F\\u0000\xC3\xA9\"\n" },
        { "numbers",
          [] {
              // The second field is the number of digits after the point: 5 with scale 2 gives
              // 0.05, and 100 with scale 2 keeps its zeros as 1.00. Case e has a mantissa of
              // exactly -2^53, the largest size allowed, and f is the integer whose negation does
              // not fit in 64 bits.
              Table root;
              root.insert ("a", Value (Decimal { 5, 2, false }));
              root.insert ("b", Value (Decimal { 100, 2, false }));
              root.insert ("c", Value (Decimal { 0, 1, true }));
              root.insert ("d", Value (Decimal { -15, 1, false }));
              root.insert ("e", Value (Decimal { -9007199254740992, 9, false }));
              root.insert ("f", Value (std::int64_t { INT64_MIN }));
              root.insert ("g", Value (std::vector<Value> {}));
              root.insert ("h", Value (inlineTable()));
              return root;
          },
          "a = 0.05\nb = 1.00\nc = -0.0\nd = -1.5\ne = -9007199.254740992\nf = -9223372036854775808\ng = []\nh = {}\n" },
    };
}

TEST (DocumentWriter, WritesTheCanonicalLayoutAndTheDryRunAgrees)
{
    for (const auto& c : writeCases())
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (writeChecked (c.build()), c.expected);
    }
}

// Wraps a table under the key "t" once per level, from the inside out. With depth 2 the innermost
// table is t.t, two steps below the root.
Table nestedTables (int depth, bool withEntry)
{
    Table inner;
    if (withEntry)
        inner.insert ("x", Value (1));
    for (int i = 0; i < depth; ++i)
        inner = tableOf ("t", Value (std::move (inner)));
    return inner;
}

TEST (DocumentWriter, BrokenLimitsFailTheWholeText)
{
    struct FailCase
    {
        const char* name;
        std::function<Table()> build;
    };
    // Each case breaks a limit and has no expected text, because the outcome is the same for the
    // whole list. The mantissa 9007199254740993 is 2^53 + 1, one more than the size that the
    // numbers case writes.
    const FailCase cases[] = {
        { "empty array of tables", [] { Table r; r.insert ("p", Value (std::vector<Table> {})); return r; } },
        { "key of 257 bytes", [] { Table r; r.insert (std::string (257, 'k'), Value (1)); return r; } },
        { "key of invalid UTF-8", [] { Table r; r.insert ("\xFF", Value (1)); return r; } },
        { "string of 65,537 bytes", [] { Table r; r.insert ("s", Value (std::string (65537, 'x'))); return r; } },
        { "string of invalid UTF-8", [] { Table r; r.insert ("s", Value ("\xC3")); return r; } },
        { "decimal of scale 0", [] { Table r; r.insert ("d", Value (Decimal { 1, 0, false })); return r; } },
        { "decimal of scale 10", [] { Table r; r.insert ("d", Value (Decimal { 1, 10, false })); return r; } },
        { "mantissa above 2^53", [] { Table r; r.insert ("d", Value (Decimal { 9007199254740993, 3, false })); return r; } },
        { "negative zero with a mantissa", [] { Table r; r.insert ("d", Value (Decimal { 1, 1, true })); return r; } },
        { "mixed array",
          [] {
              std::vector<Value> list;
              list.emplace_back (1);
              list.emplace_back ("x");
              Table r;
              r.insert ("l", Value (std::move (list)));
              return r;
          } },
        { "array holding a table",
          [] {
              // The table sits in a list of plain values. Tables in an array have to come as a
              // vector of tables, as in the layout cases above.
              std::vector<Value> list;
              list.emplace_back (inlineTable());
              Table r;
              r.insert ("l", Value (std::move (list)));
              return r;
          } },
        { "table at depth 16 with an entry", [] { return nestedTables (16, true); } },
        { "output over 1 MiB",
          [] {
              Table r;
              for (int i = 0; i < 20; ++i)
                  r.insert ("s" + std::to_string (i), Value (std::string (60000, '\x01')));
              return r;
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (writeChecked (c.build()), "<failed>");
    }
    // The counterpart to the depth case: 16 levels without an entry are accepted, so it is the
    // entry below them that fails.
    EXPECT_NE (writeChecked (nestedTables (16, false)), "<failed>");
}

TEST (DocumentWriter, WritingTheParseOfAWrittenTextGivesTheSameText)
{
    for (const auto& c : writeCases())
    {
        SCOPED_TRACE (c.name);
        const auto text = writeChecked (c.build());
        auto reparsed = vesper::test::parseText (text);
        // Has to be a fatal check, since the lines below use the parsed table, which exists for a
        // successful parse.
        ASSERT_TRUE (reparsed.ok()) << reparsed.error().code << " at " << reparsed.error().line << ":" << reparsed.error().column;
        EXPECT_TRUE (vesper::test::sameContent (c.build(), reparsed.table()));
        EXPECT_EQ (writeChecked (reparsed.table()), text);
    }
}
} // namespace
