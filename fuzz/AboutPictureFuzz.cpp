// Arbitrary bytes as the product's picture of the about panel (an image or an SVG document, or
// nothing) and as a logo mask, the other reader of SVG documents. Whatever either makes must draw
// into a small square without failing.
#include "face/about/AboutTheProduct.h"
#include "face/widgets/LogoMask.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Kept to the end of the process: JUCE must not shut down during static destruction.
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    (void) juce;
    const auto config = meridian::face::aboutTheProduct ("VesperAmp", true, juce::MemoryBlock (data, size));
    if (config.productArt)
    {
        juce::Image image (juce::Image::ARGB, 48, 48, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        config.productArt (g, 24.0f, 24.0f, 40.0f);
    }
    meridian::face::LogoMask logo (meridian::face::LogoMask::parse (data, size));
    logo.update (1.0f, { 0.0f, 0.0f, 48.0f, 48.0f });
    return 0;
}
