/*
 * Wraps one turned child in an unturned frame fitted to its turned bounds.
 */
#include "face/panel/TiltFrame.h"

namespace meridian::face
{
TiltFrame::TiltFrame() { setInterceptsMouseClicks (false, true); }

void TiltFrame::hold (juce::Component& child, const juce::AffineTransform& transform)
{
    // Two units of slack for the edge's antialiasing.
    const auto area = child.getBounds().toFloat().transformedBy (transform).getSmallestIntegerContainer().expanded (2);
    setBounds (area);
    addAndMakeVisible (child);
    // Taking off the frame's origin turns parent coordinates into the frame's own.
    child.setTransform (transform.translated ((float) -area.getX(), (float) -area.getY()));
}
} // namespace meridian::face
