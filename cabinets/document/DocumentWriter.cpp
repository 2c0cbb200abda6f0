#include "cabinets/document/DocumentWriter.h"

#include "cabinets/document/DocumentLimits.h"
#include "resources/Utf8.h"

#include <array>
#include <charconv>

namespace cabir::doc
{
namespace
{
bool isBareKeyByte (unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool isBareKey (std::string_view key) noexcept
{
    if (key.empty())
        return false;
    for (const char c : key)
        if (! isBareKeyByte (static_cast<unsigned char> (c)))
            return false;
    return true;
}

bool isSection (const Value& value)
{
    if (value.kind() == Kind::Table)
        return ! value.table().inlineForm;
    if (value.kind() == Kind::TableArray)
    {
        const auto& tables = value.tableArray();
        if (tables.empty())
            return true;
        for (const auto& t : tables)
            if (! t.inlineForm)
                return true;
    }
    return false;
}

constexpr std::array<std::uint64_t, 10> powersOfTen { 1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull,
                                                      1000000ull, 10000000ull, 100000000ull, 1000000000ull };

/** Appends to a string. */
struct TextSink
{
    std::string& out;

    using Path = std::string;

    [[nodiscard]] std::uint64_t size() const noexcept { return out.size(); }
    void put (std::string_view s) { out.append (s); }
    void put (char c) { out.push_back (c); }
    void putPath (const Path& path) { out.append (path); }
    static Path childPath (const Path& prefix, int depth, std::string_view key)
    {
        Path path = prefix;
        if (depth > 0)
            path.push_back ('.');
        writeKey (path, key);
        return path;
    }
};

/** Counts what a TextSink would append. */
struct CountSink
{
    std::uint64_t& length;

    using Path = std::uint64_t;   // only the path's length matters

    [[nodiscard]] std::uint64_t size() const noexcept { return length; }
    void put (std::string_view s) noexcept { length += s.size(); }
    void put (char) noexcept { ++length; }
    void putPath (Path path) noexcept { length += path; }
    static Path childPath (Path prefix, int depth, std::string_view key);
};

/** The one walk behind writeTable and measureTable, so that the two cannot disagree. Every
    step returns false once `failed` is set, and the walk unwinds from there. */
template <typename Sink>
class Walk
{
public:
    Walk (Sink s, std::uint64_t& itemCount, bool& failFlag) : sink (s), items (itemCount), failed (failFlag) {}

    bool table (const Table& t, const typename Sink::Path& prefix, int depth)
    {
        if (failed)
            return false;
        if (depth > maxKeyParts)
            return fail();

        for (const auto& e : t.entries)
        {
            if (! addItem() || depth == maxKeyParts || ! keyIsValid (e.key))
                return fail();
            if (isSection (e.value))
                continue;
            key (e.key);
            sink.put (" = ");
            if (! value (e.value, depth + 1, true))
                return false;
            sink.put ('\n');
            if (! lengthIsValid())
                return false;
        }

        for (const auto& e : t.entries)
        {
            if (e.value.kind() != Kind::Table || e.value.table().inlineForm)
                continue;
            const auto path = Sink::childPath (prefix, depth, e.key);
            if (! header (path, false) || ! table (e.value.table(), path, depth + 1))
                return false;
        }

        for (const auto& e : t.entries)
        {
            if (e.value.kind() != Kind::TableArray || ! isSection (e.value))
                continue;
            const auto& tables = e.value.tableArray();
            if (tables.empty() || tables.size() > maxArrayElements)
                return fail();
            const auto path = Sink::childPath (prefix, depth, e.key);
            for (const auto& element : tables)
                if (! addItem() || ! header (path, true) || ! table (element, path, depth + 1))
                    return false;
        }
        return true;
    }

    void key (std::string_view k)
    {
        if (isBareKey (k))
        {
            sink.put (k);
            return;
        }
        sink.put ('"');
        for (const char c : k)
            escaped (static_cast<unsigned char> (c));
        sink.put ('"');
    }

private:
    Sink sink;
    std::uint64_t& items;
    bool& failed;

    bool fail() noexcept
    {
        failed = true;
        return false;
    }

    bool addItem() noexcept { return ++items <= maxItems || fail(); }
    bool lengthIsValid() noexcept { return sink.size() <= maxTextBytes || fail(); }

    static bool keyIsValid (std::string_view k) noexcept
    {
        return k.size() <= maxKeyBytes && meridian::isValidUtf8 (k);
    }

    bool header (const typename Sink::Path& path, bool isArray)
    {
        if (sink.size() != 0)
            sink.put ('\n');
        sink.put (isArray ? "[[" : "[");
        sink.putPath (path);
        sink.put (isArray ? "]]\n" : "]\n");
        return lengthIsValid();
    }

    bool value (const Value& v, int depth, bool multiline)
    {
        switch (v.kind())
        {
            case Kind::TableArray:
            {
                const auto& tables = v.tableArray();
                if (tables.empty() || tables.size() > maxArrayElements)
                    return fail();
                sink.put (multiline ? "[\n" : "[");
                bool first = true;
                for (const auto& element : tables)
                {
                    if (! addItem())
                        return false;
                    if (multiline)
                        sink.put ("    ");
                    else if (! first)
                        sink.put (", ");
                    first = false;
                    if (! inlineTable (element, depth))
                        return false;
                    if (multiline)
                        sink.put (",\n");
                    if (! lengthIsValid())
                        return false;
                }
                sink.put (']');
                return true;
            }
            case Kind::Table:
                return inlineTable (v.table(), depth);
            case Kind::Array:
            {
                const auto& elements = v.array();
                if (elements.size() > maxArrayElements)
                    return fail();
                sink.put ('[');
                for (std::size_t i = 0; i < elements.size(); ++i)
                {
                    if (elements[i].kind() != elements.front().kind())
                        return fail();
                    if (i > 0)
                        sink.put (", ");
                    if (! scalar (elements[i], false))
                        return false;
                }
                sink.put (']');
                return true;
            }
            default:
                return scalar (v, multiline);
        }
    }

    bool inlineTable (const Table& t, int depth)
    {
        if (depth > maxKeyParts)
            return fail();
        if (t.entries.empty())
        {
            sink.put ("{}");
            return true;
        }
        sink.put ("{ ");
        bool first = true;
        for (const auto& e : t.entries)
        {
            if (! addItem() || depth == maxKeyParts || ! keyIsValid (e.key))
                return fail();
            if (! first)
                sink.put (", ");
            first = false;
            key (e.key);
            sink.put (" = ");
            if (! value (e.value, depth + 1, false) || ! lengthIsValid())
                return false;
        }
        sink.put (" }");
        return true;
    }

    bool scalar (const Value& v, bool multiline)
    {
        switch (v.kind())
        {
            case Kind::String:
            {
                const auto& s = v.string();
                if (s.size() > maxStringBytes || ! meridian::isValidUtf8 (s))
                    return fail();
                if (multiline && s.find ('\n') != std::string::npos)
                {
                    sink.put ("\"\"\"\n");
                    for (std::size_t i = 0; i < s.size(); ++i)
                    {
                        const char c = s[i];
                        if (c == '\n' || (c == '"' && i + 1 < s.size() && s[i + 1] != '"'))
                            sink.put (c);
                        else
                            escaped (static_cast<unsigned char> (c));
                    }
                    sink.put ("\"\"\"");
                }
                else
                {
                    sink.put ('"');
                    for (const char c : s)
                        escaped (static_cast<unsigned char> (c));
                    sink.put ('"');
                }
                break;
            }
            case Kind::Integer:
            {
                std::array<char, 24> digits {};
                const auto end = std::to_chars (digits.data(), digits.data() + digits.size(), v.integer()).ptr;
                sink.put (std::string_view (digits.data(), static_cast<std::size_t> (end - digits.data())));
                break;
            }
            case Kind::Decimal:
            {
                const auto& d = v.decimal();
                const auto magnitude = d.mantissa < 0 ? 0ull - static_cast<std::uint64_t> (d.mantissa)
                                                      : static_cast<std::uint64_t> (d.mantissa);
                if (d.scale < 1 || d.scale > maxFractionDigits || magnitude > maxMantissa
                    || (d.negativeZero && d.mantissa != 0))
                    return fail();
                if (d.mantissa < 0 || d.negativeZero)
                    sink.put ('-');
                std::array<char, 24> digits {};
                const auto unit = powersOfTen[d.scale];
                auto end = std::to_chars (digits.data(), digits.data() + digits.size(), magnitude / unit).ptr;
                sink.put (std::string_view (digits.data(), static_cast<std::size_t> (end - digits.data())));
                sink.put ('.');
                auto fraction = magnitude % unit;
                std::array<char, 9> fractionDigits {};
                for (int i = d.scale - 1; i >= 0; --i, fraction /= 10)
                    fractionDigits[static_cast<std::size_t> (i)] = static_cast<char> ('0' + fraction % 10);
                sink.put (std::string_view (fractionDigits.data(), d.scale));
                break;
            }
            case Kind::Boolean:
                sink.put (v.boolean() ? "true" : "false");
                break;
            default:
                return fail();
        }
        return lengthIsValid();
    }

    void escaped (unsigned char c)
    {
        static constexpr char hex[] = "0123456789ABCDEF";
        switch (c)
        {
            case 0x08: sink.put ("\\b"); return;
            case 0x0A: sink.put ("\\n"); return;
            case 0x0C: sink.put ("\\f"); return;
            case 0x0D: sink.put ("\\r"); return;
            case 0x22: sink.put ("\\\""); return;
            case 0x5C: sink.put ("\\\\"); return;
            default: break;
        }
        if ((c < 0x20 && c != 0x09) || c == 0x7F)
        {
            const char text[] = { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 0x0F] };
            sink.put (std::string_view (text, sizeof (text)));
            return;
        }
        sink.put (static_cast<char> (c));
    }
};

CountSink::Path CountSink::childPath (Path prefix, int depth, std::string_view key)
{
    std::uint64_t keyLength = 0;
    std::uint64_t unusedItems = 0;
    bool unusedFailed = false;
    Walk<CountSink> (CountSink { keyLength }, unusedItems, unusedFailed).key (key);
    return prefix + (depth > 0 ? 1u : 0u) + keyLength;
}
} // namespace

void writeKey (std::string& out, std::string_view key)
{
    std::uint64_t unusedItems = 0;
    bool unusedFailed = false;
    Walk<TextSink> (TextSink { out }, unusedItems, unusedFailed).key (key);
}

void writeTable (Writer& writer, const Table& table, std::string_view prefix, int depth)
{
    Walk<TextSink> (TextSink { writer.out }, writer.items, writer.failed).table (table, std::string (prefix), depth);
}

void measureTable (Meter& meter, const Table& table, std::uint64_t prefixLength, int depth)
{
    Walk<CountSink> (CountSink { meter.length }, meter.items, meter.failed).table (table, prefixLength, depth);
}
} // namespace cabir::doc
