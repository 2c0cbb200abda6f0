#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace meridian::face
{
/** An unturned frame around one turned child, as tight as the child's turned bounds. JUCE clips
    a rotated child to an edge table as wide as the clip it started from, so a translucent child
    painted straight into a large parent blends a layer that size on every paint; inside the frame
    the layer is the frame. The child keeps its bounds and draws where it did. Takes no clicks of
    its own. */
class TiltFrame : public juce::Component
{
public:
    TiltFrame();

    /** Moves the frame over child's bounds under transform (both in this frame's parent) and
        takes the child in, turned the same way. */
    void hold (juce::Component& child, const juce::AffineTransform& transform);
};
} // namespace meridian::face
