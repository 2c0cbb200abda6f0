/*
 * Defines the palettes' colour constants, four of them by giving a base colour a new alpha through
 * withAlphaByte and the rest from fixed ARGB literals. The extern declarations in Palette.h give
 * these consts external linkage, so that include has to come before the definitions. Static
 * initialisers in other translation units have no guaranteed order relative to the ones here, so
 * they should not read these colours.
 */
#include "resources/Palette.h"

#include <cmath>

namespace meridian
{
juce::Colour withAlphaByte (juce::Colour base, float alpha) noexcept
{
    // The byte stays 0 when neither test below holds, which covers zero, negative and NaN alphas.
    // Its type also selects JUCE's byte overload of withAlpha; a float argument would be read as a
    // fraction from 0 to 1.
    std::uint8_t byte = 0;
    if (alpha >= 1.0f)
        byte = 255;
    else if (alpha > 0.0f)
        byte = static_cast<std::uint8_t> (std::nearbyintf (alpha * 255.0f));
    return base.withAlpha (byte);
}

// One translation unit builds every colour, so the face palette exists before the
// tints that derive from it.
namespace facePalette
{
const juce::Colour violet { 0xff9778ffu };
const juce::Colour lavender { 0xffb9a6ffu };
const juce::Colour orange { 0xffff8a3du };
// Index 0 repeats orange and index 4 repeats lavender as separate literals, so a change to either
// named colour has to be made here too.
const std::array<juce::Colour, 8> seriesColours { juce::Colour (0xffff8a3du), juce::Colour (0xff4fc3f7u),
                                                   juce::Colour (0xfff06292u), juce::Colour (0xff81c784u),
                                                   juce::Colour (0xffb9a6ffu), juce::Colour (0xffffd54fu),
                                                   juce::Colour (0xffe57373u), juce::Colour (0xff4db6acu) };
} // namespace facePalette

namespace panelPalette
{
const std::array<juce::Colour, 5> accentColours { juce::Colour (0xff5ec8ffu), juce::Colour (0xff62d2a2u),
                                                   juce::Colour (0xffb388ffu), juce::Colour (0xfff06292u),
                                                   juce::Colour (0xff4dd0e1u) };
const juce::Colour slate { 0xff7f93b5u };
const juce::Colour missingEditorFill { 0xff08080du };
const juce::Colour loadPanelFill { 0xff111119u };
const juce::Colour bannerFill { 0xff15151fu };
const juce::Colour loadBackdrop { 0xff050509u };
// 0.12 × 255 is 30.6, so the alpha byte becomes 31; 0.24 in the next line gives 61.2 and so 61.
const juce::Colour violetWash = withAlphaByte (facePalette::violet, 0.12f);
const juce::Colour violetRule = withAlphaByte (facePalette::violet, 0.24f);
const juce::Colour ink { 0xffece9f6u };
const juce::Colour inkMuted { 0xffa6a2bdu };
const juce::Colour inkDim { 0xff6f6b86u };
const std::array<juce::Colour, 9> spareColours { juce::Colour (0xff1b1620u), juce::Colour (0xff120e17u),
                                                  juce::Colour (0xff181420u), juce::Colour (0xff111019u),
                                                  juce::Colour (0xff443a7du), juce::Colour (0xff5fc97au),
                                                  juce::Colour (0xff4fae6au), juce::Colour (0xffe9c94cu),
                                                  juce::Colour (0xffff4646u) };
} // namespace panelPalette

namespace keyPalette
{
const juce::Colour inTuneGreen { 0xff5fc97au };
const juce::Colour tunerInk { 0xffece9f6u };
const juce::Colour keyInk { 0xffece9f6u };
// 0.85 × 255 is 216.75, which rounds to 217; 0.45 gives 114.75 and so 115.
const juce::Colour keyLilac = withAlphaByte (juce::Colour (0xffc9b8f5u), 0.85f);
const juce::Colour keyLilacDim = withAlphaByte (juce::Colour (0xffc9b8f5u), 0.45f);
} // namespace keyPalette

namespace cockpitPalette
{
const juce::Colour badgeViolet { 0xffac93ffu };
const juce::Colour lilac { 0xffc9b8f5u };
} // namespace cockpitPalette
} // namespace meridian
