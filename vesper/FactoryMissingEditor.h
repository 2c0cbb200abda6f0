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

/** What keeps the cockpit's picture from a Factory folder that exists: the first entry on the
    way to "Faces/<product>/cockpit.webp" that is missing, cannot be entered or read, or is of
    the wrong kind. `folder` is empty when no candidate folder exists at all. */
struct FactoryGap
{
    juce::File folder;
    juce::File entry;
    juce::String problem; // "is missing", "cannot be read", "is a file, not a folder", …
};

FactoryGap findFactoryGap (const Product& product);

/** The page's text: a headline line, then the body. With no Factory folder anywhere: where the
    data folder belongs (every candidate folder, one a line) and how to put it there. With one
    found but incomplete: the folder, what in it is missing, and how to make it again. */
juce::String dataFolderMessage (const Product& product);
} // namespace meridian::ui
