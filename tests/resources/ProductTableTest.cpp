/*
 * Checks one row of the product table field by field, then the links and titles built from it.
 * Keys match only exactly, and an unknown key is handled differently by each helper: no row, an
 * empty link, or the key itself as the title.
 */
#include "resources/ProductTable.h"

#include <gtest/gtest.h>

using namespace meridian;

TEST (ProductTable, RowsAreFoundByTheExactKey)
{
    const auto* row = findProductInfo (juce::String ("VesperAmp"));
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->vendor(), "Tolland Rook");
    EXPECT_EQ (row->displayName(), "Vesper Amp");
    EXPECT_EQ (row->slug(), "vesper-amp");
    EXPECT_EQ (row->webId(), "tollandrook-vesper-amp");
    EXPECT_EQ (row->webName(), "vesper-amp");
    EXPECT_TRUE (row->pageUrl().endsWith ("/quillmark/guitar-amps/vesper-amp"));
    EXPECT_EQ (row->accentColour, 0xff9778ffu);
    // Another case and a missing last letter both find nothing, so the lookup neither folds case
    // nor accepts a prefix.
    EXPECT_EQ (findProductInfo (juce::String ("vesperamp")), nullptr);
    EXPECT_EQ (findProductInfo (juce::String ("VesperAm")), nullptr);

    // The flag changes only the last part of the link, app or plugin; the page and the source stay
    // the same.
    EXPECT_EQ (productLink ("VesperAmp", true), row->pageUrl() + "?utm_source=vesper-amp&utm_medium=app");
    EXPECT_EQ (productLink ("VesperAmp", false), row->pageUrl() + "?utm_source=vesper-amp&utm_medium=plugin");
    EXPECT_EQ (productLink ("Nobody", true), "");
    EXPECT_EQ (productTitle ("VesperAmp"), "Tolland Rook Vesper Amp");
    EXPECT_EQ (productTitle ("Nobody"), "Nobody");
    // Even a title that falls back to the key has its straight apostrophe turned into the
    // typographic one, U+2019.
    EXPECT_EQ (productTitle ("Nobody's"), juce::String::fromUTF8 ("Nobody\xe2\x80\x99s"));
}
