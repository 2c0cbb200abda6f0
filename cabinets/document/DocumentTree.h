#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/** The in-memory form of a cabinet document: a small TOML subset of tables, arrays of tables,
    arrays, strings, integers, fixed-point decimals and booleans. Plain data, moved and never
    copied; one thread at a time. */
namespace cabir::doc
{
/** Where a key or value starts in its text; 0/0 for trees built by the program. The column
    counts code points: 1 plus the bytes since the last LF that are not UTF-8 continuation bytes. */
struct Position
{
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    bool operator== (const Position&) const = default;
};

/** Value kinds; the numbers are the variant's alternative indices. */
enum class Kind : int
{
    String = 0,
    Integer = 1,
    Decimal = 2,
    Boolean = 3,
    Array = 4,
    Table = 5,
    TableArray = 6,
};

/** mantissa / 10^scale exactly; "1.50" (150, 2) and "1.5" (15, 1) stay distinct. */
struct Decimal
{
    std::int64_t mantissa = 0;
    std::uint8_t scale = 1;
    bool negativeZero = false;   // "-0.0": only with a mantissa of 0

    bool operator== (const Decimal&) const = default;
};

/** How a table came into being; the parser's redefinition rules read it. */
enum class Origin : std::int32_t
{
    Implicit = 0,   // an intermediate table of a header path, or built by the program
    Dotted = 1,     // made or extended by a dotted key
    Header = 2,     // defined by its own header, or appended by an array-of-tables header
    Inline = 3,     // defined by an inline table
};

/** A node of a table's key index: entry numbers (1-based, 0 = none) and the subtree height. */
struct IndexNode
{
    std::uint64_t left = 0;
    std::uint64_t right = 0;
    std::int32_t height = 1;
};

struct Value;
struct Entry;

/** A table: entries in insertion order plus an AVL index over them ordered by key bytes. */
struct Table
{
    // Defined where Entry is complete.
    Table();
    Table (Table&&) noexcept;
    Table& operator= (Table&&) noexcept;
    Table (const Table&) = delete;
    Table& operator= (const Table&) = delete;
    ~Table();

    bool inlineForm = false;
    Position position;
    std::vector<Entry> entries;   // grows only through insert()
    std::vector<IndexNode> index; // index[i] belongs to entries[i]
    std::uint64_t root = 0;       // 1-based entry number of the index root, 0 when empty
    Origin origin = Origin::Implicit;

    /** The 1-based number of the entry holding `key`, or 0. */
    [[nodiscard]] std::uint64_t lookup (std::string_view key) const noexcept;

    [[nodiscard]] Value* find (std::string_view key) noexcept;
    [[nodiscard]] const Value* find (std::string_view key) const noexcept;

    /** Adds a new last entry; false, and nothing changes, when `key` is present. */
    bool insert (std::string key, Value value, Position keyPosition = {});

private:
    std::uint64_t insertNode (std::uint64_t subtree, std::uint64_t entry);
    std::uint64_t rotateLeft (std::uint64_t node);
    std::uint64_t rotateRight (std::uint64_t node);
    std::int32_t heightOf (std::uint64_t node) const noexcept;
    void updateHeight (std::uint64_t node) noexcept;
    IndexNode& node (std::uint64_t entry) noexcept { return index[entry - 1]; }
};

/** A tagged value; the payload's alternative is the kind. */
struct Value
{
    using Payload = std::variant<std::string, std::int64_t, Decimal, bool, std::vector<Value>, Table, std::vector<Table>>;

    Value() = default;
    explicit Value (std::string text) : payload (std::move (text)) {}
    explicit Value (const char* text) : payload (std::string (text)) {}
    explicit Value (int integer) : payload (std::int64_t { integer }) {}
    explicit Value (std::int64_t integer) : payload (integer) {}
    explicit Value (Decimal decimal) : payload (decimal) {}
    explicit Value (bool flag) : payload (flag) {}
    explicit Value (std::vector<Value> array) : payload (std::move (array)) {}
    explicit Value (Table table) : payload (std::move (table)) {}
    explicit Value (std::vector<Table> tables) : payload (std::move (tables)) {}
    Value (Value&&) noexcept = default;
    Value& operator= (Value&&) noexcept = default;
    Value (const Value&) = delete;
    Value& operator= (const Value&) = delete;
    ~Value();

    [[nodiscard]] Kind kind() const noexcept { return static_cast<Kind> (payload.index()); }

    [[nodiscard]] const std::string& string() const { return std::get<std::string> (payload); }
    [[nodiscard]] std::int64_t integer() const { return std::get<std::int64_t> (payload); }
    [[nodiscard]] const Decimal& decimal() const { return std::get<Decimal> (payload); }
    [[nodiscard]] bool boolean() const { return std::get<bool> (payload); }
    [[nodiscard]] const std::vector<Value>& array() const { return std::get<std::vector<Value>> (payload); }
    [[nodiscard]] std::vector<Value>& array() { return std::get<std::vector<Value>> (payload); }
    [[nodiscard]] const Table& table() const { return std::get<Table> (payload); }
    [[nodiscard]] Table& table() { return std::get<Table> (payload); }
    [[nodiscard]] const std::vector<Table>& tableArray() const { return std::get<std::vector<Table>> (payload); }
    [[nodiscard]] std::vector<Table>& tableArray() { return std::get<std::vector<Table>> (payload); }

    Payload payload;
    Position position;   // the value's first byte in its text
};

struct Entry
{
    std::string key;   // raw bytes, at most 256, may be empty
    Value value;
    Position keyPosition;
};

/** Byte-wise unsigned key order; a proper prefix sorts first. */
[[nodiscard]] int compareKeys (std::string_view a, std::string_view b) noexcept;
} // namespace cabir::doc
