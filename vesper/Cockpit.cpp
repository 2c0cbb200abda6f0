/*
 * Paints the cockpit's face in two parts: art that is cached until its version number changes, and
 * an overlay drawn at every paint. The setters compare the new value with the stored one and
 * return early when nothing differs. A change to the names or the layout goes through redrawArt(),
 * which makes the cached art stale, while a change to the history state repaints only its strip.
 * The paint methods read the stored fields and work in the board's design coordinates.
 */
#include "vesper/Cockpit.h"

#include "face/text/FaceText.h"
#include "face/text/FaceTypeface.h"
#include "face/widgets/LogoMask.h"
#include "resources/CockpitLayout.h"
#include "resources/Palette.h"
#include "vesper/detail/CornerWell.h"
#include "vesper/detail/HistoryStrip.h"
#include "vesper/detail/InstrumentWindow.h"

#include <algorithm>

namespace meridian::vesper
{
namespace
{
constexpr int cockpitSlot = 0; // "cockpit.webp"
constexpr int socketSlot = 3;  // "socket.webp"
constexpr float wordHeight = 21.2265625f;
constexpr float labelHeight = 17.9609375f;
constexpr float wordKerning = 0.08f;

using Window = detail::InstrumentWindow;

// The radial gradient starts up and to the left of the centre, so the screw looks lit from there.
// The dark diagonal is its slot and has to be drawn over the filled head.
void fillScrew (juce::Graphics& g, juce::Point<float> p)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6d6a78u), p + juce::Point<float> (-1.44f, -1.92f),
                                             juce::Colour (0xff141318u), p + juce::Point<float> (2.4f, 2.88f), true));
    g.fillEllipse (p.x - 3.84f, p.y - 3.84f, 7.68f, 7.68f);
    g.setColour (juce::Colour (0xff09080cu));
    g.drawLine ({ p - juce::Point<float> (2.112f, 2.112f), p + juce::Point<float> (2.112f, 2.112f) }, 1.0f);
}

// Stamps one mask three times: a shadow shifted up and left, a highlight shifted down and right,
// and the gradient face unshifted. The face must come last, so that only thin edges of the other
// two show around it.
void engraveMark (juce::Graphics& g, float scale, const detail::GlassStyle& style)
{
    const auto& mark = cockpit::emblemMark;
    // The shared mask is made for this scale before it is read; if it is not valid, the mark is
    // left out.
    face::makeLogoMask (scale, mark);
    const auto& mask = face::sharedLogoMask().image();
    if (! mask.isValid())
        return;
    // Keeps the edge offset at 1.6 physical pixels from scale 1 upwards: at scale 2 it is 0.8
    // design units. Below scale 1 it stays at 1.6 units.
    const float k = 1.6f / std::max (scale, 1.0f);
    const auto stamp = [&] (juce::Rectangle<float> area) {
        // The final true uses the image's alpha as a stencil for the current colour or gradient,
        // so each stamp takes the fill set just before it.
        g.drawImage (mask, area, juce::RectanglePlacement::stretchToFit, true);
    };
    g.setColour (juce::Colours::black.withAlpha (style.shadowAlpha));
    stamp (mark.translated (-0.5f * k, -k));
    g.setColour (style.highlight.withAlpha (style.highlightAlpha));
    stamp (mark.translated (0.4f * k, k));
    g.setGradientFill (juce::ColourGradient (style.engravingTop, mark.getCentreX(), mark.getY(), style.engravingBottom,
                                             mark.getCentreX(), mark.getBottom(), false));
    stamp (mark);
}
} // namespace

Cockpit::Cockpit (const face::CockpitArt& artToUse) : art (artToUse) {}

void Cockpit::redrawArt()
{
    // cacheKey() returns this number. A repaint without the increment would show the old cached
    // art again.
    ++artVersion;
    repaint();
}

void Cockpit::setNames (const juce::String& maker, const juce::String& model)
{
    if (maker == makerName && model == modelName)
        return;
    makerName = maker;
    modelName = model;
    redrawArt();
}

void Cockpit::setHistory (bool undoable, bool redoable, int active)
{
    if (undoable == canUndo && redoable == canRedo && active == activeRegister)
        return;
    canUndo = undoable;
    canRedo = redoable;
    activeRegister = active;
    // The strip is drawn in paintOver(), outside the cached art, so the version stays as it is.
    repaint (pictureArea());
}

void Cockpit::setLayout (const face::FaceLayout& faceLayout)
{
    if (faceLayout == layout)
        return;
    layout = faceLayout;
    redrawArt();
}

float Cockpit::fitSize (const juce::String& text, float width)
{
    const auto measure = [&text] (float height) {
        return face::faceFont (height).withExtraKerningFactor (wordKerning).getStringWidthFloat (text);
    };
    const float measured = measure (labelHeight);
    // Text that already fits keeps the full height. The negated comparison also catches a zero or
    // NaN width, which must not reach the division below.
    if (measured <= width || ! (measured > 0.0f))
        return labelHeight;
    // Scales by the ratio first: text 200 wide for a width of 170 starts at 17.9609375 x 0.85,
    // about 15.27. The loop then measures that height and shrinks it by half a percent at a time,
    // at most 16 times or about 8 percent in all. After the last step the height is returned
    // without another measurement.
    float height = labelHeight * width / measured;
    for (int i = 0; i < 16; ++i)
    {
        if (measure (height) <= width)
            return height;
        height *= 0.995f;
    }
    return height;
}

juce::Colour Cockpit::curveColour() const { return lilac.withAlpha (0.75f); }

void Cockpit::paintPicture (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& cockpitImage = art.images[(size_t) cockpitSlot];
    // The board goes down first because the wells, the window and the words lie on top of it.
    // Without a valid image they are still drawn.
    if (cockpitImage.isValid())
        g.drawImage (cockpitImage, { 0.0f, 0.0f, (float) designWidth, (float) designHeight },
                     juce::RectanglePlacement::stretchToFit);
    detail::drawCornerWell (g, cockpitImage, detail::gateSlot);
    detail::drawCornerWell (g, cockpitImage, detail::limiterSlot);
    paintInstrumentWindow (g, scale);
    paintWords (g);
}

void Cockpit::paintInstrumentWindow (juce::Graphics& g, float scale) const
{
    const auto bezel = Window::polygon (Window::bezel);
    const auto b = bezel.getBounds();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a1720u), b.getCentreX(), b.getY(), juce::Colour (0xff0d0b10u),
                                             b.getCentreX(), b.getBottom(), false));
    // Painted from back to front: bezel, glass, screws, then the mark, which takes its colours
    // from the same style as the glass.
    g.fillPath (bezel);

    const auto style = Window::glassStyle();
    detail::paintWornPlate (g, Window::polygon (Window::glass), style);
    for (const auto& screw : Window::screws)
        fillScrew (g, screw);
    engraveMark (g, scale, style);
}

void Cockpit::paintWords (juce::Graphics& g) const
{
    const auto& turbo = cockpit::turboFrame;
    const auto& lever = cockpit::leverFrame;
    const auto& tuner = cockpit::tuner;
    struct Word
    {
        const char* text;
        juce::Rectangle<float> area;
        float height;
        juce::Colour colour;
    };
    // TURBO and CHANNEL follow their frames, with areas from 14 units above the frame's top edge
    // to 12 below it, and TUNER follows its frame's centre sideways. The other three have fixed
    // places and must be moved by hand if the board changes.
    const Word words[] {
        { "DRIVE", { 543.6f, 379.0f, 220.0f, 30.0f }, 24.4921875f, lilac },
        { "TURBO", { turbo.getCentreX() - 80.0f, turbo.getY() - 14.0f, 160.0f, 26.0f }, wordHeight, orange },
        { "CHANNEL", { lever.getCentreX() - 80.0f, lever.getY() - 14.0f, 160.0f, 26.0f }, wordHeight, orange },
        { "INPUT", { 32.0f, 301.0f, 170.0f, 26.0f }, wordHeight, lilac },
        { "OUTPUT", { 1472.0f, 301.0f, 170.0f, 26.0f }, wordHeight, lilac },
        { "TUNER", { tuner.getCentreX() - 100.0f, 768.0f, 200.0f, 26.0f }, wordHeight, lilac },
    };
    for (const auto& word : words)
        face::drawCentredLabel (g, word.text, word.colour, word.area, word.height, wordKerning);

    // Both names take the smaller of the two fitted heights, so they match in size. The label
    // areas overlap, but the fitted widths keep the words apart: the maker ends by 1045 + 85 =
    // 1130 and the model starts from 1222 - 68 = 1154.
    const float plateHeight = std::min (fitSize (makerName, 170.0f), fitSize (modelName, 136.0f));
    const auto plateColour = lilac.withAlpha (0.8f);
    face::drawCentredLabel (g, makerName, plateColour, { 945.0f, 357.5f, 200.0f, 26.0f }, plateHeight, wordKerning);
    face::drawCentredLabel (g, modelName, plateColour, { 1122.0f, 357.5f, 200.0f, 26.0f }, plateHeight, wordKerning);
}

void Cockpit::paintPictureExtras (juce::Graphics& g)
{
    const auto& socket = art.images[(size_t) socketSlot];
        for (const auto& place : layout.knobPlaces)
    {
        if (socket.isValid())
        {
            // A knob scale of 0.5 gives a socket 72 units wide. It is centred on the knob, so the
            // scale does not shift it.
            const float side = layout.knobScale * 144.0f;
            g.drawImage (socket, juce::Rectangle<float> (side, side).withCentre (place.knob.getCentre()),
                         juce::RectanglePlacement::stretchToFit);
        }
        static const std::vector<float> flat { 0.5f, 0.5f };
        // A curve needs at least two points; with fewer, a level line at mid-height stands in for
        // it.
        const auto& values = place.curve.size() >= 2 ? place.curve : flat;
        const auto box = juce::Rectangle<float> (std::min (place.label.getWidth(), 52.0f), layout.knobLabelSize)
                             .withCentre (place.label.getCentre());
        face::plotCurve (g, values, curveColour(), box);
    }
}

void Cockpit::paintOver (juce::Graphics& g)
{
    // The strip and the value list below are built from the same three fields, with the flags as 1
    // or 0. A new field in the strip needs its own value in the list.
    const detail::HistoryStrip strip { canUndo, canRedo, activeRegister };
    historyLook.paint (g, detail::HistoryStrip::drawnArea(),
                       { canUndo ? 1.0f : 0.0f, canRedo ? 1.0f : 0.0f, (float) activeRegister },
                       [&strip] (juce::Graphics& to) { strip.paint (to); });

    for (const auto& place : layout.switchPlaces)
    {
        if (place.labelOnButton)
            continue;
        // An inactive switch keeps its label, dimmed to 0.3. The text gets a fixed box of 120 by
        // 20 around the label's centre, so a narrow label area does not limit it.
        face::drawCentredLabel (g, place.text, lilac.withAlpha (place.active ? 1.0f : 0.3f),
                                juce::Rectangle<float> (120.0f, 20.0f).withCentre (place.label.getCentre()), labelHeight, 0.04f);
    }
    for (const auto& caption : layout.captions)
        face::drawCentredLabel (g, caption.text, lilac, caption.bounds, labelHeight, 0.04f);
}
} // namespace meridian::vesper
