/*
 * Holds fixed geometry in the pixels of one picture; nothing here follows the window, so code that
 * draws at another size has to scale these values itself. Rectangles read x, y, width, height.
 * Being inline, each constant is one object shared by the sources that include the header. Some
 * values repeat numbers from others by hand, so moving one control can mean editing several lines.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace meridian
{
/** Where the cockpit's controls sit on its 1672 × 941 picture (picture pixels, y down). */
namespace cockpit
{
inline constexpr float pictureWidth = 1672.0f;
inline constexpr float pictureHeight = 941.0f;

// Filled by position: swapping two fields of the same type would still compile and silently change
// what the initialiser of `knobRow` means.
struct KnobRow
{
    juce::Rectangle<float> bounds;
    float cellWidth;
    float cellHeight;
    float smallestScale;
    bool firstFlag;
    bool shrinkToFit;
};

inline const juce::Rectangle<float> windshield { 152.0f, 60.0f, 1368.0f, 210.0f };
// Shares its sides and bottom edge with `windshield` (29 + 241 = 60 + 210 = 270) but starts 31
// pixels higher.
inline const juce::Rectangle<float> glass { 152.0f, 29.0f, 1368.0f, 241.0f };
inline const KnobRow knobRow { { 988.300048828125f, 404.9f, 442.39990234375f, 144.0f }, 149.2f, 144.0f, 0.59f, false, false };
inline const juce::Rectangle<float> leverFrame { 254.0f, 376.0f, 261.0f, 217.0f };
inline const juce::Rectangle<float> turboFrame { 799.0f, 401.0f, 165.0f, 180.0f };
inline const std::array<juce::Rectangle<float>, 3> sliders { juce::Rectangle<float> { 258.0f, 660.0f, 342.0f, 53.0f },
                                                             juce::Rectangle<float> { 665.0f, 660.0f, 345.0f, 53.0f },
                                                             juce::Rectangle<float> { 1073.0f, 660.0f, 341.0f, 53.0f } };
inline const juce::Rectangle<float> inMeter { 47.0f, 383.0f, 53.0f, 350.0f };
inline const juce::Rectangle<float> inFader { 116.0f, 383.0f, 65.0f, 350.0f };
inline const juce::Rectangle<float> outMeter { 1493.0f, 383.0f, 53.0f, 350.0f };
inline const juce::Rectangle<float> outFader { 1562.0f, 383.0f, 65.0f, 350.0f };
inline const juce::Rectangle<float> tuner { 635.0f, 799.0f, 402.0f, 104.0f };
inline const std::array<juce::Rectangle<float>, 4> lamps { juce::Rectangle<float> { 81.0f, 325.0f, 66.0f, 38.0f },
                                                           juce::Rectangle<float> { 1525.0f, 325.0f, 67.0f, 38.0f },
                                                           juce::Rectangle<float> { 62.0f, 824.0f, 54.0f, 49.0f },
                                                           juce::Rectangle<float> { 1556.0f, 824.0f, 55.0f, 48.0f } };
// Encloses `inFader` with a margin of 3 pixels on the left and 2 on the other sides.
inline const juce::Rectangle<float> inFaderSlot { 113.0f, 381.0f, 70.0f, 354.0f };
inline const juce::Rectangle<float> load { 1246.0f, 908.0f, 126.0f, 26.0f };
inline const juce::Rectangle<float> memory { 316.0f, 908.0f, 140.0f, 26.0f };
inline const juce::Rectangle<float> emblemMark { 787.08f, 246.56f, 97.92f, 96.0f };

/** The channel lever's names, detent i beside position i. */
inline constexpr std::array<const char*, 4> channelNames { "CLEAN", "EDGE", "CRUNCH", "HI-GAIN" };

// The editor's own places on the board.
inline const juce::Rectangle<float> driveKnob { 567.668f, 417.668f, 171.864f, 171.864f };
inline constexpr float knobSize = 127.51f;
/** A corner fader's cap: 0.3 of the fader's width, 76 less 0.3 of the well's extra height. */
inline constexpr float faderCapWidth = 65.0f * 0.3f;
// 354 and 350 repeat the heights of `inFaderSlot` and `inFader`, so a change there has to be
// copied here; the result is 76 − 4 × 0.3 = 74.8.
inline constexpr float faderCapHeight = 76.0f - (354.0f - 350.0f) * 0.3f;
} // namespace cockpit
} // namespace meridian
