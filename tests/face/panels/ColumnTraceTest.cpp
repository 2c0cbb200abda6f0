/*
 * Renders short traces into a software image and measures which pixel columns and rows hold ink.
 * The draw helper scales both the image and the graphics context, so coordinates stay in logical
 * units while the expected extents are device pixels. The trace is reused between cases, so it has
 * to be cleared first.
 */
#include "face/panels/ColumnTrace.h"

#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using meridian::face::ColumnTrace;

juce::Image draw (const ColumnTrace& trace, float thickness, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (100 * scale), juce::roundToInt (60 * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    trace.draw (g, juce::Colours::white, thickness);
    return image;
}
} // namespace

TEST (ColumnTrace, AFlatLineIsItsThicknessHighAndASteepOneCoversItsRise)
{
    ColumnTrace trace;
    trace.add (10.0f, 20.0f);
    trace.add (60.0f, 20.0f);
    auto image = draw (trace, 2.0f);
    EXPECT_EQ (meridian::test::inkColumns (image).first, 10);
    // The last point's x is exclusive: 10 to 60 fills columns 10 to 59. Thickness 2 centred on y
    // 20 covers 19 to 21, which is rows 19 and 20.
    EXPECT_EQ (meridian::test::inkColumns (image).last, 59);
    EXPECT_EQ (meridian::test::inkRows (image).first, 19);
    EXPECT_EQ (meridian::test::inkRows (image).last, 20);

    // 40 px up across 4 columns: each column spans its tenth-of-the-rise plus the thickness.
    trace.clear();
    trace.add (10.0f, 50.0f);
    trace.add (14.0f, 10.0f);
    image = draw (trace, 1.0f);
    EXPECT_EQ (meridian::test::inkRows (image).first, 9);
    EXPECT_EQ (meridian::test::inkRows (image).last, 50);
    // The first column climbs 10 px, from 50 to 40; half the thickness at either end makes 39.5 to
    // 50.5, so rows 39 to 50 are touched.
    const auto firstColumn = meridian::test::inkRows (image, juce::Colours::transparentBlack, 40, { 10, 0, 1, 60 });
    EXPECT_EQ (firstColumn.first, 39);
    EXPECT_EQ (firstColumn.last, 50);
}

TEST (ColumnTrace, LeavesOutPointsThatAreNotFiniteAndDrawsDevicePixelColumns)
{
    ColumnTrace trace;
    trace.add (10.0f, 30.0f);
    trace.add (20.0f, std::numeric_limits<float>::quiet_NaN());
    trace.add (std::numeric_limits<float>::infinity(), 30.0f);
    trace.add (5.0f, 30.0f); // taken at x 10
    EXPECT_EQ (trace.trace().size(), 2u);

    trace.clear();
    trace.add (10.0f, 30.0f);
    trace.add (20.0f, 30.0f);
    const auto image = draw (trace, 1.0f, 2.0f);
    // At scale 2, x 10 to 20 becomes device columns 20 to 39.
    EXPECT_EQ (meridian::test::inkColumns (image).first, 20);
    EXPECT_EQ (meridian::test::inkColumns (image).last, 39);
    EXPECT_EQ (meridian::test::inkRows (image).first, 59);
    EXPECT_EQ (meridian::test::inkRows (image).last, 60);
}
