/*
 * Paints pictures, sheets and name tags directly, without a window, and checks what they do. A
 * picture subclass counts its own hooks over paints at different scales and keys, which shows when
 * the cache is drawn again and when it is reused. The sheet gets mouse and key events while its
 * close callback is counted, and the name tag's bounds are compared with worked-out ones. Each
 * test builds its own components, so no state passes between tests.
 */
#include "face/panel/NameTag.h"
#include "face/panel/Picture.h"
#include "face/panel/Sheet.h"
#include "face/text/FaceTypeface.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

class CountingPicture : public face::Picture
{
public:
    void paintPicture (juce::Graphics& g) override
    {
        ++pictures;
        sawDrawingCache = drawingCache;
        g.fillAll (juce::Colours::darkslateblue);
    }
    void paintPictureExtras (juce::Graphics&) override { extrasWhileDrawingCache = drawingCache; }
    void paintOver (juce::Graphics& g) override
    {
        ++overs;
        g.setColour (juce::Colours::orange);
        g.fillRect (0, 0, 10, 10);
    }
    int cacheKey() const override { return key; }

    int pictures = 0, overs = 0, key = 0;
    // Both flags start at the opposite of what the test expects, so a hook that is not called
    // fails the test.
    bool sawDrawingCache = false, extrasWhileDrawingCache = true;
};

// The scale comes from the transform, so a small target will do. Calling paint directly skips
// children and paintOverChildren: whatever is counted was reached from paint itself.
void paintAt (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::RGB, 64, 36, false, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paint (g);
}

TEST (Picture, DrawsTheCacheOncePerScaleAndKeyAndBlitsItAtDevicePixels)
{
    CountingPicture picture;
    picture.setBounds (0, 0, face::Picture::designWidth, face::Picture::designHeight);
    paintAt (picture, 1.0f);
    paintAt (picture, 1.0f);
    EXPECT_EQ (picture.pictures, 1);
    EXPECT_EQ (picture.overs, 2);
    EXPECT_TRUE (picture.sawDrawingCache);
    EXPECT_FALSE (picture.extrasWhileDrawingCache);
    EXPECT_FALSE (picture.drawingCache);

    // 1.0005 is near enough to 1 to keep the cache, 1.002 is not; a new key then forces a redraw
    // at an unchanged scale.
    paintAt (picture, 1.0005f);
    EXPECT_EQ (picture.pictures, 1);
    paintAt (picture, 1.002f);
    EXPECT_EQ (picture.pictures, 2);
    picture.key = 7;
    paintAt (picture, 1.002f);
    EXPECT_EQ (picture.pictures, 3);

    paintAt (picture, 2.0f);
    EXPECT_EQ (picture.cacheImage().getWidth(), 3344);
    EXPECT_EQ (picture.cacheImage().getHeight(), 1882);

    const auto shown = test::paintComponent (picture, 0.05f);
    EXPECT_EQ (shown.getPixelAt (40, 30), juce::Colours::darkslateblue);
}

struct SheetTest : ::testing::Test
{
    SheetTest()
    {
        auto content = std::make_unique<juce::Component>();
        content->setSize (200, 100);
        sheet = std::make_unique<face::Sheet> (std::move (content));
        sheet->setBounds (0, 0, 600, 400);
        // Only counts and leaves the sheet alive, so one sheet can be closed several times in a
        // test.
        sheet->onClose = [this] { ++closes; };
    }
    std::unique_ptr<face::Sheet> sheet;
    int closes = 0;
};

TEST_F (SheetTest, ClosesOnAClickOutsideTheCardOrABareEscapeOnly)
{
    // Centring gives (600 - 200) / 2 = 200 and (400 - 100) / 2 = 150. The card reaches 12 further
    // on each side and spans 188 to 412 by 138 to 262, end edges excluded: 411 is on the card, 412
    // is outside it.
    EXPECT_EQ (sheet->getContent().getBounds(), juce::Rectangle<int> (200, 150, 200, 100));
    EXPECT_EQ (sheet->cardBounds(), juce::Rectangle<int> (188, 138, 224, 124));

    for (const auto point : { juce::Point<float> (190, 140), juce::Point<float> (411, 261), juce::Point<float> (300, 200) })
        sheet->mouseDown (test::mouseAt (*sheet, point));
    EXPECT_EQ (closes, 0);
    sheet->mouseDown (test::mouseAt (*sheet, { 412, 200 }));
    sheet->mouseDown (test::mouseAt (*sheet, { 300, 262 }));
    EXPECT_EQ (closes, 2);

    EXPECT_FALSE (sheet->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (sheet->keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (closes, 2);
    EXPECT_TRUE (sheet->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 3);

    sheet->getContent().setSize (300, 60); // the content grows: it is centred again
    EXPECT_EQ (sheet->getContent().getBounds(), juce::Rectangle<int> (150, 170, 300, 60));
}

TEST (NameTag, SitsCentredOnItsAnchorInsideItsParentAndHidesWhenEmpty)
{
    juce::Component parent;
    parent.setBounds (0, 0, 400, 200);
    face::NameTag tag;
    // Added without being shown, so the tag is visible later only if say() shows it.
    parent.addChildComponent (tag);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (face::faceFont (face::NameTag::fontHeight).withExtraKerningFactor (face::NameTag::kerning),
                          "GAIN", 0, 0);
    const float width = glyphs.getBoundingBox (0, -1, true).getWidth() + 30.0f;

    tag.say ("Gain", { 200, 100 });
    EXPECT_TRUE (tag.isVisible());
    // A height of 36 centred on the anchor's y of 100 starts at 82. The text is measured in
    // capitals, though say() is given "Gain".
    const auto expected = juce::Rectangle<float> (200 - width / 2 - 2, 82, width + 4, 36).getSmallestIntegerContainer();
    EXPECT_EQ (tag.getBounds(), expected);
    const auto shot = test::paintComponent (tag, 2.0f, juce::Colour (0xff2a2733u));
    test::shotIfAsked (shot, "name-tag");
    EXPECT_FALSE (test::inkColumns (shot, juce::Colour (0xff2a2733u), 100).empty());

    tag.say ("Gain", { 5, 195 });
    EXPECT_TRUE (parent.getLocalBounds().contains (tag.getBounds()));
    EXPECT_EQ (tag.getWidth(), expected.getWidth());

    tag.say ("A VERY LONG NAME THAT IS WIDER THAN THE WHOLE PARENT", { 200, 100 });
    EXPECT_EQ (tag.getBounds().getX(), 0);
    EXPECT_EQ (tag.getWidth(), 400);

    const auto before = tag.getBounds();
    tag.say ({}, { 10, 10 });
    EXPECT_FALSE (tag.isVisible());
    EXPECT_EQ (tag.getBounds(), before);
}
} // namespace
