#include "cabinets/document/DocumentTree.h"

#include <algorithm>
#include <cstring>

namespace cabir::doc
{
Table::Table() = default;
Table::Table (Table&&) noexcept = default;
Table& Table::operator= (Table&&) noexcept = default;
Table::~Table() = default;
Value::~Value() = default;

int compareKeys (std::string_view a, std::string_view b) noexcept
{
    const auto common = std::min (a.size(), b.size());
    if (common > 0)
        if (const int c = std::memcmp (a.data(), b.data(), common); c != 0)
            return c < 0 ? -1 : 1;   // memcmp compares as unsigned char
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::uint64_t Table::lookup (std::string_view key) const noexcept
{
    auto n = root;
    while (n != 0)
    {
        const int c = compareKeys (key, entries[n - 1].key);
        if (c == 0)
            return n;
        n = c < 0 ? index[n - 1].left : index[n - 1].right;
    }
    return 0;
}

Value* Table::find (std::string_view key) noexcept
{
    const auto n = lookup (key);
    return n == 0 ? nullptr : &entries[n - 1].value;
}

const Value* Table::find (std::string_view key) const noexcept
{
    const auto n = lookup (key);
    return n == 0 ? nullptr : &entries[n - 1].value;
}

bool Table::insert (std::string key, Value value, Position keyPosition)
{
    if (lookup (key) != 0)
        return false;
    entries.push_back (Entry { std::move (key), std::move (value), keyPosition });
    index.push_back (IndexNode {});
    root = insertNode (root, entries.size());
    return true;
}

std::int32_t Table::heightOf (std::uint64_t n) const noexcept
{
    return n == 0 ? 0 : index[n - 1].height;
}

void Table::updateHeight (std::uint64_t n) noexcept
{
    auto& x = node (n);
    x.height = 1 + std::max (heightOf (x.left), heightOf (x.right));
}

std::uint64_t Table::rotateLeft (std::uint64_t n)
{
    const auto r = node (n).right;
    node (n).right = node (r).left;
    node (r).left = n;
    updateHeight (n);
    updateHeight (r);
    return r;
}

std::uint64_t Table::rotateRight (std::uint64_t n)
{
    const auto l = node (n).left;
    node (n).left = node (l).right;
    node (l).right = n;
    updateHeight (n);
    updateHeight (l);
    return l;
}

// Recursion depth is the tree height, about 1.44 log2(entries).
std::uint64_t Table::insertNode (std::uint64_t subtree, std::uint64_t entry)
{
    if (subtree == 0)
        return entry;

    if (compareKeys (entries[entry - 1].key, entries[subtree - 1].key) < 0)
        node (subtree).left = insertNode (node (subtree).left, entry);
    else
        node (subtree).right = insertNode (node (subtree).right, entry);
    updateHeight (subtree);

    const auto left = node (subtree).left;
    const auto right = node (subtree).right;
    const auto balance = heightOf (left) - heightOf (right);
    if (balance >= 2)
    {
        if (heightOf (node (left).right) > heightOf (node (left).left))
            node (subtree).left = rotateLeft (left);
        return rotateRight (subtree);
    }
    if (balance <= -2)
    {
        if (heightOf (node (right).left) > heightOf (node (right).right))
            node (subtree).right = rotateRight (right);
        return rotateLeft (subtree);
    }
    return subtree;
}
} // namespace cabir::doc
