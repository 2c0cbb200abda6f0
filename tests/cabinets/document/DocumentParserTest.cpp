/*
 * Runs texts through the document parser and checks either the tree it builds or the one error it
 * reports. A refused text must give an exact code, line and column, so a table of malformed texts
 * fixes the limits and also which fault wins when there are several. For accepted texts the tests
 * walk the tree from the root by key and check kinds, exact numbers, decoded strings, positions
 * and how tables came about. Several limits are tested from both sides, with the largest accepted
 * size in one test and one step more in the error table.
 */
#include "cabinets/document/DocumentParser.h"
#include "tests/support/CabinetDocumentCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using cabir::doc::Decimal;
using cabir::doc::Kind;
using cabir::doc::Origin;
using cabir::doc::Position;
using cabir::doc::Table;
using vesper::test::parseText;

// Expected outcome of one refused text. Code 0 is a real error and not success, and lines and
// columns count from 1.
struct ErrorCase
{
    const char* name;
    std::string text;
    int code;
    std::uint32_t line;
    std::uint32_t column;
};

std::string repeat (std::string_view unit, std::size_t times)
{
    std::string out;
    out.reserve (unit.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out.append (unit);
    return out;
}

// Gives 2 * parts - 1 characters. In a header the bracket takes column 1 and part n starts at
// column 2n, so the seventeenth part is at 34, as the error table expects.
std::string keyPath (int parts)
{
    std::string path = "a";
    for (int i = 1; i < parts; ++i)
        path += ".a";
    return path;
}

/** Lines of distinct 16-part dotted keys: a small text whose canonical form, with one header
    per intermediate table, passes 1 MiB. */
std::string textThatWritesTooLong()
{
    std::string text;
    // Each line is 276 bytes, so the text itself is only 165,600 bytes. Written out, a line needs
    // headers of 1 to 15 parts at 17n + 2 bytes for n parts, which makes 2,070, and 21 more for
    // the value; 600 times that is 1,254,600, above the limit of 1,048,576. The first part must
    // differ on each line, or the lines would share tables and repeat a key.
    for (int line = 0; line < 600; ++line)
    {
        char first[24];
        std::snprintf (first, sizeof (first), "a%015d", line);
        text += first;
        for (int part = 1; part < 16; ++part)
            text += ".bbbbbbbbbbbbbbbb";
        text += " = 1\n";
    }
    return text;
}

std::vector<ErrorCase> errorCases()
{
    // The NUL is appended by itself because a std::string built from a plain literal would end at
    // it.
    std::string nul = "a = 1\nb = \"x";
    nul.push_back ('\0');
    nul += "y\"";

    std::string manyValues;
    for (int i = 0; i <= 65536; ++i)
        manyValues += "k" + std::to_string (i) + " = 1\n";

    // Code 16 points to the start of the token, code 12 to the place where the string breaks off.
    // Size limits point to the first item too many: the 65,537th x follows five characters and is
    // at column 65542, and array element 65,537 starts at 6 + 2 * 65536 = 131078. In the nested
    // inline tables the b of level n is at column 6n + 1, so the one that makes 17 key parts
    // together with a is at 97. The byte-order mark has a literal of its own, or \xBF would take
    // in the next a as a hex digit.
    return {
        { "text over 1 MiB", std::string (1048577, '#'), 0, 1, 1048577 },
        { "canonical text over 1 MiB", textThatWritesTooLong(), 1, 601, 1 },
        { "byte-order mark", "\xEF\xBB\xBF" "a = 1", 2, 1, 1 },
        { "truncated UTF-8 sequence", "a = \"\xC3\"", 3, 1, 6 },
        { "overlong UTF-8 in a comment", "# \xC0\x80\n", 3, 1, 3 },
        { "UTF-8 surrogate", "a = \"\xED\xA0\x80\"", 3, 1, 6 },
        { "NUL byte", nul, 4, 2, 7 },
        { "DEL byte", "a = \"\x7F\"", 4, 1, 6 },
        { "CR without LF", "a = 1\rb = 2", 5, 1, 6 },
        { "fault after a syntax error is not reported", "x = 1 2\n\r", 25, 1, 7 },
        { "fault before the first syntax error wins", "\rx = 1 2", 5, 1, 1 },
        { "fault ends a token", "a = tr\x01", 4, 1, 7 },
        { "fault inside a string", "a = \"abc\x01\"", 4, 1, 9 },
        { "empty key", "= 1", 6, 1, 1 },
        { "non-ASCII bare key", "\xC3\xA4 = 1", 6, 1, 1 },
        { "trailing dot in key", "a. = 1", 6, 1, 4 },
        { "bare key of 257 bytes", std::string (257, 'k') + " = 1", 7, 1, 257 },
        { "quoted key of 257 bytes", "\"" + std::string (257, 'k') + "\" = 1", 7, 1, 258 },
        { "17 parts in a header", "[" + keyPath (17) + "]", 8, 1, 34 },
        { "key under a 16-part header", "[" + keyPath (16) + "]\nb = 1", 8, 2, 1 },
        { "inline tables nested past 16 key parts", "a = " + repeat ("{ b = ", 16) + "1" + repeat (" }", 16), 8, 1, 97 },
        { "no equals sign", "a 1", 9, 1, 3 },
        { "value missing at the end", "a =", 10, 1, 4 },
        { "value missing before a comment", "a = # c", 10, 1, 5 },
        { "literal string", "a = 'x'", 11, 1, 5 },
        { "leading point", "a = .5", 11, 1, 5 },
        { "nested array", "a = [[1]]", 11, 1, 6 },
        { "infinity", "a = inf", 11, 1, 5 },
        { "leading underscore", "a = _1", 11, 1, 5 },
        { "unterminated string", "a = \"abc", 12, 1, 9 },
        { "newline in a string", "a = \"ab\nc\"", 12, 1, 8 },
        { "backslash as the last byte", "a = \"ab\\", 12, 1, 9 },
        { "unterminated multi-line string", "a = \"\"\"abc\n", 12, 2, 1 },
        { "string of 65,537 bytes", "a = \"" + std::string (65537, 'x') + "\"", 13, 1, 65542 },
        { "unknown escape", "a = \"\\q\"", 14, 1, 7 },
        { "line-ending backslash before text", "a = \"\"\"x\\  y\"\"\"", 14, 1, 10 },
        { "non-hex digit in \\u", "a = \"\\u12G4\"", 15, 1, 10 },
        { "too few digits in \\u", "a = \"\\u12", 15, 1, 10 },
        { "surrogate escape", "a = \"\\uD800\"", 15, 1, 6 },
        { "escape above U+10FFFF", "a = \"\\U00110000\"", 15, 1, 6 },
        { "leading zero", "a = 007", 16, 1, 5 },
        { "double underscore", "a = 1__0", 16, 1, 5 },
        { "underscore after sign", "a = -_1", 16, 1, 5 },
        { "trailing underscore", "a = 1_", 16, 1, 5 },
        { "exponent", "a = 1.5e3", 16, 1, 5 },
        { "no fraction digits", "a = 1.", 16, 1, 5 },
        { "hexadecimal", "a = 0x10", 16, 1, 5 },
        { "date", "a = 1979-05-27", 16, 1, 5 },
        { "sign alone", "a = +", 16, 1, 5 },
        { "short word", "a = tru", 16, 1, 5 },
        { "long word", "a = true1", 16, 1, 5 },
        { "integer above 2^63 - 1", "a = 9223372036854775808", 17, 1, 5 },
        { "integer below -2^63", "a = -9223372036854775809", 17, 1, 5 },
        { "ten fraction digits", "a = 0.1234567890", 18, 1, 16 },
        { "decimal mantissa above 2^53", "a = 9007199.254740993", 19, 1, 5 },
        { "no comma between elements", "a = [1 2]", 20, 1, 8 },
        { "unterminated array", "a = [1, 2", 21, 1, 10 },
        { "array open at the end", "a = [", 21, 1, 6 },
        { "integer and decimal in one array", "a = [1, 2.0]", 22, 1, 9 },
        { "scalar after inline tables", "a = [ { x = 1 }, 2 ]", 22, 1, 18 },
        { "inline table after scalars", "a = [1, { x = 1 }]", 22, 1, 9 },
        { "array of 65,537 elements", "a = [" + repeat ("1,", 65537) + "]", 23, 1, 131078 },
        { "unclosed header", "[a", 24, 1, 3 },
        { "array header brackets apart", "[[a] ]", 24, 1, 5 },
        { "text after a value", "a = 1 2", 25, 1, 7 },
        { "text after a header", "[a] b", 25, 1, 5 },
        { "key repeated", "a = 1\na = 2", 26, 2, 1 },
        { "key repeated in an inline table", "a = { b = 1, b = 2 }", 26, 1, 14 },
        { "key over an inline table", "t = { u = 1 }\nt = 2", 26, 2, 1 },
        { "table header repeated", "[t]\n[t]", 27, 2, 2 },
        { "header over a dotted table", "t.u = 1\n[t]", 27, 2, 2 },
        { "dotted key into a header table", "[a.b]\n[a]\nb.c = 1", 27, 3, 1 },
        { "header over an inline table", "t = { u = 1 }\n[t]", 28, 2, 2 },
        { "dotted key into an inline table", "t = { u = 1 }\nt.v = 2", 28, 2, 1 },
        { "array header over an inline array", "t = [ { u = 1 } ]\n[[t]]", 28, 2, 3 },
        { "header over a scalar", "a = 1\n[a]", 28, 2, 2 },
        { "dotted key through a scalar", "a = 1\na.b = 2", 28, 2, 1 },
        { "key over a dotted table", "a.b = 1\na = 2", 28, 2, 1 },
        { "65,537 values", manyValues, 29, 65537, 1 },
        { "inline table cut by the line end", "a = { b = 1\n}", 30, 1, 12 },
        { "inline table cut by the end", "a = { b = 1", 30, 1, 12 },
        { "inline key cut by the line end", "a = { b\n", 30, 1, 8 },
        { "inline value cut by a comment", "a = { b = # x }", 30, 1, 11 },
        { "trailing comma in an inline table", "a = { b = 1, }", 6, 1, 14 },
        { "no comma in an inline table", "a = { b = 1 c = 2 }", 31, 1, 13 },
    };
}

// The earliest fault in reading order wins. In "x = 1 2\n\r" the stray 2 is reported and the lone
// CR after it isn't, while in "\rx = 1 2" the CR comes first and hides the syntax error. A row
// whose text is accepted ends the whole test at ASSERT_FALSE, so the rows after it go unchecked.
TEST (DocumentParser, EachMalformedTextGivesItsCodeAtItsLineAndColumn)
{
    for (const auto& c : errorCases())
    {
        SCOPED_TRACE (c.name);
        const auto result = parseText (c.text);
        ASSERT_FALSE (result.ok());
        EXPECT_EQ (result.error(), (cabir::doc::ParseError { c.code, c.line, c.column }));
    }
}

TEST (DocumentParser, EmptyAndCommentOnlyTextsGiveAnEmptyRoot)
{
    for (const char* text : { "", "\n\n", "# only a comment", "  \t# c\r\n\n# d\n" })
    {
        SCOPED_TRACE (text);
        auto result = parseText (text);
        ASSERT_TRUE (result.ok());
        EXPECT_TRUE (result.table().entries.empty());
        EXPECT_EQ (result.table().position, (Position { 1, 1 }));
    }
}

TEST (DocumentParser, TextOfExactlyOneMebibyteIsExamined)
{
    std::string text = "a = 1\n#";
    // resize stretches the comment until the text is exactly 1,048,576 bytes; a comment one byte
    // longer gives code 0 in the error table.
    text.resize (1048576, 'x');
    auto result = parseText (text);
    ASSERT_TRUE (result.ok());
    EXPECT_EQ (result.table().find ("a")->integer(), 1);
}

TEST (DocumentParser, NumbersKeepTheirExactForm)
{
    struct Case
    {
        const char* text;
        Kind kind;
        std::int64_t integer;
        Decimal decimal;
    };
    // A decimal is held as a whole-number mantissa and a count of fraction digits, so 1.50 and 1.5
    // stay apart as 150 with 2 and 15 with 1. The flag marks minus zero, whose sign the mantissa
    // can't carry; the other negative row has a negative mantissa and the flag false. The mantissa
    // may reach 9007199254740992, which is 2^53; one more is refused in the error table.
    const Case cases[] = {
        { "a = 0", Kind::Integer, 0, {} },
        { "a = -0", Kind::Integer, 0, {} },
        { "a = +5", Kind::Integer, 5, {} },
        { "a = 1_000", Kind::Integer, 1000, {} },
        { "a = 9223372036854775807", Kind::Integer, INT64_MAX, {} },
        { "a = -9223372036854775808", Kind::Integer, INT64_MIN, {} },
        { "a = 1.50", Kind::Decimal, 0, { 150, 2, false } },
        { "a = 1.5", Kind::Decimal, 0, { 15, 1, false } },
        { "a = -0.0", Kind::Decimal, 0, { 0, 1, true } },
        { "a = 0.123456789", Kind::Decimal, 0, { 123456789, 9, false } },
        { "a = 9007199.254740992", Kind::Decimal, 0, { 9007199254740992, 9, false } },
        { "a = -9007199.254740992", Kind::Decimal, 0, { -9007199254740992, 9, false } },
        { "a = 1_0.0_5", Kind::Decimal, 0, { 1005, 2, false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto result = parseText (c.text);
        ASSERT_TRUE (result.ok());
        const auto* v = result.table().find ("a");
        ASSERT_NE (v, nullptr);
        ASSERT_EQ (v->kind(), c.kind);
        if (c.kind == Kind::Integer)
            EXPECT_EQ (v->integer(), c.integer);
        else
            EXPECT_EQ (v->decimal(), c.decimal);
    }
}

TEST (DocumentParser, StringsUnescapeAndMultiLineFormsFollowTheQuoteRules)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string expected;
    };
    // In a multi-line string the last three quotes of a closing run end it and up to two before
    // them are content, so four quotes after x leave one and five leave two. A line break straight
    // after the opening quotes is dropped, and CR LF becomes LF. A backslash at a line end removes
    // blanks and line breaks up to the next text but not the space before it, hence the one space
    // in "one two". The expected string with a NUL needs its length, 3, or it would end at the
    // NUL.
    const Case cases[] = {
        { "escapes", R"(a = "\b\t\n\f\r\"\\\u00e9\U0001F3B8")", std::string ("\b\t\n\f\r\"\\\xC3\xA9\xF0\x9F\x8E\xB8") },
        { "NUL escape", R"(a = "x\u0000y")", std::string ("x\0y", 3) },
        { "empty", R"(a = "")", "" },
        { "opening CR LF dropped", "a = \"\"\"\r\nline\r\nnext\"\"\"", "line\nnext" },
        { "four closing quotes", "a = \"\"\"x\"\"\"\"", "x\"" },
        { "five closing quotes", "a = \"\"\"x\"\"\"\"\"", "x\"\"" },
        { "inner quotes", "a = \"\"\"say \"\"hi\"\" now\"\"\"", "say \"\"hi\"\" now" },
        { "line-ending backslash", "a = \"\"\"one \\  \n\n   two\"\"\"", "one two" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto result = parseText (c.text);
        ASSERT_TRUE (result.ok()) << result.error().code;
        ASSERT_EQ (result.table().find ("a")->kind(), Kind::String);
        EXPECT_EQ (result.table().find ("a")->string(), c.expected);
    }
}

TEST (DocumentParser, QuotedKeysMayHoldAnyCodePointAndBeEmpty)
{
    auto result = parseText ("\"\xC3\xA4\" = 1\n\"\" = 2\n\"a.b\" = 3\n");
    ASSERT_TRUE (result.ok());
    EXPECT_EQ (result.table().find ("\xC3\xA4")->integer(), 1);
    EXPECT_EQ (result.table().find ("")->integer(), 2);
    // find takes one key and not a path: "a.b" in quotes is a single name with a dot in it.
    EXPECT_EQ (result.table().find ("a.b")->integer(), 3);
}

TEST (DocumentParser, HeadersAndDottedKeysBuildTheTablesTheyName)
{
    auto result = parseText ("a.b = 1\n"
                             "[a.c]\n"
                             "[t.u]\n"
                             "[t]\n"
                             "x = 2\n"
                             "[[p]]\n"
                             "q = 1\n"
                             "[[p]]\n"
                             "q = 2\n"
                             "[p.x]\n"
                             "z = 3\n");
    ASSERT_TRUE (result.ok()) << result.error().code;
    const auto& root = result.table();

    const auto& a = root.find ("a")->table();
    EXPECT_EQ (a.origin, Origin::Dotted);
    EXPECT_EQ (a.find ("b")->integer(), 1);
    EXPECT_EQ (a.find ("c")->table().origin, Origin::Header);

    const auto& t = root.find ("t")->table();
    EXPECT_EQ (t.origin, Origin::Header);
    EXPECT_EQ (t.position, (Position { 4, 1 }));
    EXPECT_EQ (t.find ("x")->integer(), 2);
    EXPECT_NE (t.find ("u"), nullptr);

    // [p.x] belongs to the element opened last, so after two [[p]] headers only p[1] has an x.
    const auto& p = root.find ("p")->tableArray();
    ASSERT_EQ (p.size(), 2u);
    EXPECT_EQ (p[0].find ("q")->integer(), 1);
    EXPECT_EQ (p[0].find ("x"), nullptr);
    EXPECT_EQ (p[1].find ("q")->integer(), 2);
    EXPECT_EQ (p[1].find ("x")->table().find ("z")->integer(), 3);
}

TEST (DocumentParser, ArraysAndInlineTablesTakeTheirKinds)
{
    // An empty [] has no element to tell its kind and counts as a plain array. Inline tables in
    // brackets are read through the same tableArray as those from [[p]] headers. The trailing
    // comma and the line breaks allowed in arrays are errors in inline tables.
    auto result = parseText ("e = []\n"
                             "n = [1, 2,]\n"
                             "m = [\n  \"a\", # c\n  \"b\"\n]\n"
                             "i = {}\n"
                             "t = [ { x = 1 }, { x = 2 } ]\n"
                             "d = { b.c = 1 }\n");
    ASSERT_TRUE (result.ok()) << result.error().code;
    const auto& root = result.table();
    EXPECT_EQ (root.find ("e")->kind(), Kind::Array);
    EXPECT_TRUE (root.find ("e")->array().empty());
    EXPECT_EQ (root.find ("n")->array().size(), 2u);
    EXPECT_EQ (root.find ("m")->array()[1].string(), "b");
    EXPECT_TRUE (root.find ("i")->table().inlineForm);
    EXPECT_TRUE (root.find ("i")->table().entries.empty());
    const auto& t = root.find ("t")->tableArray();
    ASSERT_EQ (t.size(), 2u);
    EXPECT_TRUE (t[1].inlineForm);
    EXPECT_EQ (t[1].origin, Origin::Inline);
    EXPECT_EQ (t[1].find ("x")->integer(), 2);
    const auto& d = root.find ("d")->table();
    EXPECT_EQ (d.origin, Origin::Inline);
    EXPECT_EQ (d.find ("b")->table().find ("c")->integer(), 1);
}

TEST (DocumentParser, PositionsCountCodePoints)
{
    auto result = parseText ("\"\xC3\xA4\" = \"\xC3\xA9\"\n  k = [1, 2]\n");
    ASSERT_TRUE (result.ok());
    const auto& root = result.table();
    EXPECT_EQ (root.entries[0].keyPosition, (Position { 1, 1 }));
    // The value starts at column 7 in code points; counted in bytes it would be 8, as the letter
    // in the key takes two.
    EXPECT_EQ (root.entries[0].value.position, (Position { 1, 7 }));
    EXPECT_EQ (root.entries[1].keyPosition, (Position { 2, 3 }));
    EXPECT_EQ (root.entries[1].value.position, (Position { 2, 7 }));
    EXPECT_EQ (root.entries[1].value.array()[1].position, (Position { 2, 11 }));
}

TEST (DocumentParser, SixteenPartHeaderIsAccepted)
{
    EXPECT_TRUE (parseText ("[" + keyPath (16) + "]\n").ok());
}
} // namespace

namespace
{
TEST (DocumentParser, LimitsAreInclusive)
{
    // These 65,536 lines come to 709,786 bytes, below the text limit, so the count of values is
    // what is tested.
    std::string values;
    for (int i = 0; i < 65536; ++i)
        values += "k" + std::to_string (i) + " = 1\n";
    auto manyValues = parseText (values);
    ASSERT_TRUE (manyValues.ok());
    EXPECT_EQ (manyValues.table().entries.size(), 65536u);

    auto longArray = parseText ("a = [" + repeat ("1,", 65536) + "]");
    ASSERT_TRUE (longArray.ok());
    EXPECT_EQ (longArray.table().find ("a")->array().size(), 65536u);

    const std::string key (256, 'k');
    // The quoted key is 254 letters and one two-byte letter, 256 bytes in all; its quotes don't
    // count.
    auto longKeys = parseText (key + " = 1\n\"" + std::string (254, 'q') + "\xC3\xA4\" = 2\n");
    ASSERT_TRUE (longKeys.ok());
    EXPECT_NE (longKeys.table().find (key), nullptr);

    // The source between the quotes is 65,537 bytes, but the escape decodes to one byte, so the
    // limit of 65,536 applies to the decoded string.
    auto longString = parseText ("a = \"" + std::string (65535, 'x') + "\\n\"");
    ASSERT_TRUE (longString.ok());
    EXPECT_EQ (longString.table().find ("a")->string().size(), 65536u);
}
} // namespace
