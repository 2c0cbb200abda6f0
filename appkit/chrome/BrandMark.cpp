/*
 * Lays out and paints a header of logo, two text lines and picture, all derived from the
 * component's height. Once vendor and name are set, measure stores their ink sizes at font height
 * 100, and layoutFor turns these into positions without touching the font again. Both paint and
 * preferredWidth go through layoutFor, so the width asked for and the drawing agree. Mouse events
 * only switch the hover colours or open the page.
 */
#include "appkit/chrome/BrandMark.h"

#include "appkit/chrome/LogoDrawables.h"
#include "face/text/FaceTypeface.h"

#include <algorithm>
#include <cmath>

namespace quillmark::appkit::chrome
{
namespace
{
constexpr float measureHeight = 100.0f;

juce::Path outlineAt100 (const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    // The baseline lies at y = 0, so ink above it has negative y; inkOf and drawLine rely on this.
    glyphs.addLineOfText (meridian::face::faceFont (measureHeight), text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

bool isUsable (float value)
{
    // NaN and infinity fail here, and the upper bound keeps the layout's products within float
    // range.
    return std::isfinite (value) && value < 1e30f;
}

/** Fills a text's glyph outlines with the ink's left edge at x and the baseline at y. */
void drawLine (juce::Graphics& g, const juce::String& text, float height, float x, float baseline, juce::Colour colour)
{
    const auto path = outlineAt100 (text);
    if (path.isEmpty())
        return;
    const float scale = height / measureHeight;
    g.setColour (colour);
    // Moving the ink's own left edge to x removes the first glyph's side bearing, so both lines
    // start exactly flush.
    g.fillPath (path, juce::AffineTransform::translation (-path.getBounds().getX(), 0.0f).scaled (scale).translated (x, baseline));
}
} // namespace

BrandMark::BrandMark()
    : openPage ([] (const juce::URL& url) { url.launchInDefaultBrowser(); }),
      logo ([] (juce::Colour colour) { return logoDrawable (colour); })
{
}

BrandMark::~BrandMark() = default;

BrandMark::Ink BrandMark::inkOf (const juce::String& text)
{
    const auto bounds = outlineAt100 (text).getBounds();
    // An empty or blank text has zero ink, which layoutFor later refuses.
    if (bounds.isEmpty())
        return {};
    return { bounds.getWidth(), -bounds.getY(), std::max (0.0f, bounds.getBottom()) };
}

void BrandMark::measure()
{
    vendorInk = inkOf (vendor);
    nameInk = inkOf (name);
    // These samples give the tallest and deepest ink to expect, so the font size does not depend
    // on the letters in the two names.
    ascenderFraction = inkOf (juce::String::fromUTF8 ("Hbdfhklt\xe2\x80\x99")).ascent / measureHeight;
    descenderFraction = inkOf ("gjpqy").descent / measureHeight;
}

std::optional<BrandMark::Layout> BrandMark::layoutFor (float height) const
{
    const float left = overhang.value_or (47.0f);
    // Leaves 5 above the content and 6 below.
    const float o = height - 11.0f;
    if (! (o > 0.0f))
        return std::nullopt;
    for (const float value : { left, height, ascenderFraction, descenderFraction, lineFactor, vendorInk.width, vendorInk.ascent,
                               vendorInk.descent, nameInk.width, nameInk.ascent, nameInk.descent })
        if (! isUsable (value))
            return std::nullopt;
    // The widths are divided below, and jlimit needs its upper bound to be at least 0.9.
    if (! (ascenderFraction > 0.0f && descenderFraction >= 0.0f && lineFactor >= 0.9f && vendorInk.width > 0.0f
           && nameInk.width > 0.0f && vendorInk.ascent > 0.0f && nameInk.ascent > 0.0f && nameInk.descent >= 0.0f))
        return std::nullopt;

    // Height needed per unit of vendor font size in the worst case: a full name line at the
    // largest factor, a vendor ascender and a gap of 0.3. With fractions 0.75 and 0.25 and factor
    // 1.6 this is 2.65, so height 64 gives o = 53 and s = 20.
    const float m = (ascenderFraction + descenderFraction) * lineFactor + ascenderFraction + 0.3f;
    const float s = o / m;
    // Matches the name's width to the vendor line's within limits. Ink widths 600 and 400 give
    // 1.5, so at s = 20 both lines are 120 wide; a ratio of 3 stops at 1.6 and leaves the name
    // narrower.
    const float f = juce::jlimit (0.9f, lineFactor, vendorInk.width / nameInk.width);
    const float block = (vendorInk.ascent / 100.0f + 0.3f) * s + (nameInk.ascent + nameInk.descent) / 100.0f * s * f;
    // Ink taller than the samples, such as an accented capital, can still overflow. The small
    // tolerance absorbs rounding when the block fills the height exactly.
    if (block > o * 1.00001f)
        return std::nullopt;

    Layout layout;
    layout.vendorHeight = s;
    layout.nameHeight = s * f;
    // Half of the unused height goes above the text, which centres the ink block on the logo.
    layout.vendorBaseline = 5.0f + vendorInk.ascent / 100.0f * s + (o - block) / 2.0f;
    layout.nameBaseline = layout.vendorBaseline + 0.3f * s + nameInk.ascent / 100.0f * s * f;
    layout.textX = left + o + (compact ? 10.0f : 18.0f);
    layout.vendorLineWidth = vendorInk.width / 100.0f * layout.vendorHeight;
    layout.nameLineWidth = nameInk.width / 100.0f * layout.nameHeight;
    layout.logoSquare = { left, 5.0f, o, o };
    if (! compact)
        layout.pictureSquare = { layout.textX + std::max (layout.vendorLineWidth, layout.nameLineWidth) + 18.0f, 5.0f, o, o };
    return layout;
}

int BrandMark::preferredWidth (int height) const
{
    const float base = std::max ((float) height - 11.0f, 0.0f);
    float textWidth = 0.0f;
    if (const auto layout = layoutFor ((float) height))
        textWidth = std::max (layout->vendorLineWidth, layout->nameLineWidth) + 2.0f;
    return (int) std::ceil ((compact ? base + 10.0f : (base + 18.0f) * 2.0f) + textWidth);
}

void BrandMark::paint (juce::Graphics& g)
{
    const auto layout = layoutFor ((float) getHeight());
    if (! layout)
        return;

    if (const auto drawable = logo ? logo (logoColour) : nullptr)
        drawable->drawWithin (g, layout->logoSquare, juce::RectanglePlacement::centred, 1.0f);
    if (draw && ! compact)
        draw (g, layout->pictureSquare, hovered);

    const auto vendorShade = hovered ? vendorHoverColour.value_or (vendorColour.brighter (0.3f)) : vendorColour;
    const auto nameShade = hovered ? nameHoverColour.value_or (nameColour.brighter (0.3f)) : nameColour;
    drawLine (g, vendor, layout->vendorHeight, layout->textX, layout->vendorBaseline, vendorShade);
    drawLine (g, name, layout->nameHeight, layout->textX, layout->nameBaseline, nameShade);
}

void BrandMark::mouseEnter (const juce::MouseEvent&)
{
    setHovered (true);
}

void BrandMark::mouseExit (const juce::MouseEvent&)
{
    setHovered (false);
}

void BrandMark::mouseUp (const juce::MouseEvent& event)
{
    if (getLocalBounds().contains (event.getPosition()) && openPage)
        openPage (juce::URL (pageUrl));
}

void BrandMark::setHovered (bool isHovered)
{
    // Repaints only on a real change.
    if (hovered == isHovered)
        return;
    hovered = isHovered;
    repaint();
}
} // namespace quillmark::appkit::chrome
