#include "face/art/ArtFiles.h"
#include "processor/AmpProcessor.h"
#include "vesper/FactoryMissingEditor.h"
#include "vesper/VesperEditor.h"

namespace meridian
{
juce::AudioProcessorEditor* makeVesperEditor (AmpProcessor& processor)
{
    // Existence only: an undecodable picture still opens the cockpit, with its fallbacks.
    if (face::findArtFile (processor.getProduct().keyText(), "cockpit.webp", "VESPER_ART_DIR").existsAsFile())
        return new vesper::VesperEditor (processor);
    return new ui::FactoryMissingEditor (processor);
}
} // namespace meridian
