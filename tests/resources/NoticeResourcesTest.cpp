/*
 * Checks the texts compiled into the program, both through the name lists and through the lookup
 * by name. Each row ties a resource name to its file name, data and size, and the lookup has to
 * return that very pointer and length. Names that are not in the list have to give null and a size
 * of zero.
 */
#include "resources/NoticeResources.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>

TEST (NoticeResources, TextsAreFoundByNameAndEndWithAZeroByte)
{
    // Stops the test on a mismatch, because the loop below indexes both name lists up to 2.
    ASSERT_EQ (BinaryData::namedResourceListSize, 2);
    struct Case { const char* name; const char* file; const char* data; int size; const char* says; };
    const Case cases[] = {
        { "notice_txt", "notice.txt", BinaryData::notice_txt, BinaryData::notice_txtSize, "not affiliated" },
        { "disclaimer_txt", "disclaimer.txt", BinaryData::disclaimer_txt, BinaryData::disclaimer_txtSize, "free of charge" },
    };
    for (int i = 0; i < 2; ++i)
    {
        const auto& c = cases[i];
        EXPECT_STREQ (BinaryData::namedResourceList[i], c.name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], c.file);
        // Starts at a value no resource can have, so a lookup that leaves the size unwritten is
        // noticed.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (c.name, size), c.data);
        EXPECT_EQ (size, c.size);
        EXPECT_EQ (c.data[c.size], 0) << "a zero byte follows, uncounted";
        // Equal lengths also rule out a zero byte inside the text, which would cut it short for
        // code that reads it as a C string.
        EXPECT_EQ ((int) std::strlen (c.data), c.size);
        const auto text = juce::String::fromUTF8 (c.data, c.size);
        EXPECT_TRUE (text.contains (c.says)) << c.name;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (c.data, c.size));
    }
    // Pins the notice to its exact length in bytes: an edit of the text has to change this number
    // too.
    EXPECT_EQ (BinaryData::notice_txtSize, 296);

    // Near misses: the empty name, the file name instead of the resource name, another case, and a
    // name one letter short.
    for (const char* unknown : { "", "notice.txt", "Notice_txt", "notice_tx" })
    {
        int size = 7;
        EXPECT_EQ (BinaryData::getNamedResource (unknown, size), nullptr) << unknown;
        EXPECT_EQ (size, 0);
    }
    int size = 7;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}
