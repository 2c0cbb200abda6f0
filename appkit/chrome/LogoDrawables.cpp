/*
 * Keeps one parsed logo and hands out recoloured copies of it, cached by ARGB value. The parsed
 * original is never modified: a new colour starts from a deep copy, which recolour walks
 * recursively before it enters the cache. A process-wide instance serves logoDrawable, is created
 * on first use and is deleted when JUCE shuts down.
 */
#include "appkit/chrome/LogoDrawables.h"

#include "face/widgets/LogoMask.h"
#include "resources/LogoResources.h"

namespace quillmark::appkit::chrome
{
namespace
{
juce::Colour scaled (juce::Colour colour, float factor)
{
    // The factors used are below 1, so the results fit a byte: 200 at 0.45 gives 90.
    return juce::Colour::fromRGBA ((juce::uint8) juce::roundToInt (colour.getRed() * factor),
                                   (juce::uint8) juce::roundToInt (colour.getGreen() * factor),
                                   (juce::uint8) juce::roundToInt (colour.getBlue() * factor), colour.getAlpha());
}

juce::FillType recoloured (const juce::FillType& fill, juce::Colour colour)
{
    // Gradients and images have no single colour to compare and stay as they are.
    if (! fill.isColour())
        return fill;
    // The match is exact and includes alpha, so a translucent white or a slightly different grey
    // is left alone.
    switch (fill.colour.getARGB())
    {
        case 0xffffffff: return juce::FillType (colour);
        case 0xff999999: return juce::FillType (scaled (colour, 0.8f));
        case 0xff444444: return juce::FillType (scaled (colour, 0.45f));
        default: return fill;
    }
}
} // namespace

LogoDrawables::LogoDrawables (const void* svgData, std::size_t svgSize)
    : white (meridian::face::LogoMask::parse (svgData, svgSize))
{
}

std::shared_ptr<const juce::Drawable> LogoDrawables::forColour (juce::Colour colour)
{
    // This also returns the null of a failed parse, so the copy below always has a source.
    if (white == nullptr || colour == juce::Colours::white)
        return white;
    const auto key = colour.getARGB();
    if (const auto found = byColour.find (key); found != byColour.end())
        return found->second;

    std::shared_ptr<juce::Drawable> copy = white->createCopy();
    recolour (*copy, colour);
    // Counts copies made, not requests; a cache hit returns earlier.
    ++recolours;
    return byColour.emplace (key, std::move (copy)).first->second;
}

void LogoDrawables::recolour (juce::Drawable& drawable, juce::Colour colour)
{
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (&drawable))
    {
        shape->setFill (recoloured (shape->getFill(), colour));
        shape->setStrokeFill (recoloured (shape->getStrokeFill(), colour));
    }
    // Groups carry no fill themselves, so their shapes are reached through the children.
    for (auto* child : drawable.getChildren())
        if (auto* part = dynamic_cast<juce::Drawable*> (child))
            recolour (*part, colour);
}

namespace
{
// Held until JUCE shuts down, so the drawables (components) go before the framework does.
struct SharedLogoDrawables : public juce::DeletedAtShutdown
{
    LogoDrawables logos { BinaryData::rooklogo_svg, (std::size_t) BinaryData::rooklogo_svgSize };
    // Clears the static pointer so that it does not keep pointing at the deleted instance.
    ~SharedLogoDrawables() override { clearSingletonInstance(); }
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedLogoDrawables)
};
JUCE_IMPLEMENT_SINGLETON (SharedLogoDrawables)
} // namespace

std::shared_ptr<const juce::Drawable> logoDrawable (juce::Colour colour)
{
    return SharedLogoDrawables::getInstance()->logos.forColour (colour);
}
} // namespace quillmark::appkit::chrome
