/*
 * Checks a settings reader against the framework's own JSON parser: it must spot number literals
 * that are too long, drop the values that cannot be held and read the rest alike. Expected values
 * come from running juce::JSON on a text without the long numbers, and both sides are printed to
 * compare them.
 */
#include "appkit/SettingsJson.h"

#include <gtest/gtest.h>

using quillmark::appkit::SettingsJson;

namespace
{
// Prints without line breaks, so nested content and the order of properties are compared in one
// string.
juce::String oneLine (const juce::var& value) { return juce::JSON::toString (value, true); }
} // namespace

TEST (SettingsJson, FindsEveryNumberTheFrameworkWouldOverflowOn)
{
    // Integer digits count as written, leading zeros included: 12 pass and 13 do not. Fraction
    // digits are free. An exponent may have 9 digits but not 10, and there leading zeros do not
    // count, so 1E-000000000123456789 passes. Digits inside quoted keys and strings are skipped,
    // also after an escaped quote.
    const struct
    {
        const char* text;
        bool overlong;
    } cases[] = {
        { R"({"a": 123456789012, "b": -123456789012, "c": 000000000001})", false },
        { R"({"a": 1234567890123})", true },
        { R"({"a": 0000000000000000000000000001})", true },
        { R"([66666666666666666666])", true },
        { R"({"a": -   99999999999999999999})", true },
        { R"({"a": 99999999999999999999.5})", true },
        // After a '-' the framework starts from whatever character follows.
        { "{\"a\": -\xf4\x8f\xbf\xbf" "1234567890123}", true },
        { R"([-.99999999999999999999])", true },
        { R"([-e9999999999, -e0000000000001])", true },
        { R"({"a": 1.12345678901234567890123, "b": 0.000000000000000001})", false },
        { R"({"a": 1e123456789, "b": 1E-000000000123456789})", false },
        { R"({"a": 1e1234567890})", true },
        { R"({"a": 1E+1234567890})", true },
        { R"({"a": 2.5e-1234567890})", true },
        { R"({"a": "12345678901234567890", "b": 'it\'s 12345678901234567890'})", false },
        { R"({"a\"12345678901234567890": 1})", false },
        { R"({"a": "\\", "b": 12345678901234567890})", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SettingsJson::holdsOverlongNumber (c.text), c.overlong) << c.text;
}

TEST (SettingsJson, LeavesOutNumbersNoIntegerOrDoubleHolds)
{
    // An integer out of range is dropped with its key or array slot; the lowest int64 goes too,
    // while the highest stays. With a fraction or exponent a double is tried:
    // 99999999999999999999.5 becomes 1e20, but 1e1234567890 overflows and voids the whole text. An
    // unfinished object and an empty key void it as well.
    const struct
    {
        const char* text;
        const char* expected; // read by the framework; empty for a void result
    } cases[] = {
        { R"([66666666666666666666])", "[]" },
        { R"({"tuner_reference_hz": 99999999999999999999, "tuner_display": 1})", R"({"tuner_display": 1})" },
        { R"({"a": -9223372036854775808, "b": 9223372036854775808, "c": 9223372036854775807})", R"({"c": 9223372036854775807})" },
        { R"({"b": -1e-1234567890, "c": 99999999999999999999.5, "d": 2})", R"({"b": -0.0, "c": 1e20, "d": 2})" },
        { R"({"a": 1e1234567890, "d": 2})", "" },
        { R"({"o": {"x": 99999999999999999999, "y": [1, 99999999999999999999, 2]}, "z": 3})", R"({"o": {"y": [1, 2]}, "z": 3})" },
        { R"({"a": 99999999999999999999} then text)", "{}" },
        { R"({"a": 99999999999999999999, "b": )", "" },
        { R"({"": 99999999999999999999})", "" },
        { R"("99999999999999999999" 99999999999999999999)", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (oneLine (SettingsJson::parse (c.text)), oneLine (juce::JSON::parse (juce::String (c.expected)))) << c.text;
}

TEST (SettingsJson, ReadsTheOtherValuesAsTheFrameworkDoes)
{
    // The key i comes twice, so both readers must also agree on which of two equal keys wins.
    const juce::String values = R"("i": 2147483647, "j": -2147483648, "k": 12345678901234, "d": 0.1, "e": -2.5e-3,
        "s": "caf\u00e9 \"q\" \n", "t": true, "f": false, "z": null, "arr": [1, "a", [], {}], "o": {"p": {"q": 1}}, "i": 3)";
    const auto checked = SettingsJson::parse ("{\"n\": 99999999999999999999, " + values + "}");
    const auto framework = juce::JSON::parse ("{" + values + "}");
    EXPECT_EQ (oneLine (checked), oneLine (framework));
    // Printed text cannot tell an int from an int64, so the type of each scalar is compared as
    // well.
    for (const auto* key : { "i", "j", "k", "d", "e", "s", "t", "f", "z" })
    {
        const juce::Identifier id (key);
        EXPECT_EQ (checked[id].isInt(), framework[id].isInt()) << key;
        EXPECT_EQ (checked[id].isInt64(), framework[id].isInt64()) << key;
        EXPECT_EQ (checked[id].isDouble(), framework[id].isDouble()) << key;
        EXPECT_EQ (checked[id].isVoid(), framework[id].isVoid()) << key;
        EXPECT_TRUE (checked[id] == framework[id]) << key;
    }
    // -2147483648 would fit an int, yet the framework holds it as an int64, and that type has to
    // be kept.
    EXPECT_TRUE (checked["j"].isInt64());
}
