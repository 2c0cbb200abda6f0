#pragma once

#include <juce_core/juce_core.h>

namespace meridian
{
// Item lists of the choice parameters and of the menus that show them. A choice
// parameter's value is an index into its list: the order is part of saved state.
extern const juce::StringArray gatePosChoices;
extern const juce::StringArray gateDecayChoices;
extern const juce::StringArray eqModeChoices;
extern const juce::StringArray slopeChoices;
extern const juce::StringArray factoryIrNames;
extern const juce::StringArray stereoModeChoices;
extern const juce::StringArray inputChannelLabels;
extern const juce::StringArray inputChannelKeys;
extern const juce::StringArray delayDivisionChoices;
extern const juce::StringArray placeChoices;
extern const juce::StringArray reverbTypeChoices;

// Lists of parameters this edition's layout does not create.
extern const juce::StringArray toneClassNames;
extern const juce::StringArray compAttackChoices;
extern const juce::StringArray compReleaseChoices;
extern const juce::StringArray compCharacterChoices;
extern const juce::StringArray driveModelChoices;
extern const juce::StringArray phaserStageChoices;
extern const juce::StringArray filterModeChoices;
extern const juce::StringArray filterDirectionChoices;
extern const juce::StringArray filterRangeChoices;
extern const juce::StringArray bassStringChoices;
extern const juce::StringArray bassStyleChoices;

/** The slope of each `slopeChoices` item in dB per octave. */
inline constexpr int slopeDbPerOctave[] { 6, 12, 18, 24, 48 };

/** A choice parameter's raw value as an index of a list of `count` items:
    nearest integer (ties to even), bounded to 0 … count − 1; 0 for an empty list
    or a value that is not finite. */
int choiceIndex (float value, int count) noexcept;
} // namespace meridian
