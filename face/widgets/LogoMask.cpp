/*
 * Turns an SVG logo into a mask whose alpha is the logo's brightness, and shares one such mask
 * across the process. parse admits only a sound document, update renders it at the wanted pixel
 * size and keeps the result, and image hands that out. Call update before reading the image, since
 * the mask starts out empty.
 */
#include "face/widgets/LogoMask.h"

#include "face/art/svg/SvgScreen.h"
#include "resources/LogoResources.h"

#include <algorithm>
#include <cmath>

namespace meridian::face
{
LogoMask::LogoMask (std::unique_ptr<juce::Drawable> logoDrawable) : drawable (std::move (logoDrawable)) {}

std::unique_ptr<juce::Drawable> LogoMask::parse (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0 || ! SvgScreen::admits (static_cast<const char*> (data), size))
        return {};
    // JUCE's reader takes what it can of broken XML; a damaged logo must draw nothing instead.
    juce::XmlDocument document (juce::String::fromUTF8 (static_cast<const char*> (data), (int) size));
    // The parse error is set by this call, so it can only be checked afterwards.
    const auto root = document.getDocumentElement();
    if (root == nullptr || document.getLastParseError().isNotEmpty() || ! root->hasTagNameIgnoringNamespace ("svg"))
        return {};
    auto result = juce::Drawable::createFromImageData (data, size);
    if (result == nullptr || result->getDrawableBounds().isEmpty())
        return {};
    return result;
}

void LogoMask::update (float scale, juce::Rectangle<float> area)
{
    // The scale is compared with the one last rendered, so small changes add up until they trigger
    // a new render.
    if (mask.isValid() && std::abs (scale - madeScale) < 0.001f && area == madeArea)
        return;
    madeScale = scale;
    madeArea = area;
    // The old mask goes first, so each early return below leaves it empty rather than stale.
    mask = {};
    if (! std::isfinite (scale) || ! std::isfinite (area.getWidth()) || ! std::isfinite (area.getHeight()))
        return;
    const int w = juce::roundToInt (scale * area.getWidth());
    const int h = juce::roundToInt (scale * area.getHeight());
    if (w < 1 || h < 1 || drawable == nullptr)
        return;

    ++renders;
    juce::Image rendered (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    {
        juce::Graphics g (rendered);
        // The image is created uncleared, so this fill is needed. Black also makes everything
        // outside the logo come out as alpha 0.
        g.fillAll (juce::Colours::black);
        g.addTransform (juce::AffineTransform::scale (scale));
        drawable->drawWithin (g, { 0.0f, 0.0f, area.getWidth(), area.getHeight() }, juce::RectanglePlacement::centred, 1.0f);
    }

    juce::Image alpha (juce::Image::SingleChannel, w, h, false, juce::SoftwareImageType());
    const juce::Image::BitmapData from (rendered, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (alpha, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The strongest channel counts as brightness, so a pure red of 255 is as opaque as
            // white.
            const auto c = from.getPixelColour (x, y);
            *to.getPixelPointer (x, y) = std::max ({ c.getRed(), c.getGreen(), c.getBlue() });
        }
    mask = alpha;
}

namespace
{
// Held until JUCE shuts down, so the drawable (a component) goes before the framework does.
struct SharedLogo : public juce::DeletedAtShutdown
{
    LogoMask logo { LogoMask::parse (BinaryData::rooklogo_svg, (std::size_t) BinaryData::rooklogo_svgSize) };
    // Clears the static pointer, which would otherwise dangle after shutdown.
    ~SharedLogo() override { clearSingletonInstance(); }
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedLogo)
};
JUCE_IMPLEMENT_SINGLETON (SharedLogo)
} // namespace

// The singleton is created without locking, so calls must stay on one thread.
LogoMask& sharedLogoMask()
{
    return SharedLogo::getInstance()->logo;
}

void makeLogoMask (float scale, juce::Rectangle<float> area)
{
    sharedLogoMask().update (scale, area);
}
} // namespace meridian::face
