/*
 * Tests a strict reader for one flat JSON object and a cleaner for notes. The reader gives all
 * members in text order or nothing, so one bad byte or one member too many fails the whole text.
 * The cleaner instead gives back what is left after dropping, trimming and cutting.
 */
#include "appkit/NoteCleaner.h"
#include "appkit/StrictJson.h"

#include <gtest/gtest.h>

#include <string>

using quillmark::appkit::NoteCleaner;
using quillmark::appkit::StrictJson;

namespace
{
// Passes the size along with the pointer, so a zero byte inside the text does not end it early.
std::optional<StrictJson::Object> parse (const std::string& text) { return StrictJson::parseObject (text.data(), text.size()); }

// Builds an object with count distinct keys: for 2 it gives {"k0":0,"k1":1}.
std::string members (int count)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? "," : "") + std::string ("\"k") + std::to_string (i) + "\":" + std::to_string (i);
    return text + "}";
}
} // namespace

TEST (StrictJson, ReadsOneFlatObjectInOrder)
{
    const auto object = parse (" \r\n{\t\"a\" : \"x\\u00e9\\ud83c\\udfb8\\n\", \"b\":-12, \"c\":1.5e-3, \"d\":true, \"e\":null,"
                               "\"f\":9007199254740991, \"g\":\"\\\"\\/\\\\\\b\\f\\r\\t\"} \n");
    ASSERT_TRUE (object);
    ASSERT_EQ (object->size(), 7u);
    EXPECT_EQ ((*object)[0].key, "a");
    // The escape 00e9 becomes the two bytes c3 a9. The surrogates d83c and dfb8 join into the
    // single code point U+1F3B8, which takes four bytes.
    EXPECT_EQ ((*object)[0].value.text, "x\xc3\xa9\xf0\x9f\x8e\xb8\n");
    EXPECT_EQ (StrictJson::find (*object, "b")->integer, -12);
    EXPECT_EQ (StrictJson::find (*object, "c")->kind, StrictJson::Kind::real);
    EXPECT_TRUE (StrictJson::find (*object, "d")->boolean);
    EXPECT_EQ (StrictJson::find (*object, "e")->kind, StrictJson::Kind::null);
    // 9007199254740991 is 2^53 - 1, the largest integer taken; one more is refused in the next
    // test.
    EXPECT_EQ (StrictJson::find (*object, "f")->integer, StrictJson::maxInteger);
    EXPECT_EQ (StrictJson::find (*object, "g")->text, "\"/\\\b\f\r\t");
    EXPECT_EQ (StrictJson::find (*object, "h"), nullptr);
    EXPECT_TRUE (parse ("{}"));
    // 32 members are the most that fit; 33 are refused below.
    EXPECT_TRUE (parse (members (32)));
}

TEST (StrictJson, RefusesEveryTextOutsideItsLimits)
{
    const std::string longDigits (1'000'000, '7');
    // Keys are compared after their escapes are resolved, so 0061 counts as a second a. The
    // million digits and the 100,000 brackets check that the reader gives up without overflowing a
    // number or the stack.
    const struct { const char* name; std::string text; } cases[] {
        { "33 members", members (33) },
        { "repeated key", R"({"a":1,"b":2,"a":3})" },
        { "repeated key by escape", R"({"a":1,"\u0061":2})" },
        { "nested object", R"({"a":{"b":1}})" },
        { "nested array", R"({"a":[1]})" },
        { "deep nesting", std::string (100'000, '[') },
        { "an array", "[1]" },
        { "integer above 2^53-1", R"({"a":9007199254740992})" },
        { "a million digits", "{\"a\":" + longDigits + "}" },
        { "leading zero", R"({"a":01})" },
        { "bare fraction", R"({"a":1.})" },
        { "bare exponent", R"({"a":1e})" },
        { "plus sign", R"({"a":+1})" },
        { "raw control byte", "{\"a\":\"x\ty\"}" },
        { "bad UTF-8", "{\"a\":\"\xc3\x28\"}" },
        { "overlong UTF-8", "{\"a\":\"\xc0\xaf\"}" },
        { "UTF-8 surrogate", "{\"a\":\"\xed\xa0\x80\"}" },
        { "escaped NUL", R"({"a":"\u0000"})" },
        { "lone low surrogate", R"({"a":"\udc00"})" },
        { "high surrogate alone", R"({"a":"\ud83cx"})" },
        { "unknown escape", R"({"a":"\x41"})" },
        { "short \\u", R"({"a":"\u12"})" },
        { "open string", R"({"a":"abc)" },
        { "NUL between tokens", std::string ("{\"a\":1,\0\"b\":2}", 15) },
        { "text after the object", R"({"a":1} x)" },
        { "second object", R"({"a":1}{})" },
        { "trailing comma", R"({"a":1,})" },
        { "unquoted key", R"({a:1})" },
        { "misspelt literal", R"({"a":tru})" },
        { "empty text", "" },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (parse (c.text)) << c.name;
}

TEST (NoteCleaner, KeepsAThousandVisibleCharactersWithoutMarks)
{
    const std::string fiveThousand (5000, 'n');
    EXPECT_EQ (NoteCleaner::sanitiseNotes (fiveThousand), juce::String (fiveThousand.substr (0, 1000)));

    // U+202E right-to-left override, U+200B zero width space, U+2066 isolate, U+FEFF, U+0085, U+E0041 tag.
    const std::string marked = " \n\tFixes\xe2\x80\xae\xe2\x80\x8b\xe2\x81\xa6\xef\xbb\xbf\xc2\x85\xf3\xa0\x81\x81 the\r\ntuner\x01 \n";
    // The marks and the control byte vanish and the outer white space is trimmed. The carriage
    // return turns into a space, while the line feed after it stays.
    EXPECT_EQ (NoteCleaner::sanitiseNotes (marked), "Fixes the \ntuner");

    // Dropped characters do not count against the limit; decoding stops at the first bad byte.
    std::string padded (200, '\x02');
    padded += std::string (1200, 'x');
    // If the 200 dropped characters counted, only 800 would be left of the 1200 visible ones; 1000
    // shows that they do not.
    EXPECT_EQ (NoteCleaner::sanitiseNotes (padded).length(), 1000);
    // The space before the bad byte ends the kept text and is trimmed as well.
    EXPECT_EQ (NoteCleaner::sanitiseNotes ("caf\xc3\xa9 \xff tail"), juce::String::fromUTF8 ("caf\xc3\xa9"));
    EXPECT_EQ (NoteCleaner::sanitiseNotes ("   "), "");
}
