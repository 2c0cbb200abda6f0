#pragma once

#include "face/panel/Picture.h"

#include <juce_graphics/juce_graphics.h>

namespace meridian::face
{
/** A plain face picture: one art image stretched over the stage above a dark ground, or only
    the ground, a quiet cockpit grey, when the image is missing. */
class ArtPicture : public Picture
{
public:
    explicit ArtPicture (const juce::Image& art);

    static constexpr juce::uint32 ground = 0xff15121cu;

    void paintPicture (juce::Graphics& g) override;

private:
    juce::Image art;
};
} // namespace meridian::face
