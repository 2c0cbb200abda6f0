/*
 * Turns a response's file name into the text shown for it, by cutting a leading number and its
 * separators.
 */
#include "cabinets/IrFileNames.h"

namespace meridian
{
juce::String displayStem (const juce::File& file)
{
    const auto stem = file.getFileNameWithoutExtension();
    int digits = 0;
    while (digits < stem.length() && stem[digits] >= '0' && stem[digits] <= '9')
        ++digits;
    if (digits == 0 || digits == stem.length())
        return stem;

    // The stem has both digits and something after them here. For "01_Big_Cab" digits is 2 and
    // start moves to 3, leaving "Big_Cab".
    int start = digits;
    while (start < stem.length() && juce::String ("-_. ").containsChar (stem[start]))
        ++start;
    return stem.substring (start);
}

juce::String irDisplayName (const juce::File& file)
{
    return displayStem (file).replaceCharacters ("-_", "  ").trim();
}
} // namespace meridian
