/*
 * Turns mouse presses into two values, the grip's continuous spring position and the whole detent,
 * and paints the lever from both. A drag sets the spring directly with the timer stopped, while a
 * release or a click on a name sets only its target and starts the 60 Hz timer. The mouse methods
 * store the new detent before they call onDetent, and call it only when the detent has changed.
 */
#include "vesper/Lever.h"

#include "face/text/FaceTypeface.h"
#include "resources/CockpitLayout.h"
#include "resources/Palette.h"
#include "vesper/detail/Glow.h"

#include <cmath>

namespace meridian::vesper
{
namespace
{
constexpr int gripSlot = 4; // "throttle-grip.webp"
const juce::Colour slotFill { 0xff030306u };
const juce::Colour tickFill { 0xff2a2836u };
const juce::Colour darkLamp { 0xff3a2a22u };
const juce::Colour fallbackGrip { 0xff555555u };
constexpr float nameHeight = 26.125f;
} // namespace

Lever::Lever (const face::CockpitArt& artToUse) : art (artToUse) {}

Lever::~Lever() { stopTimer(); }

// The index is not limited here, so the caller must pass one in range. onDetent stays silent: the
// owner is setting the lever, not being told of a choice.
void Lever::placeAt (int index)
{
    detent = index;
    spring.snapTo ((float) index);
    repaint();
    if (onMove)
        onMove (spring.value);
}

// Six detents still give 3, two give 1, and none gives 0 rather than -1.
float Lever::lastPosition() const { return (float) juce::jlimit (0, 3, detentCount - 1); }

float Lever::yForPosition (float position) const { return firstY + detentStep * position; }

float Lever::positionForY (float y) const { return juce::jlimit (0.0f, lastPosition(), (y - firstY) / detentStep); }

void Lever::mouseDown (const juce::MouseEvent& event)
{
    const auto at = event.position;
    if (at.x < handleEndX)
    {
        grabbed = true;
        stopTimer();
        const float gripY = yForPosition (spring.value);
        // Grip at 93, press at 103: the offset is -10, so the drag starts at 93 and the grip does
        // not jump. From 30 px away the offset is zero and the grip goes to the pointer.
        grabOffset = std::abs (at.y - gripY) < keepGrabPx ? gripY - at.y : 0.0f;
        dragTo (at.y);
        return;
    }
    const int previous = detent;
    const int index = juce::jlimit (0, (int) lastPosition(), (int) std::lround (positionForY (at.y)));
    detent = index;
    spring.target = (float) index;
    startTimerHz (60);
    if (index != previous && onDetent)
        onDetent (index);
}

void Lever::mouseDrag (const juce::MouseEvent& event)
{
    if (grabbed)
        dragTo (event.position.y);
}

void Lever::dragTo (float y)
{
    float value = positionForY (y + grabOffset);
    const float nearest = std::round (value);
    // A y of 100 gives 1.16 and snaps to 1; 105 gives 1.28 and stays between detents.
    if (std::abs (value - nearest) < snapDistance)
        value = nearest;
    spring.snapTo (value);
    // The exact comparison holds because a snap assigns nearest itself. Between detents the old
    // one stays selected and lit.
    if (value == nearest && (int) nearest != detent)
    {
        detent = (int) nearest;
        if (onDetent)
            onDetent (detent);
    }
    repaint();
    if (onMove)
        onMove (spring.value);
}

void Lever::mouseUp (const juce::MouseEvent&)
{
    if (! grabbed)
        return;
    grabbed = false;
    // A grip dragged from detent 2 and let go at 1.4 still has detent 2 here; it settles on 1 and
    // reports that before onRelease.
    const int previous = detent;
    const int nearest = juce::jlimit (0, std::max (detentCount - 1, 0), (int) std::lround (spring.value));
    detent = nearest;
    spring.target = (float) nearest;
    startTimerHz (60);
    if (nearest != previous && onDetent)
        onDetent (nearest);
    if (onRelease)
        onRelease();
}

void Lever::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> slot { 67.0f, 28.0f, 18.0f, 173.0f };
    g.setColour (slotFill);
    g.fillRoundedRectangle (slot, 9.0f);
    g.setColour (violet.withAlpha (0.55f));
    g.drawRoundedRectangle (slot, 9.0f, 1.4f);

    g.setColour (tickFill);
    for (int i = 0; i < 4; ++i)
        g.fillRect (56.0f, firstY + detentStep * (float) i - 1.0f, 40.0f, 2.0f);

    const auto nameFont = face::faceFont (nameHeight);
    for (int i = 0; i < 4; ++i)
    {
        const float y = firstY + detentStep * (float) i;
        // The lamp follows the detent, not the spring, so a clicked name is lit before the grip
        // arrives.
        const bool lit = i == detent;
        juce::Path lamp;
        lamp.addRoundedRectangle (lampX - 6.0f, y - 3.0f, 12.0f, 6.0f, 2.0f);
        if (lit)
            detail::drawGlow (g, lamp, orange, 6);
        g.setColour (lit ? orange : darkLamp);
        g.fillPath (lamp);

        g.setColour (lit ? orange : lavender.withAlpha (0.75f));
        g.setFont (nameFont);
        g.drawText (cockpit::channelNames[(size_t) i],
                    juce::Rectangle<float> (namesX, y - 14.0f, (float) getWidth() - 142.0f, 28.0f),
                    juce::Justification::centredLeft, false);
    }

    const float position = spring.value;
    const float gripY = yForPosition (position);
    // The grip grows by 5% per detent, from 92 px at 0 to 105.8 px at 3.
    const float length = gripLength * (1.0f + gripGrowth * position);
    const auto& grip = art.images[(size_t) gripSlot];
    if (grip.isValid())
    {
        const float height = length * (float) grip.getHeight() / (float) grip.getWidth();
        // Without this the image would take on the 0.75 alpha left by an unlit name.
        g.setOpacity (1.0f);
        // Subtracting leverAxis times the length keeps the pivot on slotX however long the grip
        // is.
        g.drawImage (grip, { slotX - leverAxis * length, gripY - height / 2.0f, length, height },
                     juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        g.setColour (fallbackGrip);
        g.fillRoundedRectangle (slotX - 0.63f * length, gripY - 13.0f, length, 26.0f, 10.0f);
    }
}
} // namespace meridian::vesper
