#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace meridian
{
/** A colour with its alpha byte replaced by the nearest integer to alpha × 255
    (single precision, ties to even), 0 at or below 0 and 255 at or above 1. */
juce::Colour withAlphaByte (juce::Colour base, float alpha) noexcept;

// The face palette: the widgets' colours.
namespace facePalette
{
extern const juce::Colour violet;
extern const juce::Colour lavender;
extern const juce::Colour orange;
extern const std::array<juce::Colour, 8> seriesColours;
} // namespace facePalette

// The panel palette: overlays and editors beside the console.
namespace panelPalette
{
extern const std::array<juce::Colour, 5> accentColours;
extern const juce::Colour slate;
extern const juce::Colour missingEditorFill;
extern const juce::Colour loadPanelFill;
extern const juce::Colour bannerFill;
extern const juce::Colour loadBackdrop;
extern const juce::Colour violetWash;
extern const juce::Colour violetRule;
extern const juce::Colour ink;
extern const juce::Colour inkMuted;
extern const juce::Colour inkDim;
extern const std::array<juce::Colour, 9> spareColours;
} // namespace panelPalette

// The key palette: word keys, the tuner face and the lists.
namespace keyPalette
{
extern const juce::Colour inTuneGreen;
extern const juce::Colour tunerInk;
extern const juce::Colour keyInk;
extern const juce::Colour keyLilac;
extern const juce::Colour keyLilacDim;
} // namespace keyPalette

// The cockpit palette.
namespace cockpitPalette
{
extern const juce::Colour badgeViolet;
extern const juce::Colour lilac;
} // namespace cockpitPalette

using namespace facePalette;
using namespace panelPalette;
using namespace keyPalette;
using namespace cockpitPalette;
} // namespace meridian
