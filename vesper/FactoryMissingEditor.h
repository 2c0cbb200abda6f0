#pragma once

#include "processor/edition/Product.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace meridian
{
class AmpProcessor;
}

namespace meridian::ui
{
/** The page shown instead of the cockpit when the factory data (and so its art) is not
    installed: where the folder belongs and how to put it there. No controls; 720 × 420. */
class FactoryMissingEditor : public juce::AudioProcessorEditor
{
public:
    explicit FactoryMissingEditor (AmpProcessor& processor);

    void paint (juce::Graphics& g) override;

private:
    const Product& product;
};

/** The page's text: a headline line, then where the data folder belongs (every candidate
    folder, one a line) and how to put it there. */
juce::String dataFolderMessage (const Product& product);
} // namespace meridian::ui
