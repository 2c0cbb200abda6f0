/*
 * Paints the controls of the cockpit as separate images, entirely from gradients, paths and
 * constants, with no image files read. The methods share no state: each call takes a fresh clear
 * canvas from blank(), draws from the back layer to the front and returns the canvas, so the order
 * of the fills inside a method is what decides what hides what. Knob and socket scale everything
 * by the side they are given, while the other sprites mix proportions with fixed pixel offsets and
 * so suit sizes near those they were tuned for. The switch inside the guard comes from
 * toggleLever, and shadows, plate and screws partly from the materials helpers.
 */
#include "SpriteArtist.h"

#include "Materials.h"
#include "vesper/Lever.h"

#include <cmath>

namespace meridian::artgen
{
namespace
{
// Clearing is requested explicitly because the sprites leave their surroundings unpainted. The
// software image type keeps the pixels in ordinary memory whatever the platform's native image
// type is.
juce::Image blank (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Draws nut, stem and ball in that order, so the stem hides the middle of the nut and the ball
// hides the end of the stem. Only the nut and the throw follow the area's size; the stem's width
// and the ball are fixed in pixels.
void toggleLever (juce::Graphics& g, juce::Rectangle<float> area, bool up, bool lit)
{
    // Both sides come from the width, which keeps the nut round in a tall area: an area 100 wide
    // gives a nut 42 across.
    const auto base = juce::Rectangle<float> (area.getWidth() * 0.42f, area.getWidth() * 0.42f).withCentre (area.getCentre());
    juce::ColourGradient nut (juce::Colour (0xffc8c4d2u), base.getX(), base.getY(), juce::Colour (0xff34313cu), base.getRight(),
                              base.getBottom(), false);
    g.setGradientFill (nut);
    g.fillEllipse (base);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (base, 1.5f);
    const float length = area.getHeight() * 0.36f;
    // Screen y grows downwards, so the lever's up position needs a negative direction.
    const float dir = up ? -1.0f : 1.0f;
    const auto c = area.getCentre();
    juce::Path stem;
    // A rectangle needs its top edge and a positive height, hence the min: with a throw of 60
    // around y = 200 the stem starts at 140 when up and at 200 when down.
    stem.addRoundedRectangle (c.x - 7.0f, std::min (c.y, c.y + dir * length), 14.0f, length, 6.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e6eeu), c.x - 7.0f, 0, juce::Colour (0xff5a5766u), c.x + 7.0f, 0, false));
    g.fillPath (stem);
    const auto tip = juce::Rectangle<float> (30.0f, 30.0f).withCentre ({ c.x, c.y + dir * length });
    juce::ColourGradient ball (lit ? juce::Colour (0xffffc08au) : juce::Colour (0xfff2f0f6u), tip.getX() + 8.0f, tip.getY() + 6.0f,
                               lit ? juce::Colour (0xffc2461au) : juce::Colour (0xff55525fu), tip.getRight(), tip.getBottom(), true);
    g.setGradientFill (ball);
    g.fillEllipse (tip);
    // The glow is painted after the ball, so it tints the ball as well as the ground around it.
    if (lit)
        juce::DropShadow (juce::Colour (0xffff8a3du).withAlpha (0.8f), 18, {}).drawForRectangle (g, tip.toNearestInt());
}
} // namespace

// Builds the knob from the outside in: shadow, skirt, ridges, then a second shadow that lifts the
// cap off the skirt, and the cap's finish last. Every measure is a fraction of the side, so the
// proportions hold at any size.
juce::Image SpriteArtist::knob (int size, juce::Colour tint) const
{
    auto image = blank (size, size);
    juce::Graphics g (image);
    const float s = (float) size;
    const juce::Point<float> c (s * 0.5f, s * 0.5f);
    const float skirt = s * 0.47f;
    materials::roundShadow (g, c.translated (0.0f, s * 0.02f), skirt * 0.96f, s * 0.025f, 0.55f);

    // Knurled skirt: 72 ridges, lit from the top left.
    juce::ColourGradient body (tint.brighter (0.5f), c.x - skirt, c.y - skirt, tint.darker (0.8f), c.x + skirt, c.y + skirt, false);
    g.setGradientFill (body);
    g.fillEllipse (juce::Rectangle<float> (skirt * 2, skirt * 2).withCentre (c));
    for (int i = 0; i < 72; ++i)
    {
        // One ridge falls every 5 degrees. Angles run clockwise from twelve o'clock, as
        // getPointOnCircumference expects.
        const float a = twoPi * (float) i / 72.0f;
        const float light = 0.5f + 0.5f * std::cos (a + 2.4f);
        // The ridges stay dark all round and only vary in strength, between 0.35 and 0.55 alpha.
        // For the first one cos (2.4) is about -0.74, so light is 0.13 and the alpha 0.52.
        g.setColour (juce::Colours::black.withAlpha (0.35f + 0.2f * (1.0f - light)));
        juce::Path ridge;
        // The ridges begin at 0.8 of the skirt's radius while the cap ends at 0.74, which leaves a
        // smooth band between them. Stopping half a pixel short of the edge keeps them within the
        // skirt's outline.
        ridge.addLineSegment ({ c.getPointOnCircumference (skirt * 0.8f, a), c.getPointOnCircumference (skirt - 0.5f, a) },
                              s * 0.008f);
        g.fillPath (ridge);
    }
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (juce::Rectangle<float> (skirt * 2, skirt * 2).withCentre (c), s * 0.006f);

    // Cap: a brushed disc with concentric turning marks and a sharp bevel.
    const float cap = skirt * 0.74f;
    const auto capDisc = juce::Rectangle<float> (cap * 2, cap * 2).withCentre (c);
    materials::roundShadow (g, c.translated (0.0f, s * 0.01f), cap, s * 0.02f, 0.5f);
    juce::ColourGradient metal (juce::Colour (0xffeeedf3u), c.x - cap * 0.6f, c.y - cap * 0.8f, juce::Colour (0xff4b4857u),
                                c.x + cap * 0.7f, c.y + cap, false);
    // The middle stop sets the mid grey by hand; a plain blend of the two end colours would
    // differ.
    metal.addColour (0.5, juce::Colour (0xff9c99a8u));
    g.setGradientFill (metal);
    g.fillEllipse (capDisc);
    // The step grows with the side, so about fifty rings are drawn at any size. Stopping at 0.96
    // of the cap leaves the edge to the bevel.
    for (float r = cap * 0.08f; r < cap * 0.96f; r += s * 0.006f)
    {
        // The fraction of a scaled radius stands in for a random number, so rings look irregular
        // yet a given size always yields the same picture. At size 200 the first radius, 5.56,
        // gives 0.68 and a white ring; the next, 6.76, gives 0.45 and a black one.
        const float shade = std::fmod (r * 7.31f, 1.0f);
        g.setColour ((shade > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (0.045f));
        g.drawEllipse (juce::Rectangle<float> (r * 2, r * 2).withCentre (c), s * 0.004f);
    }
    // Light at the top and dark at the bottom makes the thin ring read as a raised edge.
    juce::ColourGradient rim (juce::Colours::white.withAlpha (0.7f), c.x, c.y - cap, juce::Colours::black.withAlpha (0.6f), c.x,
                              c.y + cap, false);
    g.setGradientFill (rim);
    g.drawEllipse (capDisc.reduced (s * 0.004f), s * 0.01f);
    // A specular glint.
    juce::ColourGradient glint (juce::Colours::white.withAlpha (0.35f), c.x - cap * 0.35f, c.y - cap * 0.45f,
                                juce::Colours::transparentWhite, c.x - cap * 0.35f + cap * 0.5f, c.y - cap * 0.45f, true);
    // The gradient is radial and fades out half a cap radius from its centre at the upper left.
    // Filling the cap's disc rather than a circle of its own keeps the glint from spilling over
    // the skirt.
    g.setGradientFill (glint);
    g.fillEllipse (capDisc);
    return image;
}

// Paints a full disc first and the hole over it, so the visible collar is what remains between
// 0.36 and 0.495 of the side.
juce::Image SpriteArtist::socket (int size) const
{
    auto image = blank (size, size);
    juce::Graphics g (image);
    const float s = (float) size;
    const juce::Point<float> c (s * 0.5f, s * 0.5f);
    // The tone knob covers 0.443 of the side from the centre: the scale dots sit just outside it.
    const float outer = s * 0.495f, inner = s * 0.36f, dots = s * 0.47f;
    juce::ColourGradient collar (juce::Colour (0xff55506au), c.x, c.y - outer, juce::Colour (0xff0f0e14u), c.x, c.y + outer, false);
    g.setGradientFill (collar);
    g.fillEllipse (juce::Rectangle<float> (outer * 2, outer * 2).withCentre (c));
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawEllipse (juce::Rectangle<float> (outer * 2, outer * 2).withCentre (c), 1.5f);
    for (int i = 0; i <= 10; ++i)
    {
        // Eleven dots sweep about 135 degrees to either side of the top, 27 degrees apart, leaving
        // the gap at the bottom. Dot 5 has angle 0 and sits at twelve o'clock.
        const float a = juce::jmap ((float) i / 10.0f, -2.35f, 2.35f);
        g.setColour (juce::Colour (0xffc9b8f5u).withAlpha (i % 5 == 0 ? 0.9f : 0.5f));
        const auto dot = c.getPointOnCircumference (dots, a);
        // Dots 0, 5 and 10 mark the ends and the middle, so they are larger as well as brighter.
        // Even these reach inwards only to 0.459 of the side, still clear of the knob's 0.443.
        const float r = i % 5 == 0 ? s * 0.011f : s * 0.007f;
        g.fillEllipse (dot.x - r, dot.y - r, r * 2, r * 2);
    }
    // The shading runs opposite to the collar's, dark at the top and lighter below, which turns
    // the same kind of disc into a recess.
    juce::ColourGradient hole (juce::Colour (0xff010102u), c.x, c.y - inner, juce::Colour (0xff262330u), c.x, c.y + inner, false);
    g.setGradientFill (hole);
    g.fillEllipse (juce::Rectangle<float> (inner * 2, inner * 2).withCentre (c));
    return image;
}

// Lays the rubber body down first, then ribs, end caps, index line and pivot over it, and strokes
// the outline last so that it runs across the caps too.
juce::Image SpriteArtist::throttleGrip (int width, int height) const
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    // The inset leaves a clear margin for the shadow to fall into; without it the image's edge
    // would cut the shadow off at the grip.
    const auto area = image.getBounds().toFloat().reduced (10.0f, 12.0f);
    juce::Path grip;
    grip.addRoundedRectangle (area, area.getHeight() * 0.45f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 10, { 0, 4 }).drawForPath (g, grip);
    juce::ColourGradient rubber (juce::Colour (0xff3c3848u), 0, area.getY(), juce::Colour (0xff0b0a10u), 0, area.getBottom(), false);
    rubber.addColour (0.3, juce::Colour (0xff4a4559u));
    g.setGradientFill (rubber);
    g.fillPath (grip);
    // Each 9 pixel pitch holds a 3 pixel groove, a 1 pixel light edge and 5 pixels of bare rubber.
    // Starting and ending half a height in from the ends keeps the ribs off the rounded corners.
    for (float x = area.getX() + area.getHeight() * 0.5f; x < area.getRight() - area.getHeight() * 0.5f; x += 9.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (x, area.getY() + 6.0f, 3.0f, area.getHeight() - 12.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRect (x + 3.0f, area.getY() + 6.0f, 1.0f, area.getHeight() - 12.0f);
    }
    // The metal end caps and a violet index line.
    for (const float x : { area.getX(), area.getRight() - 14.0f })
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd4d1dcu), 0, area.getY(), juce::Colour (0xff3e3b48u), 0,
                                                 area.getBottom(), false));
        g.fillRoundedRectangle (x, area.getY(), 14.0f, area.getHeight(), 6.0f);
    }
    // The index line and the pivot sit where the lever turns the grip.
    const auto axisX = (float) width * vesper::Lever::leverAxis;
    g.setColour (juce::Colour (0xff9778ffu));
    g.fillRect (axisX - 1.5f, area.getY() + 2.0f, 3.0f, area.getHeight() - 4.0f);
    const auto pivot = juce::Rectangle<float> (9.0f, 9.0f).withCentre ({ axisX, area.getCentreY() });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd4d1dcu), 0, pivot.getY(), juce::Colour (0xff3e3b48u), 0, pivot.getBottom(), false));
    g.fillEllipse (pivot);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.strokePath (grip, juce::PathStrokeType (1.0f));
    return image;
}

// Draws plate, screws, stripes, switch, cover and hinge in that order. The sizes inside the plate
// are fixed offsets, so the height must exceed 125: the plate takes 0.72 of it and the switch area
// is the plate less 90.
juce::Image SpriteArtist::guard (int width, int height, GuardState state) const
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    const float w = (float) width, h = (float) height;
    // The top fifth of the image stays free of the plate, which gives the raised cover somewhere
    // to stand.
    const auto plate = juce::Rectangle<float> (w * 0.12f, h * 0.2f, w * 0.76f, h * 0.72f);
    materials::raisedPlate (g, plate, 14.0f, juce::Colour (0xff3b3746u), juce::Colour (0xff1b1922u));
    for (const auto& p : { plate.getTopLeft() + juce::Point<float> (14, 14), plate.getTopRight() + juce::Point<float> (-14, 14),
                           plate.getBottomLeft() + juce::Point<float> (14, -14), plate.getBottomRight() + juce::Point<float> (-14, -14) })
        materials::screw (g, p, 6.0f, 0.6f);
    // Warning stripes along the plate's lower edge.
    {
        // The clip set below must end with this block, or the switch, cover and hinge would be cut
        // to the stripe band.
        juce::Graphics::ScopedSaveState saved (g);
        const auto band = juce::Rectangle<float> (plate.getX() + 30, plate.getBottom() - 34, plate.getWidth() - 60, 14);
        g.reduceClipRegion (band.toNearestInt());
        g.setColour (juce::Colour (0xff1a1720u));
        g.fillRect (band);
        g.setColour (juce::Colour (0xffff8a3du).withAlpha (0.8f));
        // Each stripe leans 14 pixels to the right and fills 10 of every 20 pixels. The first
        // starts 20 to the left of the band so its slanted top still reaches the left corner, and
        // the clip trims what hangs over.
        for (float x = band.getX() - 20; x < band.getRight(); x += 20)
        {
            juce::Path stripe;
            stripe.addQuadrilateral (x, band.getBottom(), x + 10, band.getBottom(), x + 24, band.getY(), x + 14, band.getY());
            g.fillPath (stripe);
        }
    }
    const auto switchArea = juce::Rectangle<float> (plate.getCentreX() - 50, plate.getY() + 30, 100, plate.getHeight() - 90);
    // Open and closed both show the lever down and dark. It is drawn even when closed, because the
    // cover laid over it is not fully opaque.
    toggleLever (g, switchArea, state == GuardState::on, state == GuardState::on);

    // The flip cover: translucent red over the switch when closed, raised and seen edge-on when open.
    const juce::Colour coverColour (0xffd8402eu);
    const auto hinge = juce::Rectangle<float> (plate.getX() + 26, plate.getY() - 8, plate.getWidth() - 52, 18);
    if (state == GuardState::closed)
    {
        // The cover ends 46 pixels above the plate's lower edge: it hides the switch area, which
        // ends 60 above, and leaves the stripes, which start 34 above, in view.
        const auto cover = juce::Rectangle<float> (hinge.getX(), hinge.getY() + 6, hinge.getWidth(), plate.getHeight() - 44);
        juce::Path shape;
        shape.addRoundedRectangle (cover, 16.0f);
        juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 14, { 0, 6 }).drawForPath (g, shape);
        g.setGradientFill (juce::ColourGradient (coverColour.withAlpha (0.88f), cover.getX(), cover.getY(),
                                                 coverColour.darker (0.7f).withAlpha (0.92f), cover.getRight(), cover.getBottom(), false));
        g.fillPath (shape);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), cover.getX(), cover.getY(),
                                                 juce::Colours::transparentWhite, cover.getX() + cover.getWidth() * 0.5f,
                                                 cover.getY() + cover.getHeight() * 0.5f, false));
        g.fillRoundedRectangle (cover.reduced (6.0f), 12.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (shape, juce::PathStrokeType (1.5f));
    }
    else
    {
        // This branch serves both open and on. The raised cover spans from near the image's top to
        // the hinge's lower edge; at a height of 400 the plate starts at 80, so it runs from 4 to
        // 90.
        const auto lifted = juce::Rectangle<float> (hinge.getX(), 4.0f, hinge.getWidth(), hinge.getBottom() - 4.0f);
        g.setGradientFill (juce::ColourGradient (coverColour.brighter (0.3f), 0, lifted.getY(), coverColour.darker (0.6f), 0,
                                                 lifted.getBottom(), false));
        g.fillRoundedRectangle (lifted, 10.0f);
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.drawRoundedRectangle (lifted.reduced (3.0f), 8.0f, 1.2f);
    }
    // The hinge comes last so that it overlaps the cover's end in either position.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffcfccd8u), 0, hinge.getY(), juce::Colour (0xff3d3a47u), 0,
                                             hinge.getBottom(), false));
    g.fillRoundedRectangle (hinge, 6.0f);
    return image;
}

juce::Image SpriteArtist::faderCap (int width, int height) const
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat().reduced (2.0f, 3.0f);
    juce::Path cap;
    cap.addRoundedRectangle (area, 5.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 5, { 0, 2 }).drawForPath (g, cap);
    juce::ColourGradient metal (juce::Colour (0xffdedbe6u), area.getX(), 0, juce::Colour (0xff5c5968u), area.getRight(), 0, false);
    // The brightest stop lies off centre at 35 percent, which makes the flat face look rounded
    // across its width.
    metal.addColour (0.35, juce::Colour (0xfff4f3f8u));
    g.setGradientFill (metal);
    g.fillPath (cap);
    for (int i = 0; i < 9; ++i)
    {
        // The nine grooves run from 20 to 80 percent of the height, 7.5 percent apart. The fifth
        // falls exactly on the centre, where the index line then covers its dark part.
        const float y = area.getY() + area.getHeight() * (0.2f + 0.6f * (float) i / 8.0f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (area.getX() + 4.0f, y, area.getWidth() - 8.0f, 1.5f);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.fillRect (area.getX() + 4.0f, y + 1.5f, area.getWidth() - 8.0f, 0.8f);
    }
    g.setColour (juce::Colour (0xff9778ffu));
    g.fillRect (area.getX() + 2.0f, area.getCentreY() - 1.5f, area.getWidth() - 4.0f, 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (cap, juce::PathStrokeType (1.0f));
    return image;
}

// Indices outside the table are clamped rather than read past its end: -1 gives the first colour
// and 9 the last. The first two entries are the same red.
juce::Colour SpriteArtist::lampColour (int index)
{
    static const juce::Colour colours[] { juce::Colour (0xffff4646u), juce::Colour (0xffff4646u), juce::Colour (0xff5fc97au),
                                          juce::Colour (0xffe9c94cu) };
    return colours[juce::jlimit (0, 3, index)];
}

// Lit and unlit share every outline and differ only in colours and strengths, so one image can
// replace the other without the lamp appearing to move.
juce::Image SpriteArtist::lamp (int width, int height, juce::Colour colour, bool lit) const
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat();
    const auto bezel = area.reduced (4.0f);
    juce::Path shape;
    shape.addRoundedRectangle (bezel, bezel.getHeight() * 0.3f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 6, { 0, 2 }).drawForPath (g, shape);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb9b5c4u), 0, bezel.getY(), juce::Colour (0xff2a2731u), 0,
                                             bezel.getBottom(), false));
    g.fillPath (shape);
    // The border is a share of the bezel's height on all four sides. An image 60 high has a 52
    // high bezel, a border of 8.3 and a lens about 35 high.
    const auto lens = bezel.reduced (bezel.getHeight() * 0.16f);
    const float corner = lens.getHeight() * 0.3f;
    if (lit)
    {
        // A hot white-tinted core fading to the full colour at the rim.
        juce::ColourGradient dome (colour.interpolatedWith (juce::Colours::white, 0.55f), lens.getCentreX(),
                                   lens.getY() + lens.getHeight() * 0.45f, colour.withMultipliedBrightness (0.85f), lens.getRight(),
                                   lens.getBottom(), true);
        // Without this stop the white tint would fade evenly to the rim and the lamp's own colour
        // would never appear at full strength.
        dome.addColour (0.45, colour);
        g.setGradientFill (dome);
    }
    else
    {
        // Lower saturation and brightness keep a trace of the hue, so an unlit lamp can still be
        // told by its colour.
        juce::ColourGradient dome (colour.withMultipliedSaturation (0.6f).withMultipliedBrightness (0.3f), lens.getCentreX(),
                                   lens.getY() + lens.getHeight() * 0.3f, colour.withMultipliedSaturation (0.5f).withMultipliedBrightness (0.1f),
                                   lens.getRight(), lens.getBottom(), true);
        g.setGradientFill (dome);
    }
    g.fillRoundedRectangle (lens, corner);
    // Facets and a highlight make the lens read as a jewel.
    g.setColour (juce::Colours::black.withAlpha (lit ? 0.12f : 0.3f));
    for (float x = lens.getX() + 6.0f; x < lens.getRight() - 3.0f; x += 8.0f)
        g.drawLine (x, lens.getY() + 2.0f, x, lens.getBottom() - 2.0f, 0.8f);
    // The highlight fades to nothing at the lens's centre line, while the shape it fills takes
    // only 40 percent of the height.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (lit ? 0.6f : 0.35f), lens.getX(), lens.getY(),
                                             juce::Colours::transparentWhite, lens.getX(), lens.getCentreY(), false));
    g.fillRoundedRectangle (lens.reduced (3.0f).withHeight (lens.getHeight() * 0.4f), lens.getHeight() * 0.2f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (lens, corner, 1.2f);
    return image;
}
} // namespace meridian::artgen
