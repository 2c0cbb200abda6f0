#include "CockpitArtist.h"

#include "Materials.h"
#include "SpriteArtist.h"
#include "resources/CockpitLayout.h"

#include <cmath>

namespace meridian::artgen
{
namespace
{
const juce::Colour deckTop { 0xff2a2733u };
const juce::Colour deckBottom { 0xff14121au };
const juce::Colour hoodTop { 0xff1c1a24u };
const juce::Colour hoodBottom { 0xff0d0c12u };
const juce::Colour wellInside { 0xff08070cu };
const juce::Colour plateTop { 0xff3a3646u };
const juce::Colour plateBottom { 0xff23202cu };
const juce::Colour violetTrim { 0xff9778ffu };

constexpr float glassCorner = 22.0f;
// The cabinet filter keys under the tone knobs: centred at y 573, 66 high.
constexpr float filterKeysBottom = 573.0f + 33.0f;
// The history strip's register lamps (A … D) on the window's upper lip, and the strip's extent.
constexpr float registerLampX[] { 834.0f, 901.0f, 967.0f, 1035.0f };
const juce::Rectangle<float> historyBand { 574.0f, 24.0f, 492.0f, 62.0f };

void screwsAt (juce::Graphics& g, juce::Rectangle<float> area, float inset, float radius, int seed)
{
    const juce::Point<float> corners[] = { area.getTopLeft() + juce::Point<float> (inset, inset),
                                           area.getTopRight() + juce::Point<float> (-inset, inset),
                                           area.getBottomLeft() + juce::Point<float> (inset, -inset),
                                           area.getBottomRight() + juce::Point<float> (-inset, -inset) };
    for (int i = 0; i < 4; ++i)
        materials::screw (g, corners[i], radius, 0.35f + 0.9f * (float) ((seed * 7 + i * 3) % 5));
}
} // namespace

void CockpitArtist::drawDeck (juce::Graphics& g) const
{
    g.setGradientFill (juce::ColourGradient (deckTop, 0, 280, deckBottom, 0, cockpit::pictureHeight, false));
    g.fillAll();
    // Seams between the deck's plates, each a dark groove with a lit lower edge.
    for (const float y : { 622.0f, 778.0f })
    {
        g.setColour (juce::Colours::black.withAlpha (0.65f));
        g.fillRect (0.0f, y, cockpit::pictureWidth, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRect (0.0f, y + 2.0f, cockpit::pictureWidth, 1.0f);
    }
    for (const float x : { 206.0f, 1466.0f })
    {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRect (x, 300.0f, 2.0f, 478.0f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (x + 2.0f, 300.0f, 1.0f, 478.0f);
    }
    // Light falls from above: the deck darkens toward its corners.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, cockpit::pictureWidth * 0.5f, 420.0f,
                                   juce::Colours::black.withAlpha (0.45f), 0.0f, cockpit::pictureHeight, true);
    g.setGradientFill (vignette);
    g.fillAll();
    // The frame's outer lip.
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRect (0.0f, 0.0f, cockpit::pictureWidth, cockpit::pictureHeight, 3.0f);
}

void CockpitArtist::drawHood (juce::Graphics& g) const
{
    // The hood over the window: a darker shell that curves down onto the deck.
    juce::Path hood;
    hood.startNewSubPath (0, 0);
    hood.lineTo (cockpit::pictureWidth, 0);
    hood.lineTo (cockpit::pictureWidth, 300);
    hood.cubicTo (1500, 318, 1200, 324, 836, 324);
    hood.cubicTo (472, 324, 172, 318, 0, 300);
    hood.closeSubPath();
    juce::DropShadow (juce::Colours::black.withAlpha (0.8f), 22, { 0, 8 }).drawForPath (g, hood);
    g.setGradientFill (juce::ColourGradient (hoodTop, 0, 0, hoodBottom, 0, 324, false));
    g.fillPath (hood);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.strokePath (hood, juce::PathStrokeType (1.5f), juce::AffineTransform::translation (0, 1.5f));

    // The window frame: a thick bevelled bezel around the glass.
    const auto glass = cockpit::glass;
    const auto bezel = glass.expanded (18.0f);
    juce::Path frame;
    frame.addRoundedRectangle (bezel, glassCorner + 18.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.9f), 18, { 0, 6 }).drawForPath (g, frame);
    juce::ColourGradient bezelMetal (juce::Colour (0xff4a4657u), 0, bezel.getY(), juce::Colour (0xff15131bu), 0,
                                     bezel.getBottom(), false);
    bezelMetal.addColour (0.15, juce::Colour (0xff5d586cu));
    g.setGradientFill (bezelMetal);
    g.fillPath (frame);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.strokePath (frame, juce::PathStrokeType (1.2f));
    juce::Path lip;
    lip.addRoundedRectangle (glass.expanded (5.0f), glassCorner + 5.0f);
    g.setColour (juce::Colour (0xff050408u));
    g.fillPath (lip);
    g.setColour (violetTrim.withAlpha (0.35f));
    g.strokePath (lip, juce::PathStrokeType (1.0f));

    // Rivets along the bezel.
    for (int i = 0; i < 28; ++i)
    {
        const float x = bezel.getX() + 40.0f + (float) i * (bezel.getWidth() - 80.0f) / 27.0f;
        materials::screw (g, { x, bezel.getBottom() - 8.0f }, 3.2f, 0.2f * (float) (i % 4));
    }
    for (const float y : { bezel.getY() + 60.0f, bezel.getBottom() - 60.0f })
    {
        materials::screw (g, { bezel.getX() + 8.5f, y }, 3.2f, 0.5f);
        materials::screw (g, { bezel.getRight() - 8.5f, y }, 3.2f, 1.1f);
    }
}

void CockpitArtist::drawWells (juce::Graphics& g) const
{
    // Plates under the grouped controls; the knob plate keeps clear of the turbo's.
    const float turboPlateRight = cockpit::turboFrame.getRight() + 14.0f;
    const juce::Rectangle<float> plates[] = {
        cockpit::leverFrame.expanded (16.0f), cockpit::turboFrame.expanded (14.0f),
        cockpit::knobRow.bounds.expanded (18.0f, 22.0f).withLeft (turboPlateRight + 6.0f).withBottom (filterKeysBottom + 10.0f), cockpit::driveKnob.expanded (26.0f),
        cockpit::tuner.expanded (16.0f, 12.0f),
    };
    int seed = 1;
    for (const auto& plate : plates)
    {
        materials::raisedPlate (g, plate, 10.0f, plateTop, plateBottom);
        screwsAt (g, plate, 9.0f, 4.2f, seed++);
    }

    materials::sunkenWell (g, cockpit::leverFrame, 8.0f, wellInside);
    materials::sunkenWell (g, cockpit::turboFrame.reduced (10.0f), 8.0f, wellInside.brighter (0.1f));
    materials::sunkenWell (g, cockpit::tuner, 10.0f, juce::Colour (0xff06060au));

    // The lever draws its own slot.

    // Knob sockets: dark rings the knob art sits in.
    auto ring = [&] (juce::Point<float> centre, float radius) {
        materials::roundShadow (g, centre, radius, 8.0f, 0.6f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff020203u), centre.x, centre.y - radius,
                                                 juce::Colour (0xff2c2936u), centre.x, centre.y + radius, false));
        g.fillEllipse (juce::Rectangle<float> (radius * 2, radius * 2).withCentre (centre));
    };
    // Engraved scale marks around a socket: 11 steps over 270 degrees, every fifth longer.
    auto scale = [&] (juce::Point<float> centre, float radius) {
        for (int i = 0; i <= 10; ++i)
        {
            const float angle = juce::jmap ((float) i / 10.0f, -2.356f, 2.356f);
            const float length = i % 5 == 0 ? 9.0f : 5.0f;
            juce::Path mark;
            mark.addLineSegment ({ centre.getPointOnCircumference (radius + 3.0f, angle),
                                   centre.getPointOnCircumference (radius + 3.0f + length, angle) },
                                 i % 5 == 0 ? 2.0f : 1.3f);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillPath (mark, juce::AffineTransform::translation (0.0f, 1.0f));
            g.setColour (violetTrim.withAlpha (i % 5 == 0 ? 0.75f : 0.45f));
            g.fillPath (mark);
        }
    };
    // Only the drive knob's socket is part of the deck: the tone knobs' sockets follow the channel
    // and are drawn with the face.
    ring (cockpit::driveKnob.getCentre(), cockpit::driveKnob.getWidth() * 0.5f + 6.0f);
    scale (cockpit::driveKnob.getCentre(), cockpit::driveKnob.getWidth() * 0.5f + 6.0f);

    for (const auto& slider : cockpit::sliders)
    {
        materials::raisedPlate (g, slider.expanded (14.0f, 10.0f), 8.0f, plateTop, plateBottom);
        materials::sunkenWell (g, slider.withSizeKeepingCentre (slider.getWidth() - 12.0f, 12.0f), 6.0f, juce::Colours::black);
    }
    for (const auto& column : { cockpit::inMeter, cockpit::outMeter })
        materials::sunkenWell (g, column, 6.0f, juce::Colour (0xff040407u));
    for (const auto& fader : { cockpit::inFaderSlot, cockpit::outFader.expanded (1.5f, 2.0f) })
    {
        materials::sunkenWell (g, fader, 8.0f, wellInside);
        materials::sunkenWell (g, fader.withSizeKeepingCentre (8.0f, fader.getHeight() - 30.0f), 4.0f, juce::Colours::black);
        for (int t = 0; t <= 10; ++t)
        {
            const float y = fader.getY() + 15.0f + (float) t * (fader.getHeight() - 30.0f) / 10.0f;
            g.setColour (juce::Colours::white.withAlpha (t % 5 == 0 ? 0.3f : 0.14f));
            g.fillRect (fader.getX() + 8.0f, y, t % 5 == 0 ? 14.0f : 9.0f, 1.0f);
        }
    }
    // Each lamp well holds its lamp unlit; the lit lamp art is laid over it.
    const SpriteArtist sprites;
    for (int i = 0; i < (int) cockpit::lamps.size(); ++i)
    {
        const auto& lamp = cockpit::lamps[(size_t) i];
        materials::sunkenWell (g, lamp.expanded (4.0f), 9.0f, juce::Colour (0xff050408u));
        g.drawImage (sprites.lamp (juce::roundToInt (2.0f * lamp.getWidth()), juce::roundToInt (2.0f * lamp.getHeight()),
                                   SpriteArtist::lampColour (i), false),
                     lamp);
    }
    for (const auto& plate : { cockpit::load, cockpit::memory })
        materials::sunkenWell (g, plate, 5.0f, juce::Colour (0xff07060bu));

    // The emblem's seat: a round medallion under the window.
    const auto mark = cockpit::emblemMark;
    materials::roundShadow (g, mark.getCentre(), mark.getHeight() * 0.5f, 10.0f, 0.7f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e2a3au), mark.getCentreX(), mark.getY(),
                                             juce::Colour (0xff0d0b12u), mark.getCentreX(), mark.getBottom(), false));
    g.fillEllipse (mark.withSizeKeepingCentre (mark.getHeight(), mark.getHeight()));
    g.setColour (violetTrim.withAlpha (0.4f));
    g.drawEllipse (mark.withSizeKeepingCentre (mark.getHeight(), mark.getHeight()).reduced (2.0f), 1.2f);

    // Corner screws of the deck.
    screwsAt (g, { 0, 300, cockpit::pictureWidth, cockpit::pictureHeight - 300 }, 16.0f, 6.0f, 9);
}

void CockpitArtist::drawHistoryBand (juce::Graphics& g) const
{
    // A smoked visor hanging from the window's top edge behind the undo, redo and register keys.
    juce::Path band;
    band.addRoundedRectangle (historyBand.getX(), historyBand.getY(), historyBand.getWidth(), historyBand.getHeight(), 16.0f,
                              16.0f, false, false, true, true);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff050408u).withAlpha (0.82f), 0, historyBand.getY(),
                                             juce::Colour (0xff0b0a12u).withAlpha (0.55f), 0, historyBand.getBottom(), false));
    g.fillPath (band);
    g.setColour (violetTrim.withAlpha (0.28f));
    g.strokePath (band, juce::PathStrokeType (1.0f));
    // Lamp housings of the registers, like those the picture draws for undo and redo.
    for (const float x : registerLampX)
    {
        const juce::Rectangle<float> housing { x - 11.5f, 25.7f, 23.0f, 7.0f };
        g.setColour (juce::Colour (0xff3a3843u));
        g.fillRoundedRectangle (housing, 2.5f);
        g.setColour (juce::Colour (0xff6b6878u));
        g.drawRoundedRectangle (housing, 2.5f, 0.9f);
    }
}

void CockpitArtist::cutWindow (juce::Image& image, juce::Rectangle<float> glass, float corner)
{
    const auto box = glass.getSmallestIntegerContainer().getIntersection (image.getBounds());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = box.getY(); y < box.getBottom(); ++y)
    {
        auto* line = reinterpret_cast<uint32_t*> (pixels.getLinePointer (y));
        for (int x = box.getX(); x < box.getRight(); ++x)
        {
            // Signed distance from the pixel's centre to the rounded rectangle's edge (negative inside).
            const float px = (float) x + 0.5f, py = (float) y + 0.5f;
            const float qx = std::abs (px - glass.getCentreX()) - (glass.getWidth() * 0.5f - corner);
            const float qy = std::abs (py - glass.getCentreY()) - (glass.getHeight() * 0.5f - corner);
            const float outside = std::hypot (std::max (qx, 0.0f), std::max (qy, 0.0f));
            const float distance = outside + std::min (std::max (qx, qy), 0.0f) - corner;
            const float keep = juce::jlimit (0.0f, 1.0f, distance + 0.5f);
            // A soft dark rim just inside the opening gives the glass depth; the middle stays
            // fully clear (alpha 0) so the picture cache can skip it and the sky shows through.
            const float rim = juce::jlimit (0.0f, 1.0f, 1.0f + distance / 14.0f);
            const uint32_t shade = (uint32_t) juce::roundToInt (14.0f * rim * rim * (1.0f - keep));
            const uint32_t p = line[x];
            auto scale = [keep] (uint32_t c) { return (uint32_t) juce::roundToInt ((float) c * keep); };
            const uint32_t a = scale (p >> 24) + shade;
            const uint32_t r = scale ((p >> 16) & 0xff), gr = scale ((p >> 8) & 0xff), b = scale (p & 0xff);
            line[x] = (std::min (a, 255u) << 24) | (std::min (r, a) << 16) | (std::min (gr, a) << 8) | std::min (b, a);
        }
    }
}

juce::Image CockpitArtist::draw() const
{
    juce::Image image (juce::Image::ARGB, (int) cockpit::pictureWidth, (int) cockpit::pictureHeight, true,
                       juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        drawDeck (g);
    }
    materials::addGrain (image, image.getBounds(), 0x5eed, 0.02f);
    {
        juce::Graphics g (image);
        drawHood (g);
        drawWells (g);
    }
    cutWindow (image, cockpit::glass, glassCorner);
    {
        juce::Graphics g (image);
        drawHistoryBand (g);
    }
    return image;
}
} // namespace meridian::artgen
