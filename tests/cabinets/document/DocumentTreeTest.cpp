/*
 * Checks a keyed table and the reader that works on top of it. The table's entries keep insertion
 * order, while its index is a height-balanced search tree over the same keys, so the tests insert,
 * walk the tree from the root and compare lookups with what went in. In the reader test the order
 * of calls matters: finish reports the entries that no earlier find has touched.
 */
#include "cabinets/document/DocumentReader.h"
#include "cabinets/document/DocumentTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using cabir::doc::Table;
using cabir::doc::Value;

/** Height of the subtree at `n`; fails the test when a node is out of balance or out of order. */
int checkedHeight (const Table& t, std::uint64_t n)
{
    // Links count entries from 1, so 0 stands for no child and ends the walk with height 0. Entry
    // n sits in slot n - 1 of both index and entries.
    if (n == 0)
        return 0;
    const auto& node = t.index[n - 1];
    const int left = checkedHeight (t, node.left);
    const int right = checkedHeight (t, node.right);
    // These checks have to be the non-fatal kind: GoogleTest's fatal ones return without a value
    // and do not compile in a function returning int.
    EXPECT_LE (std::abs (left - right), 1) << "entry " << n;
    EXPECT_EQ (node.height, 1 + std::max (left, right)) << "entry " << n;
    if (node.left != 0)
    {
        EXPECT_LT (cabir::doc::compareKeys (t.entries[node.left - 1].key, t.entries[n - 1].key), 0);
    }
    if (node.right != 0)
    {
        EXPECT_GT (cabir::doc::compareKeys (t.entries[node.right - 1].key, t.entries[n - 1].key), 0);
    }
    return 1 + std::max (left, right);
}

TEST (DocumentTree, KeysCompareAsUnsignedBytesWithPrefixesFirst)
{
    EXPECT_LT (cabir::doc::compareKeys ("", "a"), 0);
    EXPECT_LT (cabir::doc::compareKeys ("a", "ab"), 0);
    // 0xC3 is 195 as an unsigned byte and sorts after 'z' (122); as a signed char it would be -61
    // and sort before it.
    EXPECT_LT (cabir::doc::compareKeys ("z", "\xC3\xA4"), 0);
    EXPECT_EQ (cabir::doc::compareKeys ("same", "same"), 0);
    // The length 3 is given because a string built from the bare literal would end at the zero
    // byte, leaving "a" on both sides.
    EXPECT_NE (cabir::doc::compareKeys (std::string ("a\0b", 3), std::string ("a\0c", 3)), 0);
}

TEST (DocumentTree, AscendingInsertionsStayBalancedAndInInsertionOrder)
{
    Table t;
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; ++i)
    {
        char key[16];
        std::snprintf (key, sizeof (key), "k%04d", i);
        keys.emplace_back (key);
        ASSERT_TRUE (t.insert (key, Value (i)));
    }
    ASSERT_EQ (t.entries.size(), t.index.size());
    checkedHeight (t, t.root);
    EXPECT_LE (t.index[t.root - 1].height, 11);   // 1.44 log2(1000) + 1
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ (t.entries[i].key, keys[i]);
        ASSERT_NE (t.find (keys[i]), nullptr);
        EXPECT_EQ (t.find (keys[i])->integer(), static_cast<std::int64_t> (i));
    }
    EXPECT_EQ (t.find ("k1000"), nullptr);
}

TEST (DocumentTree, MixedOrderInsertionsStayBalanced)
{
    Table t;
    unsigned seed = 12345;
    for (int i = 0; i < 2000; ++i)
    {
        // Unsigned overflow wraps by definition, so the key sequence is the same on each run. Keys
        // lie in 0 to 99999 and may repeat; the lookup before the insert tells which result to
        // expect.
        seed = seed * 1103515245u + 12345u;
        const auto key = std::to_string ((seed >> 8) % 100000);
        const bool wasAbsent = t.find (key) == nullptr;
        EXPECT_EQ (t.insert (key, Value (i)), wasAbsent);
    }
    checkedHeight (t, t.root);
}

TEST (DocumentTree, InsertingAPresentKeyChangesNothing)
{
    Table t;
    ASSERT_TRUE (t.insert ("", Value ("empty key")));
    ASSERT_TRUE (t.insert ("a", Value (1)));
    ASSERT_TRUE (t.insert ("ab", Value (2)));
    const auto root = t.root;
    EXPECT_FALSE (t.insert ("a", Value (3)));
    EXPECT_EQ (t.entries.size(), 3u);
    EXPECT_EQ (t.index.size(), 3u);
    EXPECT_EQ (t.root, root);
    EXPECT_EQ (t.find ("a")->integer(), 1);
    EXPECT_EQ (t.find ("")->string(), "empty key");
}

TEST (DocumentTree, NegativeZeroIsADistinctDecimal)
{
    // An integer mantissa of 0 cannot hold a sign, so the third field carries it.
    const cabir::doc::Decimal zero { 0, 1, false };
    const cabir::doc::Decimal minusZero { 0, 1, true };
    EXPECT_NE (zero, minusZero);
    EXPECT_EQ (Value (minusZero).kind(), cabir::doc::Kind::Decimal);
}

TEST (DocumentReader, FindMarksExactlyThatEntryAndOptionalAbsenceRecordsNothing)
{
    Table t;
    t.position = { 3, 1 };
    ASSERT_TRUE (t.insert ("a", Value (1), { 4, 1 }));
    ASSERT_TRUE (t.insert ("b", Value (2), { 5, 1 }));
    ASSERT_TRUE (t.insert ("c d", Value (3), { 6, 1 }));
    std::vector<cabir::doc::Problem> problems;
    cabir::doc::Reader reader (t, problems, 1, "mic");

    EXPECT_NE (reader.find ("b", false), nullptr);
    EXPECT_EQ (reader.find ("zz", true), nullptr);
    EXPECT_TRUE (problems.empty());

    // A missing key has no position of its own, so the problem takes the table's, { 3, 1 }.
    EXPECT_EQ (reader.find ("gone", false), nullptr);
    ASSERT_EQ (problems.size(), 1u);
    EXPECT_EQ (problems[0].kind, static_cast<int> (cabir::doc::ProblemKind::Missing));
    EXPECT_EQ (problems[0].tolerated, 0);
    EXPECT_EQ (problems[0].path, "mic.gone");
    EXPECT_EQ (problems[0].position, (cabir::doc::Position { 3, 1 }));

    // Reports "a" and "c d", which no find has touched. The second call must add nothing: 1
    // missing plus 2 unknown keys make 3.
    reader.finish();
    reader.finish();
    ASSERT_EQ (problems.size(), 3u);   // a and "c d", once
    EXPECT_EQ (problems[1].kind, static_cast<int> (cabir::doc::ProblemKind::UnknownKey));
    EXPECT_EQ (problems[1].path, "mic.a");
    EXPECT_EQ (problems[1].tolerated, 1);
    EXPECT_EQ (problems[1].position, (cabir::doc::Position { 4, 1 }));
    EXPECT_EQ (problems[2].path, "mic.\"c d\"");
}
} // namespace
