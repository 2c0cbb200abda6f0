/*
 * Renders components to images without a window and measures what was drawn, so tests can check a
 * face by its pixels. paintComponent produces the image, and the ink functions share one scan that
 * reports each pixel far enough from the background. The background given to them should match the
 * one used for painting, or the empty area itself counts as ink. Mouse events can be built for the
 * same components, and images can be saved for viewing.
 */
#include "tests/support/FaceKit.h"

#include <algorithm>
#include <cstdlib>

namespace meridian::test
{
juce::Image paintComponent (juce::Component& component, float scale, juce::Colour background)
{
    // At least one pixel each way, so a component with no size still gives a valid image.
    const int width = std::max (1, juce::roundToInt ((float) component.getWidth() * scale));
    const int height = std::max (1, juce::roundToInt ((float) component.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Filled before the scale is added, so the background covers the whole image at any scale.
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    // The largest difference decides, not the sum: channels differing by 10, 0, 30 and 5 give 30.
    return std::max ({ std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                       std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()) });
}

namespace
{
template <typename Visit>
void forInk (const juce::Image& image, juce::Colour background, int threshold, juce::Rectangle<int> area, Visit visit)
{
    // An invalid image visits nothing, so spans stay empty and counts stay 0.
    if (! image.isValid())
        return;
    // Only an empty area means the whole image. One that lies wholly outside the image gives an
    // empty intersection and visits nothing.
    const auto bounds = area.isEmpty() ? image.getBounds() : area.getIntersection (image.getBounds());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
        for (int x = bounds.getX(); x < bounds.getRight(); ++x)
            if (colourDistance (pixels.getPixelColour (x, y), background) > threshold)
                visit (x, y);
}
} // namespace

InkSpan inkColumns (const juce::Image& image, juce::Colour background, int threshold, juce::Rectangle<int> area)
{
    InkSpan span;
    forInk (image, background, threshold, area, [&] (int x, int) {
        // The scan runs row by row, so a later row can hold ink further left and the minimum is
        // needed. The -1 start must be replaced first, or it would always win.
        span.first = span.first < 0 ? x : std::min (span.first, x);
        span.last = std::max (span.last, x);
    });
    return span;
}

InkSpan inkRows (const juce::Image& image, juce::Colour background, int threshold, juce::Rectangle<int> area)
{
    InkSpan span;
    forInk (image, background, threshold, area, [&] (int, int y) {
        span.first = span.first < 0 ? y : std::min (span.first, y);
        span.last = std::max (span.last, y);
    });
    return span;
}

int inkCount (const juce::Image& image, juce::Colour background, int threshold, juce::Rectangle<int> area)
{
    int count = 0;
    forInk (image, background, threshold, area, [&] (int, int) { ++count; });
    return count;
}

juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers,
                          int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    // The press position and time equal the event's own, and the last argument marks it as not
    // dragged, so it describes a click in place.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                             clicks, false);
}

bool savePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so an older picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
void shotIfAsked (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VESPER_FACE_SHOTS", {});
    if (folder.isEmpty())
        return;
    // A relative folder is taken from the working directory; an absolute path is used as it is.
    const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (folder));
    target.createDirectory();
    // The result is ignored, so a picture that cannot be written does not fail the test.
    savePng (image, target.getChildFile (name + ".png"));
}
} // namespace meridian::test
