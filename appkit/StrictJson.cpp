/*
 * Parses one flat JSON object in a single forward pass: parseObject drives a Reader over the
 * caller's bytes, reading key, colon and value in turn and appending each pair to a vector. The
 * Reader holds two pointers into the caller's buffer and copies strings out decoded, so the buffer
 * must outlive the parse but not the result. When readString or readValue returns false the parse
 * is over, so both may leave the cursor and their output part way. White space is skipped by
 * parseObject between tokens, never by the value steps themselves.
 */
#include "appkit/StrictJson.h"

#include "resources/Utf8.h"

namespace quillmark::appkit
{
namespace
{
/** A cursor over the text; every step returns false on the first fault. */
class Reader
{
public:
    Reader (const char* data, std::size_t size)
        : p (reinterpret_cast<const unsigned char*> (data)), end (p + size) {}

    void skipSpace() noexcept
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    // Moves the cursor only on a match, so after a false the caller can try another byte at the
    // same place.
    bool take (unsigned char c) noexcept
    {
        if (p < end && *p == c)
        {
            ++p;
            return true;
        }
        return false;
    }

    bool atEnd() const noexcept { return p == end; }
    bool peekIs (unsigned char c) const noexcept { return p < end && *p == c; }

    bool readString (std::string& out)
    {
        if (! take ('"'))
            return false;
        while (p < end)
        {
            const unsigned c = *p;
            if (c == '"')
            {
                ++p;
                return true;
            }
            // JSON allows control characters in a string only as escapes: a raw tab byte is
            // refused, while a backslash followed by t is accepted by readEscape.
            if (c < 0x20)
                return false;
            if (c == '\\')
            {
                ++p;
                if (! readEscape (out))
                    return false;
                continue;
            }
            // A whole multi-byte sequence is copied at once, so quotes, backslashes and control
            // bytes are looked for only where a character starts.
            const auto n = meridian::utf8SequenceLength (p, static_cast<std::size_t> (end - p));
            if (n == 0)
                return false;
            out.append (reinterpret_cast<const char*> (p), n);
            p += n;
        }
        return false;
    }

    // Chooses the kind from the first bytes. An opening brace or bracket matches no branch, which
    // is how nested objects and arrays are refused.
    bool readValue (StrictJson::Value& value)
    {
        if (peekIs ('"'))
        {
            value.kind = StrictJson::Kind::string;
            return readString (value.text);
        }
        if (peekIs ('-') || (p < end && *p >= '0' && *p <= '9'))
            return readNumber (value);
        // The word's end is not checked here: for "truex" the first four bytes match, and
        // parseObject then refuses the x because it is neither a comma nor a closing brace.
        if (takeWord ("true"))
            return value.kind = StrictJson::Kind::boolean, value.boolean = true, true;
        if (takeWord ("false"))
            return value.kind = StrictJson::Kind::boolean, value.boolean = false, true;
        if (takeWord ("null"))
            return value.kind = StrictJson::Kind::null, true;
        return false;
    }

private:
    static bool isDigit (unsigned char c) noexcept { return c >= '0' && c <= '9'; }

    bool takeWord (std::string_view word) noexcept
    {
        // The length is compared first so that the view never reaches past the end of the buffer.
        if (static_cast<std::size_t> (end - p) < word.size()
            || std::string_view (reinterpret_cast<const char*> (p), word.size()) != word)
            return false;
        p += word.size();
        return true;
    }

    // Builds the unit from the highest digit down, four bits at a time: "00e9" gives 0xE9. On a
    // bad digit the unit holds a partial value, so it counts only after a true.
    bool readHex4 (std::uint32_t& unit) noexcept
    {
        if (end - p < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i, ++p)
        {
            const auto c = *p;
            const int digit = (c >= '0' && c <= '9') ? c - '0'
                            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                            : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (digit < 0)
                return false;
            unit = (unit << 4) | static_cast<std::uint32_t> (digit);
        }
        return true;
    }

    // Expects a code point up to 0x10FFFF that is no surrogate, which readEscape ensures. Example:
    // 0xE9 takes two bytes, 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    static void appendUtf8 (std::string& out, std::uint32_t cp)
    {
        if (cp < 0x80)
            out += static_cast<char> (cp);
        else if (cp < 0x800)
        {
            out += static_cast<char> (0xC0 | (cp >> 6));
            out += static_cast<char> (0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += static_cast<char> (0xE0 | (cp >> 12));
            out += static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char> (0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char> (0xF0 | (cp >> 18));
            out += static_cast<char> (0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char> (0x80 | (cp & 0x3F));
        }
    }

    bool readEscape (std::string& out)
    {
        if (p >= end)
            return false;
        // The backslash is already consumed by readString. Only u leaves the switch, since it
        // needs the hex digits that follow.
        const auto c = *p++;
        switch (c)
        {
            case '"': out += '"'; return true;
            case '/': out += '/'; return true;
            case '\\': out += '\\'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: return false;
        }
        std::uint32_t unit = 0;
        // A low surrogate is refused here because it may come only as the second half of a pair.
        if (! readHex4 (unit) || unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            std::uint32_t low = 0;
            if (! take ('\\') || ! take ('u') || ! readHex4 (low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            // Each half carries ten bits above a base of 0x10000: D83D with DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8 (out, unit);
        return true;
    }

    // Follows JSON's number grammar. A fraction or exponent is checked for form only, and the
    // value is then marked real with its integer field left untouched.
    bool readNumber (StrictJson::Value& value)
    {
        const bool negative = take ('-');
        if (p >= end || ! isDigit (*p))
            return false;
        bool tooLarge = false;
        juce::int64 magnitude = 0;
        if (*p == '0')
        {
            ++p;
            // JSON forbids leading zeros: "0" and "0.5" pass, "07" does not.
            if (p < end && isDigit (*p))
                return false;
        }
        else
        {
            while (p < end && isDigit (*p))
            {
                // Adding stops once the limit is passed. The last step can reach at most about
                // 9.0e16, far below what a 64-bit integer holds, so it cannot overflow. The
                // remaining digits are still consumed because a fraction or exponent may follow.
                if (! tooLarge)
                {
                    magnitude = magnitude * 10 + (*p - '0');
                    tooLarge = magnitude > StrictJson::maxInteger;
                }
                ++p;
            }
        }
        bool isReal = false;
        if (take ('.'))
        {
            if (p >= end || ! isDigit (*p))
                return false;
            while (p < end && isDigit (*p))
                ++p;
            isReal = true;
        }
        if (p < end && (*p == 'e' || *p == 'E'))
        {
            ++p;
            // Takes one sign at most; in "1e+-5" the minus is left over and fails the digit test.
            if (! take ('+'))
                (void) take ('-');
            if (p >= end || ! isDigit (*p))
                return false;
            while (p < end && isDigit (*p))
                ++p;
            isReal = true;
        }
        if (isReal)
        {
            value.kind = StrictJson::Kind::real;
            return true;
        }
        // The limit is applied only now because it binds integers alone: 9007199254740992 is
        // refused, yet 9007199254740992.0 is accepted as a real.
        if (tooLarge)
            return false;
        value.kind = StrictJson::Kind::integer;
        value.integer = negative ? -magnitude : magnitude;
        return true;
    }

    const unsigned char* p;
    const unsigned char* end;
};
} // namespace

std::optional<StrictJson::Object> StrictJson::parseObject (const char* data, std::size_t size)
{
    if (data == nullptr)
        return std::nullopt;
    Reader reader (data, size);
    Object object;
    reader.skipSpace();
    if (! reader.take ('{'))
        return std::nullopt;
    reader.skipSpace();
    if (! reader.take ('}'))
    {
        for (;;)
        {
            // Tested before a member is read, so 32 members and a closing brace pass, while a
            // comma after the 32nd refuses the text.
            if (object.size() == maxMembers)
                return std::nullopt;
            Member member;
            reader.skipSpace();
            // A comma always leads back here, so a trailing comma as in {"a":1,} fails: the brace
            // is not an opening quote.
            if (! reader.readString (member.key))
                return std::nullopt;
            if (find (object, member.key) != nullptr)
                return std::nullopt;
            reader.skipSpace();
            if (! reader.take (':'))
                return std::nullopt;
            reader.skipSpace();
            if (! reader.readValue (member.value))
                return std::nullopt;
            object.push_back (std::move (member));
            reader.skipSpace();
            if (reader.take ('}'))
                break;
            if (! reader.take (','))
                return std::nullopt;
        }
    }
    reader.skipSpace();
    if (! reader.atEnd())
        return std::nullopt;
    return object;
}

// The result points into the object's vector, so it is valid only while that vector lives
// unchanged.
const StrictJson::Value* StrictJson::find (const Object& object, std::string_view key)
{
    for (const auto& member : object)
        if (member.key == key)
            return &member.value;
    return nullptr;
}
} // namespace quillmark::appkit
