/*
 * Supplies the about panel's default update texts and wraps a drawable as a drawing function.
 */
#include "appkit/about/AboutConfig.h"

#include "appkit/ReleaseService.h"

namespace quillmark::appkit
{
juce::String AboutConfig::defaultUpdateSourceText()
{
    return "Asks GitHub for the latest release. Nothing is sent to us.";
}

juce::String AboutConfig::defaultPrivacyText()
{
    return juce::String ("The request goes to ") + releaseServiceHost
           + ", which sees your IP address and this product's name and version. Nothing reaches the maker, and the "
             "versions are compared here on your machine.";
}

AboutConfig::SquareDrawing drawingOf (std::shared_ptr<const juce::Drawable> drawable)
{
    if (drawable == nullptr)
        return {};
    // Capturing the shared pointer by value keeps the drawable alive as long as any copy of the
    // function exists. The centre is turned into a corner: centre (50, 50) with size 20 gives a
    // square from (40, 40) to (60, 60).
    return [drawable] (juce::Graphics& g, float centreX, float centreY, float size) {
        const juce::Rectangle<float> square (centreX - size * 0.5f, centreY - size * 0.5f, size, size);
        drawable->drawWithin (g, square, juce::RectanglePlacement::centred, 1.0f);
    };
}
} // namespace quillmark::appkit
