#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace meridian::face
{
/** How the 1672 × 941 stage sits in a w × h editor: one uniform scale by the width, or by the
    height when the stage would overhang it by a unit or more, centred with whole-pixel bars. */
struct StageFit
{
    static constexpr float stageWidth = 1672.0f;
    static constexpr float stageHeight = 941.0f;

    float scale = 1.0f;
    int marginX = 0, marginY = 0;

    static StageFit of (int width, int height) noexcept
    {
        const auto w = static_cast<float> (width);
        const auto h = static_cast<float> (height);
        StageFit fit;
        fit.scale = w / stageWidth;
        if (h + 1.0f < stageHeight * fit.scale)
            fit.scale = h / stageHeight;
        fit.marginX = margin (w - stageWidth * fit.scale);
        fit.marginY = margin (h - stageHeight * fit.scale);
        return fit;
    }

    /** Whether anything lies outside the stage that paint must cover. */
    bool hasBars (int width, int height) const noexcept
    {
        return static_cast<float> (width) > stageWidth * scale + 1.0f || static_cast<float> (height) > stageHeight * scale + 1.0f;
    }

private:
    static int margin (float room) noexcept { return room > 0.0f ? static_cast<int> (std::round (room / 2.0f)) : 0; }
};
/** The console window's size limits and first size, in pixels. */
struct ConsoleSize
{
    static constexpr int minWidth = 960, minHeight = 540, maxWidth = 2048, maxHeight = 1153;
    static constexpr int startWidth = 1024, startHeight = 576;
};

/** A place's component bounds: x, y, width and height each rounded to the nearest whole unit,
    halves to even. */
inline juce::Rectangle<int> stageBounds (juce::Rectangle<float> place) noexcept
{
    auto even = [] (float v) { return static_cast<int> (std::nearbyint (v)); };
    return { even (place.getX()), even (place.getY()), even (place.getWidth()), even (place.getHeight()) };
}
} // namespace meridian::face
