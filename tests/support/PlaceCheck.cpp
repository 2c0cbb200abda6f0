/*
 * Compares rendered images pixel by pixel to show whether controls were drawn where they belong.
 * checkPlaces sets a face against its bare background, measuring ink inside each place and stray
 * changes outside them all; PlaceReport::passed judges the result and drawPlaces paints it over
 * the face. changedShare is a separate comparison of two whole images. All comparisons go through
 * differs, and places are in stage units that scale turns into pixels.
 */
#include "tests/support/PlaceCheck.h"

#include <cstdlib>

namespace meridian::test
{
namespace
{
// One channel beyond the tolerance is enough: at 6, red 100 against 106 counts as equal, 107 as
// different.
bool differs (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) > tolerance || std::abs (a.getGreen() - b.getGreen()) > tolerance
           || std::abs (a.getBlue() - b.getBlue()) > tolerance || std::abs (a.getAlpha() - b.getAlpha()) > tolerance;
}

juce::Rectangle<int> pixelsOf (juce::Rectangle<float> stage, float scale, const juce::Image& image)
{
    // Rounds outwards, then clips to the image. At scale 2, x from 10.3 to 15.3 becomes 20.6 to
    // 30.6, hence pixels 20 to 31.
    return (stage * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
}
} // namespace

bool PlaceReport::passed() const
{
    for (const auto& p : places)
        if (p.onlyBackground)
            return false;
    // Stray pixels must stay under 0.1 percent of the uncovered area: 900 in a million pass, 1100
    // fail.
    return strayShare < 0.001f;
}

// Bare is read at the face's coordinates, so both images need the same size.
PlaceReport checkPlaces (const juce::Image& face, const juce::Image& bare, const std::vector<CheckedPlace>& places, float scale)
{
    PlaceReport report;
    const juce::Image::BitmapData a (face, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (bare, juce::Image::BitmapData::readOnly);
    constexpr int tolerance = 6;

    juce::Image covered (juce::Image::SingleChannel, face.getWidth(), face.getHeight(), true);
    {
        // The inner scope ends the drawing context before the mask's pixels are read.
        juce::Graphics g (covered);
        g.setColour (juce::Colours::white);
        for (const auto& p : places)
            g.fillRect ((p.place.expanded (p.glow) * scale).getSmallestIntegerContainer());
    }
    const juce::Image::BitmapData mask (covered, juce::Image::BitmapData::readOnly);

    for (const auto& p : places)
    {
        const auto area = pixelsOf (p.place, scale, face);
        int inked = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                inked += differs (a.getPixelColour (x, y), b.getPixelColour (x, y), tolerance) ? 1 : 0;
        // A place wholly outside the image has no pixels; the 1 avoids dividing by zero, and its
        // zero ink still makes it fail.
        const auto count = std::max (1, area.getWidth() * area.getHeight());
        const auto share = static_cast<float> (inked) / static_cast<float> (count);
        report.places.push_back ({ p.name, share, inked == 0 });
    }

    report.strayPixels = juce::Image (juce::Image::SingleChannel, face.getWidth(), face.getHeight(), true);
    int stray = 0, outside = 0;
    for (int y = 0; y < face.getHeight(); ++y)
        for (int x = 0; x < face.getWidth(); ++x)
        {
            if (mask.getPixelColour (x, y).getAlpha() > 0)
                continue;
            ++outside;
            if (differs (a.getPixelColour (x, y), b.getPixelColour (x, y), tolerance))
            {
                ++stray;
                report.strayPixels.setPixelAt (x, y, juce::Colours::white);
                // Grows to enclose every stray pixel: (4, 7) and (9, 2) give a 6 by 6 box at (4,
                // 2).
                report.strayArea = report.strayArea.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                              : report.strayArea.getUnion ({ x, y, 1, 1 });
            }
        }
    report.strayShare = outside > 0 ? static_cast<float> (stray) / static_cast<float> (outside) : 0.0f;
    return report;
}

juce::Image drawPlaces (const juce::Image& face, const std::vector<CheckedPlace>& places, float scale, const PlaceReport& report)
{
    // Image copies share pixels, so a deep copy keeps the caller's face unmarked.
    auto image = face.createCopy();
    juce::Graphics g (image);
    if (report.strayPixels.isValid())
    {
        g.setColour (juce::Colours::magenta);
        // The final true uses the mask as a stencil for the current colour.
        g.drawImageAt (report.strayPixels, 0, 0, true);
    }
    for (size_t i = 0; i < places.size(); ++i)
    {
        // Report entries match places by index; a place without an entry is drawn as passed.
        const auto failed = i < report.places.size() && report.places[i].onlyBackground;
        g.setColour (failed ? juce::Colours::red : juce::Colours::lime.withAlpha (0.8f));
        g.drawRect (places[i].place * scale, failed ? 3.0f : 1.0f);
        g.setFont (11.0f * std::max (1.0f, scale / 2.0f));
        g.drawText (places[i].name, (places[i].place * scale).toNearestInt().translated (2, 1), juce::Justification::topLeft, false);
    }
    if (! report.strayArea.isEmpty())
    {
        g.setColour (juce::Colours::magenta);
        g.drawRect (report.strayArea, 3);
    }
    return image;
}

float changedShare (const juce::Image& before, const juce::Image& after, juce::Image* difference, int tolerance)
{
    // Images that cannot be compared count as fully changed, and the difference image is emptied.
    if (before.getBounds() != after.getBounds() || ! before.isValid())
    {
        if (difference != nullptr)
            *difference = {};
        return 1.0f;
    }
    juce::Image marks (juce::Image::ARGB, after.getWidth(), after.getHeight(), true);
    const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (after, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData m (marks, juce::Image::BitmapData::writeOnly);
    int changed = 0;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
        {
            const auto now = b.getPixelColour (x, y);
            if (differs (a.getPixelColour (x, y), now, tolerance))
            {
                ++changed;
                m.setPixelColour (x, y, juce::Colours::magenta);
            }
            else
            {
                // Unchanged pixels are darkened and made opaque, so the magenta stands out while
                // the picture stays recognisable.
                m.setPixelColour (x, y, now.withMultipliedBrightness (0.35f).withAlpha ((juce::uint8) 255));
            }
        }
    if (difference != nullptr)
        *difference = marks;
    return static_cast<float> (changed) / static_cast<float> (after.getWidth() * after.getHeight());
}
} // namespace meridian::test
