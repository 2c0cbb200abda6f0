/*
 * Holds the fixed lists of choice labels and turns a float into a position within a list of a
 * given length. A position has meaning only through the order of the entries, so reordering or
 * inserting one changes what an existing index selects.
 */
#include "resources/ChoiceLists.h"

#include "resources/FactoryIrTable.h"

#include <cmath>

namespace meridian
{
namespace
{
juce::StringArray factoryIrTitles()
{
    juce::StringArray titles;
    // The title's length is passed along, so no terminating zero is relied on.
    for (const auto& row : factoryIrTable)
        titles.add (juce::String::fromUTF8 (row.title.data(), static_cast<int> (row.title.size())));
    return titles;
}
} // namespace

// Declared in this order and built in this order within this file.
const juce::StringArray gatePosChoices { "Start", "End" };
const juce::StringArray gateDecayChoices { "Normal", "Metal" };
const juce::StringArray eqModeChoices { "Device Tone", "Universal EQ" };
const juce::StringArray slopeChoices { "6", "12", "18", "24", "48" };
// Built during static initialisation, so static initialisers in other source files cannot count on
// it being filled.
const juce::StringArray factoryIrNames = factoryIrTitles();
const juce::StringArray stereoModeChoices { "Mono", "Stereo", "Stereo Space" };
const juce::StringArray inputChannelLabels { "Left", "Right", "L+R" };
// Runs parallel to the labels above: index 2 is "L+R" there and "both" here.
const juce::StringArray inputChannelKeys { "left", "right", "both" };
const juce::StringArray delayDivisionChoices { "1/1",  "1/2.", "1/2",  "1/2T", "1/4.", "1/4", "1/4T",
                                               "1/8.", "1/8",  "1/8T", "1/16.", "1/16", "1/16T" };
const juce::StringArray placeChoices { "PRE", "POST" };
const juce::StringArray reverbTypeChoices { "Ambience", "Room", "Hall", "Plate", "Spring", "Modulated" };

const juce::StringArray toneClassNames { "Clean", "Edge", "Crunch", "High-gain", "Modern" };
const juce::StringArray compAttackChoices { "Slow", "Med", "Fast" };
const juce::StringArray compReleaseChoices { "Auto", "Fast", "Slow" };
const juce::StringArray compCharacterChoices { "Smooth", "Punchy", "Opto", "FET", "Squash" };
const juce::StringArray driveModelChoices { "TS" };
const juce::StringArray phaserStageChoices { "4", "6" };
const juce::StringArray filterModeChoices { "LP", "BP" };
const juce::StringArray filterDirectionChoices { "Up", "Down" };
const juce::StringArray filterRangeChoices { "Low", "Mid", "High" };
const juce::StringArray bassStringChoices { "5 Str", "4 Str" };
const juce::StringArray bassStyleChoices { "Fingers", "Slap" };

// With a count of 5, 2.5 gives 2, 3.5 gives 4, and 7.2 gives 4. A count of 0 also gives 0, so
// callers must not index an empty list with the result.
int choiceIndex (float value, int count) noexcept
{
    if (count <= 0 || ! std::isfinite (value))
        return 0;
    const auto nearest = std::nearbyint (static_cast<double> (value)); // ties to even
    if (nearest <= 0.0)
        return 0;
    // Clamped while still a double, because casting a value beyond the int range is undefined.
    if (nearest >= static_cast<double> (count - 1))
        return count - 1;
    return static_cast<int> (nearest);
}
} // namespace meridian
