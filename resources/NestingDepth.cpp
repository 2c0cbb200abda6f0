#include "resources/NestingDepth.h"

#include "resources/detail/OutsideJsonStrings.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace meridian
{
namespace
{
bool isAsciiSpace (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

/** Bytes the reader may or may not take for white space or a name character, by the locale. */
bool isLocaleDependent (char c) noexcept
{
    const auto byte = static_cast<unsigned char> (c);
    return byte >= 0x80 || (byte >= 0x1c && byte <= 0x1f);
}

bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':'
           || c == '.';
}

/** Follows `juce::XmlDocument`'s readNextElement / readChildElements step by step with a level
    count in place of its recursion. Positions move exactly as the reader's do, including its
    ways of giving up on a tag and reading on in its parent, since a quote or '>' read in the
    wrong state would hide levels. */
class XmlWalk
{
public:
    explicit XmlWalk (std::string_view textIn) : text (textIn.substr (0, textIn.find ('\0'))) {}

    NestingDepth::Shape run()
    {
        if (text.size() > static_cast<std::size_t> (std::numeric_limits<int>::max())
            || ! juce::CharPointer_UTF8::isValidString (text.data(), static_cast<int> (text.size())))
            return unfollowable();
        if (text.substr (0, 3) == "\xef\xbb\xbf")
            at = 3;
        if (! readHeader())
            return shape;
        if (startsWith ("<!DOCTYPE"))
            return unfollowable(); // entities from a document type expand into elements
        if (readElement (true))
            shape.depth = 1;
        if (opened == Tag::opened)
            for (openLevel (false); level > 0 && ! outOfData && ! givenUp;)
                childStep();
        return givenUp ? unfollowable() : shape;
    }

private:
    enum class Tag { none, closed, opened };

    char peek (std::size_t ahead = 0) const noexcept { return at + ahead < text.size() ? text[at + ahead] : '\0'; }
    bool startsWith (std::string_view prefix) const noexcept { return text.substr (std::min (at, text.size()), prefix.size()) == prefix; }
    std::size_t find (std::string_view what, std::size_t from) const noexcept { return text.find (what, std::min (from, text.size())); }

    NestingDepth::Shape unfollowable()
    {
        givenUp = true;
        return { NestingDepth::unfollowable, shape.items };
    }

    bool readHeader()
    {
        skipSpace();
        if (startsWith ("<?xml"))
        {
            const auto end = find ("?>", at);
            if (end == std::string_view::npos)
                return false;
            at = end + 2;
            skipSpace();
        }
        return true;
    }

    /** skipNextWhiteSpace: spaces, comments and processing instructions. Like the reader, it
        steps into an unterminated comment or instruction before it gives up, and the tag being
        read goes on from there. */
    void skipSpace()
    {
        for (;;)
        {
            while (isAsciiSpace (peek()))
                ++at;
            if (at >= text.size())
            {
                outOfData = true;
                return;
            }
            const bool comment = peek() == '<' && peek (1) == '!' && peek (2) == '-' && peek (3) == '-';
            const bool instruction = peek() == '<' && peek (1) == '?';
            if (! comment && ! instruction)
                return;
            at += comment ? 4 : 2;
            const std::string_view closing = comment ? "-->" : "?>";
            const auto end = find (closing, at);
            if (end == std::string_view::npos)
            {
                outOfData = true;
                return;
            }
            at = end + closing.size();
        }
    }

    /** skipSpace where the next byte decides what a tag holds. */
    bool skipSpaceInTag()
    {
        skipSpace();
        if (isLocaleDependent (peek()))
            givenUp = true;
        return ! givenUp;
    }

    std::size_t nameEnd (std::size_t from) const noexcept
    {
        while (from < text.size() && isNameChar (text[from]))
            ++from;
        return from;
    }

    /** A reference the reader reads up to its ';' ("&name;", "&#digits;", "&#xhex;"); any
        other '&' sends the reader past what this walk can follow. */
    void skipReference()
    {
        const auto end = text.substr (at, 13).find (';');
        if (end == std::string_view::npos || end < 2)
        {
            givenUp = true;
            return;
        }
        const auto body = text.substr (at + 1, end - 1);
        const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
        const auto isHex = [&] (char c) { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
        const auto isLetter = [] (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        bool wellFormed = false;
        if (body.front() != '#')
            wellFormed = std::all_of (body.begin(), body.end(), isLetter);
        else if (body.size() > 2 && (body[1] == 'x' || body[1] == 'X'))
            wellFormed = std::all_of (body.begin() + 2, body.end(), isHex);
        else
            wellFormed = body.size() > 1 && std::all_of (body.begin() + 1, body.end(), isDigit);
        if (! wellFormed)
            givenUp = true;
        at += end + 1;
    }

    /** readQuotedString, from the opening quote. */
    void skipQuoted()
    {
        const char quote = peek();
        ++at;
        while (! givenUp)
        {
            const char c = peek();
            if (at >= text.size())
            {
                outOfData = true;
                return;
            }
            if (c == quote)
            {
                ++at;
                return;
            }
            if (c == '&')
                skipReference();
            else
                ++at;
        }
    }

    /** readNextElement: false when it gives no element; `opened` tells whether it went on to
        read children. At the top it first skips space and needs a '<'. */
    bool readElement (bool atTop)
    {
        opened = Tag::none;
        if (atTop)
        {
            skipSpace();
            if (isLocaleDependent (peek()))
                givenUp = true;
            if (outOfData || givenUp || peek() != '<')
                return false;
        }
        ++at;
        auto end = nameEnd (at);
        if (end == at)
        {
            if (! skipSpaceInTag())
                return false;
            end = nameEnd (at);
            if (end == at)
                return false; // tag name missing
        }
        ++shape.items;
        at = end;
        opened = Tag::closed;
        for (;;)
        {
            if (! skipSpaceInTag())
                return true;
            const char c = peek();
            if (c == '/' && peek (1) == '>')
            {
                at += 2;
                return true;
            }
            if (c == '>')
            {
                ++at;
                opened = Tag::opened;
                return true;
            }
            if (at >= text.size() || ! isNameChar (c))
                return true; // an illegal character: the element ends here, its parent reads on
            at = nameEnd (at);
            if (! skipSpaceInTag())
                return true;
            if (at >= text.size())
            {
                outOfData = true;
                return true;
            }
            if (text[at++] != '=')
                return true;
            if (! skipSpaceInTag())
                return true;
            if (peek() != '"' && peek() != '\'')
                return true;
            skipQuoted();
            if (givenUp)
                return true;
        }
    }

    /** One turn of readChildElements' loop at the current level. */
    void childStep()
    {
        const auto before = at;
        skipSpace();
        if (outOfData)
            return;
        if (peek() == '<')
        {
            if (peek (1) == '/')
            {
                const auto close = find (">", at);
                if (close == std::string_view::npos)
                {
                    outOfData = true; // every level would meet this close tag in turn
                    return;
                }
                at = close + 1;
                closeLevel();
                return;
            }
            if (startsWith ("<![CDATA["))
            {
                const auto end = find ("]]>", at + 9);
                if (end == std::string_view::npos)
                {
                    outOfData = true;
                    return;
                }
                at = end + 3;
                open.back().holdsText = true; // a text element, even when empty
                return;
            }
            if (! readElement (false))
            {
                closeLevel();
                return;
            }
            shape.depth = std::max (shape.depth, level + 1);
            if (open.back().followsText)
                shape.holdsNestedElementAfterText = true;
            if (opened == Tag::opened)
                openLevel (open.back().holdsText);
            return;
        }
        at = before;
        readText();
        if (at == before)
            givenUp = true; // an instruction followed by text: the reader turns here for ever
    }

    /** A character block: up to a '<' that is not a comment. */
    void readText()
    {
        while (! givenUp)
        {
            if (at >= text.size())
            {
                outOfData = true;
                return;
            }
            const char c = peek();
            if (c == '<')
            {
                if (peek (1) == '!' && peek (2) == '-' && peek (3) == '-')
                {
                    const auto end = find ("-->", at + 4);
                    if (end == std::string_view::npos)
                    {
                        outOfData = true;
                        return;
                    }
                    at = end + 3;
                    continue;
                }
                return;
            }
            // Any character but ASCII space may make a text element (the reader asks the locale).
            if (! isAsciiSpace (c))
                open.back().holdsText = true;
            if (c == '&')
                skipReference();
            else
                ++at;
        }
    }

    void openLevel (bool followsText)
    {
        ++level;
        open.push_back ({ followsText, false });
    }

    void closeLevel()
    {
        --level;
        open.pop_back();
    }

    /** An element whose children are being read. */
    struct Open
    {
        bool followsText; // a text element came before it among its siblings
        bool holdsText;   // it has a text element among its children so far
    };

    std::string_view text;
    std::size_t at = 0;
    int level = 0;
    std::vector<Open> open;
    bool outOfData = false;
    bool givenUp = false;
    Tag opened = Tag::none;
    NestingDepth::Shape shape;
};
} // namespace

NestingDepth::Shape NestingDepth::ofXml (std::string_view text)
{
    return XmlWalk (text).run();
}

NestingDepth::Shape NestingDepth::ofJson (std::string_view text)
{
    Shape shape;
    int level = 0;
    std::size_t separators = 0;
    bool anyValue = false;
    detail::forEachOutsideJsonStrings (text, [&] (std::size_t i)
    {
        const char c = text[i];
        if (c == '[' || c == '{')
            shape.depth = std::max (shape.depth, ++level);
        else if (c == ']' || c == '}')
            level = std::max (0, level - 1);
        else if (c == ',')
            ++separators;
        if (! isAsciiSpace (c) && c != '[' && c != '{' && c != ']' && c != '}')
            anyValue = true;
        return i;
    });
    shape.items = anyValue ? separators + 1 : 0;
    return shape;
}
} // namespace meridian
