/*
 * Parses document text in one forward pass by recursive descent and builds a tree of tables. The
 * text is first scanned for byte-level faults and cut at the first one; then lines are read, where
 * a header selects the table that the following keys fill. The methods share the read position:
 * each starts on the first byte of its construct and leaves just behind it. Syntax faults travel
 * up as a Stop holding a code and a byte offset, which becomes a line and column at the end. A
 * finished tree must also fit the serialiser's limits.
 */
#include "cabinets/document/DocumentParser.h"

#include "cabinets/document/DocumentLimits.h"
#include "cabinets/document/DocumentWriter.h"
#include "cabinets/document/detail/CharClass.h"
#include "cabinets/document/detail/KeyPart.h"
#include "cabinets/document/detail/NumberToken.h"
#include "cabinets/document/detail/ParseStop.h"
#include "cabinets/document/detail/TableBuilder.h"
#include "cabinets/document/detail/TextFault.h"
#include "resources/Utf8.h"

#include <optional>
#include <string>
#include <vector>

namespace cabir::doc
{
namespace
{
using detail::isBareKeyByte;
using detail::isBlank;
using detail::isDigit;
using detail::hexValue;
using detail::Key;
using detail::KeyPart;
using detail::Stop;
using detail::stop;

// Expects a code point already checked by readEscape: at most 0x10FFFF and no surrogate. Example:
// 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8 (std::string& out, std::uint32_t cp)
{
    if (cp < 0x80)
        out.push_back (static_cast<char> (cp));
    else if (cp < 0x800)
    {
        out.push_back (static_cast<char> (0xC0 | (cp >> 6)));
        out.push_back (static_cast<char> (0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        out.push_back (static_cast<char> (0xE0 | (cp >> 12)));
        out.push_back (static_cast<char> (0x80 | ((cp >> 6) & 0x3F)));
        out.push_back (static_cast<char> (0x80 | (cp & 0x3F)));
    }
    else
    {
        out.push_back (static_cast<char> (0xF0 | (cp >> 18)));
        out.push_back (static_cast<char> (0x80 | ((cp >> 12) & 0x3F)));
        out.push_back (static_cast<char> (0x80 | ((cp >> 6) & 0x3F)));
        out.push_back (static_cast<char> (0x80 | (cp & 0x3F)));
    }
}

/** Line and column of `offset`: LF starts a line, continuation bytes add no column. */
Position positionBetween (const unsigned char* text, std::size_t from, std::size_t to, Position start) noexcept
{
    for (auto i = from; i < to; ++i)
    {
        if (text[i] == '\n')
        {
            ++start.line;
            start.column = 1;
        }
        else if (! meridian::isContinuationByte (text[i]))
            ++start.column;
    }
    return start;
}

// Serves a single run: the read position, the cut end and the builder are not reset. It keeps only
// a pointer to the source, which must stay alive meanwhile.
class Parser
{
public:
    Parser (const char* source, std::size_t size)
        : text (reinterpret_cast<const unsigned char*> (source)), length (size), end (size)
    {
    }

    ParseResult run()
    {
        // The reported place is the first byte beyond the limit, so no more than the permitted
        // bytes are scanned to find its line.
        if (length > maxTextBytes)
            return failure (textTooLong, maxTextBytes);

        // Has to come before readLines, because it lowers `end` to the offset of a text fault.
        checkText();
        Table root;
        root.position = { 1, 1 };

        std::optional<Stop> stopped;
        try
        {
            readLines (root);
        }
        catch (const Stop& s)
        {
            stopped = s;
        }

        // The fault that comes first in the text wins. The cut end can itself cause a Stop, such
        // as an unterminated string, so a Stop at or behind the text fault gives way to it. With a
        // text fault at 40, a Stop at 12 is reported but a Stop at 40 is not.
        if (textFault && (! stopped || stopped->offset >= textFault->offset))
            return failure (textFault->code, textFault->offset);
        if (stopped)
            return failure (stopped->code, stopped->offset);

        Meter meter;
        // Correct syntax can still exceed what the serialiser accepts. The failure belongs to no
        // single byte and is reported at the end of the text.
        measureTable (meter, root, 0, 0);
        if (meter.failed)
            return failure (writerLimitBroken, length);
        return ParseResult { std::move (root) };
    }

private:
    const unsigned char* text;
    std::size_t length;
    std::size_t end;   // parsing stops here: the length, or the offset of a text fault
    std::size_t pos = 0;
    std::optional<Stop> textFault;
    detail::TableBuilder builder;

    std::size_t cachedOffset = 0;
    Position cachedPosition { 1, 1 };

    ParseResult failure (std::int32_t code, std::size_t offset) const
    {
        const auto p = positionBetween (text, 0, offset, { 1, 1 });
        return ParseResult { ParseError { code, p.line, p.column } };
    }

    // Counts on from the last offset asked for and starts again at the top only when asked for an
    // earlier one. Without the cache each key and value would recount the text from its beginning.
    Position positionAt (std::size_t offset) noexcept
    {
        if (offset < cachedOffset)
        {
            cachedOffset = 0;
            cachedPosition = { 1, 1 };
        }
        cachedPosition = positionBetween (text, cachedOffset, offset, cachedPosition);
        cachedOffset = offset;
        return cachedPosition;
    }

    [[nodiscard]] bool atEnd() const noexcept { return pos >= end; }
    // False at the end of the text, so callers may test for a byte without a bounds check.
    [[nodiscard]] bool at (unsigned char c) const noexcept { return pos < end && text[pos] == c; }
    [[nodiscard]] bool atLineEndOrComment() const noexcept
    {
        return pos >= end || text[pos] == '\n' || text[pos] == '\r' || text[pos] == '#';
    }

    void checkText()
    {
        textFault = detail::findTextFault (text, length);
        if (textFault)
            end = textFault->offset;
    }

    void skipBlanks() noexcept
    {
        while (pos < end && isBlank (text[pos]))
            ++pos;
    }

    void skipComment() noexcept
    {
        if (! at ('#'))
            return;
        // Stops in front of the line end and leaves it to the caller, since it ends a line in
        // readLines but is mere space inside an array.
        while (pos < end && text[pos] != '\n' && text[pos] != '\r')
            ++pos;
    }

    /** True after consuming a LF or CR LF. */
    bool skipLineEnd() noexcept
    {
        if (at ('\n'))
        {
            ++pos;
            return true;
        }
        if (at ('\r') && pos + 1 < end && text[pos + 1] == '\n')
        {
            pos += 2;
            return true;
        }
        return false;
    }

    /** Spaces, tabs, comments and line ends between array elements. */
    void skipArraySpace() noexcept
    {
        // Each round clears the rest of one line; the loop ends at the first byte that is not a
        // blank, a comment or a line end.
        for (;;)
        {
            skipBlanks();
            skipComment();
            if (! skipLineEnd())
                return;
        }
    }

    /** After a value or header only blanks and a comment may follow before the line ends. */
    void expectLineEnd()
    {
        skipBlanks();
        skipComment();
        // Only looks at the line end; readLines consumes it in its next round. A CR without LF
        // counts as trailing content.
        if (atEnd() || text[pos] == '\n' || (text[pos] == '\r' && pos + 1 < end && text[pos + 1] == '\n'))
            return;
        stop (trailingContent, pos);
    }

    void readLines (Table& root)
    {
        // Key lines go into `current` until the next header, at first into the root. currentDepth
        // is the number of key parts in that header, so the depth limit counts from the root:
        // below [mic.a] a key x gives its value depth 3.
        Table* current = &root;
        std::size_t currentDepth = 0;
        for (;;)
        {
            skipBlanks();
            skipComment();
            if (atEnd())
                return;
            if (skipLineEnd())
                continue;

            if (at ('['))
            {
                const auto headerPosition = positionAt (pos);
                ++pos;
                // The two brackets of an array header must touch, because no blanks are skipped
                // between them.
                const bool isArray = at ('[');
                if (isArray)
                    ++pos;
                auto key = parseKey (0, false);
                if (! at (']'))
                    stop (unterminatedHeader, pos);
                ++pos;
                if (isArray)
                {
                    if (! at (']'))
                        stop (unterminatedHeader, pos);
                    ++pos;
                }
                expectLineEnd();
                // The path is resolved from the root each time, not from the previous header. The
                // rest of the line has been checked by now, so trailing content is reported before
                // any fault in the path.
                current = &builder.openHeader (root, key, isArray, headerPosition);
                currentDepth = key.size();
                continue;
            }

            auto key = parseKey (currentDepth, false);
            if (! at ('='))
                stop (missingEquals, pos);
            ++pos;
            skipBlanks();
            auto value = parseValue (currentDepth + key.size());
            expectLineEnd();
            // Stored only after the line has proved complete; a fault found by assign comes second
            // to trailing content.
            builder.assign (*current, key, std::move (value));
        }
    }

    // Reads a dotted key and skips the blanks behind it, so callers can test at once for the
    // equals sign or bracket. `strict` is for inline tables, where a line that ends too soon gets
    // its own code instead of emptyKeyPart.
    Key parseKey (std::size_t baseDepth, bool strict)
    {
        Key key;
        for (;;)
        {
            skipBlanks();
            if (strict && atLineEndOrComment())
                stop (lineEndsEarly, pos);
            // Tested before each part is read: with a base depth of 15 one part still fits and a
            // second one stops.
            if (baseDepth + key.size() >= static_cast<std::size_t> (maxKeyParts))
                stop (keyPathTooLong, pos);

            KeyPart part;
            part.offset = pos;
            part.position = positionAt (pos);
            if (at ('"'))
                part.text = parseQuoted (true);
            else
            {
                const auto start = pos;
                while (pos < end && isBareKeyByte (text[pos]))
                {
                    // Tested before the byte is taken, so 256 bytes pass and the 257th is the one
                    // reported.
                    if (pos - start == maxKeyBytes)
                        stop (keyPartTooLong, pos);
                    ++pos;
                }
                // Only a bare part needs at least one byte; a quoted "" passes as an empty part.
                if (pos == start)
                    stop (emptyKeyPart, pos);
                part.text.assign (reinterpret_cast<const char*> (text + start), pos - start);
            }
            key.push_back (std::move (part));

            skipBlanks();
            if (! at ('.'))
                return key;
            ++pos;
        }
    }

    Value parseValue (std::size_t depth)
    {
        const auto position = positionAt (pos);
        Value value;
        if (at ('['))
            value = parseArray (depth);
        else if (at ('{'))
            value = Value (parseInlineTable (depth));
        else
            value = parseScalar();
        // Set last, because the assignments above replace the whole value including its position.
        value.position = position;
        return value;
    }

    // Elements are all scalars of one kind or all inline tables. An array directly inside an array
    // is refused by parseScalar, which does not accept an opening bracket. The depth is handed on
    // unchanged, as an array adds no key part.
    Value parseArray (std::size_t depth)
    {
        ++pos;
        std::vector<Value> scalars;
        std::vector<Table> tables;
        skipArraySpace();
        if (at (']'))
        {
            ++pos;
            return Value (std::move (scalars));
        }
        for (;;)
        {
            if (atEnd())
                stop (unterminatedArray, pos);
            if (scalars.size() + tables.size() >= maxArrayElements)
                stop (arrayTooLong, pos);

            const auto elementStart = pos;
            if (at ('{'))
            {
                if (! scalars.empty())
                    stop (mixedArray, elementStart);
                builder.useValue (elementStart);
                tables.push_back (parseInlineTable (depth));
            }
            else
            {
                if (! tables.empty())
                    stop (mixedArray, elementStart);
                const auto position = positionAt (pos);
                auto element = parseScalar();
                element.position = position;
                // Comparing with the first element is enough, since each earlier one passed the
                // same test: [true, "a"] stops at "a".
                if (! scalars.empty() && element.kind() != scalars.front().kind())
                    stop (mixedArray, elementStart);
                scalars.push_back (std::move (element));
            }

            skipArraySpace();
            if (atEnd())
                stop (unterminatedArray, pos);
            if (at (','))
            {
                ++pos;
                skipArraySpace();
                // One comma may stand before the closing bracket, as in [1, 2,]. In [1,,2] the
                // second comma sits where a value is expected and stops as missingValue.
                if (at (']'))
                    break;
                continue;
            }
            if (at (']'))
                break;
            stop (badArraySeparator, pos);
        }
        ++pos;
        // At most one of the two lists has elements here, because mixing them has been refused
        // above.
        if (! tables.empty())
            return Value (std::move (tables));
        return Value (std::move (scalars));
    }

    // Each nested inline table needs at least one more key part, so the limit in parseKey also
    // bounds how deep parseValue and this method can recurse.
    Table parseInlineTable (std::size_t depth)
    {
        Table table;
        table.inlineForm = true;
        table.origin = Origin::Inline;
        table.position = positionAt (pos);
        ++pos;
        skipBlanks();
        if (at ('}'))
        {
            ++pos;
            return table;
        }
        for (;;)
        {
            auto key = parseKey (depth, true);
            if (atLineEndOrComment())
                stop (lineEndsEarly, pos);
            if (! at ('='))
                stop (missingEquals, pos);
            ++pos;
            skipBlanks();
            if (atLineEndOrComment())
                stop (lineEndsEarly, pos);
            auto value = parseValue (depth + key.size());
            builder.assign (table, key, std::move (value));
            skipBlanks();
            // Keys, equals signs and separators must stay on one line. An array used as a value
            // may still span several, since parseArray skips line ends itself.
            if (atLineEndOrComment())
                stop (lineEndsEarly, pos);
            if (at (','))
            {
                // After a comma another key must follow; unlike in arrays, the closing bracket is
                // not looked for here.
                ++pos;
                skipBlanks();
                continue;
            }
            if (at ('}'))
            {
                ++pos;
                return table;
            }
            stop (badInlineSeparator, pos);
        }
    }

    Value parseScalar()
    {
        if (atEnd())
            stop (missingValue, pos);
        const auto c = text[pos];
        // These bytes show that nothing was written where a value belongs, as in x = # note. Other
        // unsuitable bytes are reported as badValueStart.
        if (c == '\n' || c == '\r' || c == '#' || c == ',' || c == ']' || c == '}')
            stop (missingValue, pos);
        if (c == '"')
            return Value (parseQuoted (false));
        // The letters f and t let false and true through; a bare inf or nan stops here.
        if (! (isDigit (c) || c == '+' || c == '-' || c == 'f' || c == 't'))
            stop (badValueStart, pos);

        const auto start = pos;
        while (pos < end)
        {
            const auto b = text[pos];
            if (b == '\t' || b == '\n' || b == '\r' || b == ' ' || b == '#' || b == ',' || b == ']' || b == '}')
                break;
            ++pos;
        }
        // The token ended only because the text was cut at a fault, so it may be incomplete.
        // Reporting the fault avoids judging a fragment such as "tru".
        if (pos == end && textFault)
            stop (textFault->code, end);

        const std::string_view token (reinterpret_cast<const char*> (text + start), pos - start);
        if (token == "true")
            return Value (true);
        if (token == "false")
            return Value (false);
        return detail::parseNumberToken (text, start, pos);
    }

    void appendChecked (std::string& out, std::string_view bytes, bool keyMode, std::size_t offset) const
    {
        out.append (bytes);
        if (keyMode && out.size() > maxKeyBytes)
            stop (keyPartTooLong, offset);
        if (! keyMode && out.size() > maxStringBytes)
            stop (stringTooLong, offset);
    }

    std::string parseQuoted (bool keyMode)
    {
        bool multiline = false;
        // Keys have no multi-line form. An empty string "" also goes to the other branch unless a
        // third quote follows.
        if (! keyMode && pos + 2 < end && text[pos + 1] == '"' && text[pos + 2] == '"')
        {
            multiline = true;
            pos += 3;
            // A line end directly behind the opening quotes is not part of the string.
            skipLineEnd();
        }
        else
            ++pos;

        std::string out;
        for (;;)
        {
            if (atEnd())
                stop (unterminatedString, pos);
            const auto c = text[pos];
            const auto offset = pos;

            if (c == '"')
            {
                if (! multiline)
                {
                    ++pos;
                    return out;
                }
                if (pos + 2 < end && text[pos + 1] == '"' && text[pos + 2] == '"')
                {
                    pos += 3;
                    // Up to two quotes may stand directly before the closing three. The first
                    // three met are taken as the end, and the extra ones are then added to the
                    // text: a followed by five quotes gives a and two quotes.
                    for (int extra = 0; extra < 2 && at ('"'); ++extra)
                    {
                        appendChecked (out, "\"", keyMode, pos);
                        ++pos;
                    }
                    return out;
                }
                appendChecked (out, "\"", keyMode, offset);
                ++pos;
            }
            else if (c == '\n' || c == '\r')
            {
                if (! multiline)
                    stop (unterminatedString, pos);
                if (! skipLineEnd())
                    stop (loneCarriageReturn, pos);
                // CR LF is stored as a single LF, so the value does not depend on the line ends of
                // the document.
                appendChecked (out, "\n", keyMode, offset);
            }
            else if (c == '\\')
                readEscape (out, keyMode, multiline);
            else
            {
                const auto n = meridian::utf8SequenceLength (text + pos, end - pos);
                if (n == 0)
                    stop (malformedUtf8, pos);
                appendChecked (out, std::string_view (reinterpret_cast<const char*> (text + pos), n), keyMode, offset);
                pos += n;
            }
        }
    }

    // Starts on the backslash and moves past the whole escape. Faults in the code point's value
    // and length are reported at the backslash, unsuitable characters where they stand.
    void readEscape (std::string& out, bool keyMode, bool multiline)
    {
        const auto backslash = pos;
        if (pos + 1 >= end)
            stop (unterminatedString, pos + 1);
        const auto e = text[pos + 1];
        const char* simple = nullptr;
        switch (e)
        {
            case '"': simple = "\""; break;
            case '\\': simple = "\\"; break;
            case 'b': simple = "\b"; break;
            case 't': simple = "\t"; break;
            case 'n': simple = "\n"; break;
            case 'f': simple = "\f"; break;
            case 'r': simple = "\r"; break;
            default: break;
        }
        if (simple != nullptr)
        {
            pos += 2;
            appendChecked (out, simple, keyMode, backslash);
            return;
        }

        if (e == 'u' || e == 'U')
        {
            pos += 2;
            const int digits = e == 'u' ? 4 : 8;
            std::uint32_t cp = 0;
            for (int k = 0; k < digits; ++k)
            {
                if (atEnd())
                    stop (badUnicodeEscape, pos);
                const int h = hexValue (text[pos]);
                if (h < 0)
                    stop (badUnicodeEscape, pos);
                // Eight hex digits fill exactly 32 bits, so nothing overflows before the range
                // test.
                cp = cp * 16 + static_cast<std::uint32_t> (h);
                ++pos;
            }
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                stop (badUnicodeEscape, backslash);
            std::string bytes;
            appendUtf8 (bytes, cp);
            appendChecked (out, bytes, keyMode, backslash);
            return;
        }

        // A backslash at the end of a line joins lines in multi-line strings. Blanks may stand
        // between it and the line end, but anything else there makes it a bad escape.
        if (multiline && (isBlank (e) || e == '\n' || e == '\r'))
        {
            auto q = pos + 1;
            while (q < end && isBlank (text[q]))
                ++q;
            const bool lineEnds = q < end && (text[q] == '\n' || (text[q] == '\r' && q + 1 < end && text[q + 1] == '\n'));
            if (! lineEnds)
                stop (badEscape, pos + 1);
            pos = q;
            // The first round takes the line end found above; later rounds drop empty lines and
            // indentation up to the next content. A backslash, an empty line and an indented b
            // after a thus give "ab".
            for (;;)
            {
                skipBlanks();
                if (! skipLineEnd())
                    return;
            }
        }
        stop (badEscape, pos + 1);
    }
};
} // namespace

// Each call works on a Parser of its own, so no read position or table carries over from one
// document to the next.
ParseResult parse (const char* text, std::size_t length)
{
    return Parser (text, length).run();
}
} // namespace cabir::doc
