// Arbitrary bytes as a font: the check must refuse or hand JUCE a font that draws.
#include "face/text/FaceTypeface.h"

#include <juce_events/juce_events.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    (void) juce;
    if (const auto typeface = meridian::face::typefaceFromBytes (data, size))
    {
        juce::Image image (juce::Image::ARGB, 64, 24, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setFont (juce::Font (typeface).withHeight (16.0f));
        g.drawSingleLineText ("Ag0", 2, 18);
    }
    return 0;
}
