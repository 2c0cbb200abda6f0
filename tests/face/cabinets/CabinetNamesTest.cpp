/*
 * Checks how names from outside are turned into legal file names: cleaning strips or shortens, and
 * a separate test then decides whether the result may be used.
 */
#include "face/cabinets/CabinetNames.h"

#include <gtest/gtest.h>

using meridian::face::cleanCabinetName;
using meridian::face::isUsableCabinetName;

TEST (CabinetNames, OutsideNamesBecomeOneLegalNameOrNothing)
{
    struct Case
    {
        const char* name;
        const char* cleaned;
        bool usable;
    };
    // Cleaning removes characters but does not repair a name: "a/b\c.wav" becomes "abc.wav", while
    // "..", dotfiles and empty results come through and are rejected by the second function.
    for (const auto& c : { Case { "  Cab.wav ", "Cab.wav", true }, Case { "a/b\\c.wav", "abc.wav", true },
                           Case { "Tab\there\x01\x7f.wav", "Tabhere.wav", true }, Case { "\"1x12\" <V30>?.wav", "1x12 V30.wav", true },
                           Case { "..", "..", false }, Case { "...", "...", false }, Case { ".hidden.wav", ".hidden.wav", false },
                           Case { "/", "", false }, Case { "\x02\x03", "", false }, Case { "", "", false } })
    {
        const auto cleaned = cleanCabinetName (juce::String::fromUTF8 (c.name));
        EXPECT_EQ (cleaned, juce::String::fromUTF8 (c.cleaned)) << c.name;
        EXPECT_EQ (isUsableCabinetName (cleaned), c.usable) << c.name;
    }
}

TEST (CabinetNames, LongNamesAreCutToWhatAFileSystemTakesAndKeepTheirExtension)
{
    // 124 letters plus the four of ".wav" make 128.
    const auto ascii = cleanCabinetName (juce::String::repeatedString ("n", 300) + ".wav");
    EXPECT_EQ (ascii.length(), 128);
    EXPECT_TRUE (ascii.endsWith ("n.wav"));

    // This character takes three bytes, so bytes are the limit here: 83 x 3 + 5 = 254 fits in 255,
    // and one more would not.
    const auto wide = cleanCabinetName (juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x9f\xb3"), 100) + ".aiff");
    EXPECT_LE (wide.getNumBytesAsUTF8(), 255u);
    EXPECT_GE (wide.getNumBytesAsUTF8(), 250u);
    EXPECT_TRUE (wide.endsWith (".aiff"));
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (wide.toRawUTF8(), static_cast<int> (wide.getNumBytesAsUTF8())));
}
