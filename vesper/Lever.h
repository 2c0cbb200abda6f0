#pragma once

#include "face/art/CockpitArt.h"
#include "face/widgets/DetentLever.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace meridian::vesper
{
/** The cockpit's channel lever: a throttle grip in a vertical slot with four lit, named detents.
    Dragging the handle (x below 118) moves the grip and snaps within 0.22 of a detent, reporting
    the detent at once; a release springs to the nearest detent and always reports onRelease; a
    click on a name (x 118 or more) springs to that detent. Without the grip art a grey bar is
    drawn. The range is 0 … 3, capped below detentCount. Message thread only. */
class Lever : public face::DetentLever
{
public:
    // Fixed geometry, in pixels of the lever component.
    static constexpr float slotX = 76.0f;
    static constexpr float firstY = 50.0f;
    static constexpr float detentStep = 43.0f;
    static constexpr float lampX = 126.0f;
    static constexpr float namesX = 136.0f;
    static constexpr float gripLength = 92.0f;
    static constexpr float gripGrowth = 0.05f;
    static constexpr float leverAxis = 0.6297469f; // the grip's pivot, as a fraction of the art's width

    static constexpr float handleEndX = 118.0f;  // presses left of this grab the handle
    static constexpr float keepGrabPx = 30.0f;   // a press this close to the grip keeps its offset
    static constexpr float snapDistance = 0.22f; // detent units

    explicit Lever (const face::CockpitArt& art = face::cockpitArt());
    ~Lever() override;

    /** Rests the lever at a detent without animation (the owner's first state), calling onMove. */
    void placeAt (int index);

    float yForPosition (float position) const override;
    float positionForY (float y) const override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    float lastPosition() const;
    void dragTo (float y);

    const face::CockpitArt& art;
};
} // namespace meridian::vesper
