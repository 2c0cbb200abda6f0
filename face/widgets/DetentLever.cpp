/*
 * Each non-zero wheel event moves the target by one detent at most, and the timer then walks the
 * spring there, reporting its position through onMove.
 */
#include "face/widgets/DetentLever.h"

#include <cmath>

namespace meridian::face
{
DetentLever::DetentLever()
{
    spring.stiffness = 260.0f;
    spring.damping = 22.0f;
}

void DetentLever::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (delta == 0.0f || std::isnan (delta))
        return;
    const int previous = detent;
    // Only the delta's sign counts: negative raises the index, positive lowers it. The inner max
    // keeps the range valid when detentCount is 0.
    detent = juce::jlimit (0, std::max (detentCount - 1, 0), detent + (delta < 0.0f ? 1 : -1));
    spring.target = (float) detent;
    startTimerHz (60);
    if (detent != previous && onDetent)
        onDetent (detent);
}

void DetentLever::timerCallback()
{
    if (! spring.step())
        stopTimer();
    repaint();
    if (onMove)
        onMove (spring.value);
}
} // namespace meridian::face
