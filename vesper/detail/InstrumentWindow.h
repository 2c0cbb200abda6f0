#pragma once

#include "vesper/detail/GlassWear.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace meridian::vesper::detail
{
/** The cockpit's instrument window under the windshield, in board units: a dark bezel, a worn
    glass inside it with six screws, and the maker's mark engraved into the glass. */
struct InstrumentWindow
{
    static constexpr std::array<juce::Point<float>, 7> bezel { { { 773.0f, 235.0f }, { 900.0f, 235.0f }, { 930.0f, 264.0f },
                                                                 { 900.0f, 350.0f }, { 837.0f, 356.0f }, { 774.0f, 350.0f },
                                                                 { 742.0f, 264.0f } } };
    static constexpr std::array<juce::Point<float>, 7> glass { { { 775.56f, 239.84f }, { 897.48f, 239.84f }, { 926.28f, 267.68f },
                                                                 { 897.48f, 350.24f }, { 837.0f, 356.0f }, { 776.52f, 350.24f },
                                                                 { 745.8f, 267.68f } } };
    static constexpr std::array<juce::Point<float>, 6> screws { { { 778.44f, 245.6f }, { 892.68f, 245.6f }, { 749.64f, 270.56f },
                                                                  { 920.52f, 270.56f }, { 783.24f, 346.4f }, { 887.88f, 346.4f } } };

    static GlassStyle glassStyle()
    {
        return { juce::Colour (0xff24222bu), juce::Colour (0xff111016u), 1.0f, juce::Colour (0xff867c98u),
                 juce::Colour (0xff564e66u), 0.9f, juce::Colour (0xffd8d2eeu), 0.4f };
    }

    template <size_t N>
    static juce::Path polygon (const std::array<juce::Point<float>, N>& corners)
    {
        juce::Path path;
        path.startNewSubPath (corners[0]);
        for (size_t i = 1; i < N; ++i)
            path.lineTo (corners[i]);
        path.closeSubPath();
        return path;
    }
};

/** A corner slot for the gate and limiter faders' short wells. */
struct CornerSlot
{
    float x = 0.0f, y = 0.0f;
    float angle = 0.0f; // radians, clockwise
    bool mirrored = false;
};

inline constexpr CornerSlot gateSlot { 155.5f, 865.0f, -0.532f, false };
inline constexpr CornerSlot limiterSlot { 1515.5f, 865.0f, 0.532f, true };
} // namespace meridian::vesper::detail
