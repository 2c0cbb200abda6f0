#pragma once

#include "face/console/ChannelFace.h"
#include "face/console/ConsoleHoverSpot.h"
#include "face/console/SectionContext.h"
#include "face/panel/FaceLayout.h"
#include "face/widgets/ArtKnob.h"
#include "face/widgets/PushButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace meridian::channels
{
class Channels;
}

namespace meridian::face
{
class Picture;

/** The channel face: the six tone knobs with their hover spots, the high-pass and low-pass keys
    and the six device switches, bound to the active channel's device, and the face layout the
    picture draws. Message thread. */
class ChannelSection
{
public:
    ChannelSection (const SectionContext& context, Picture& picture);
    ~ChannelSection();

    /** The knobs, hover spots and keys on the board, hidden; the two filter keys shown in a face
        that has them. */
    void addControls (juce::Component& board);
    /** The filter keys on their parameters, the switches' toggles and the watches of both
        selectors; the tone knobs bind with the first channel face refresh. */
    void bind();

    /** Binds the six tone knobs to the active channel; rebinds only a changed id. */
    void refreshKnobs();
    /** Switch assignment, lighting, placing and the picture's layout for the active channel;
        repaints nothing when nothing changed. */
    void refreshFace();
    void switchToggled (int slot, bool on);
    void showKnobCaption (int index, bool entering);
    void showKeyCaption (int index, bool entering);

    std::array<std::unique_ptr<ArtKnob>, 6> toneKnobs;
    std::array<std::unique_ptr<ConsoleHoverSpot>, 6> hoverSpots;
    std::array<std::unique_ptr<PushButton>, 8> keys; // 0 high-pass, 1 low-pass, 2 … 7 device switches
    std::array<std::unique_ptr<juce::ParameterAttachment>, 6> knobAttachments;
    std::array<juce::String, 6> knobIds;
    std::vector<FaceSwitch> switchAssignment;
    std::array<juce::String, 8> switchLabels;
    FaceLayout faceLayout;
    /** Called at the end of every face refresh with the layout. */
    std::function<void (const FaceLayout&)> onRefreshed;

private:
    const SectionContext context;
    Picture& picture;
};

/** The channel face's fields of the console's places, and the face's view of a channel's device. */
ChannelFacePlaces facePlacesOf (const ConsolePlaces& places);
FaceDevice faceDeviceOf (channels::Channels& channels, int channel);
} // namespace meridian::face
