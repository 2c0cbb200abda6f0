#include "vesper/FactoryMissingEditor.h"

#include "processor/AmpProcessor.h"
#include "resources/ProductTable.h"
#include "resources/UserFolders.h"

namespace meridian::ui
{
namespace
{
juce::String displayNameOf (const Product& product)
{
    if (const auto* row = findProductInfo (product.keyText()))
        return row->displayName();
    return product.keyText();
}
} // namespace

FactoryMissingEditor::FactoryMissingEditor (AmpProcessor& processor)
    : juce::AudioProcessorEditor (processor), product (processor.getProduct())
{
    setSize (720, 420);
}

juce::String dataFolderMessage (const Product& product)
{
    const auto name = displayNameOf (product);
    juce::StringArray folders;
    for (const auto& folder : factoryFolderCandidates (product.keyText()))
        folders.add (folder.getFullPathName());
    return name + " cannot find its data folder.\n\n" + "The packs, the cabinets and the pictures " + name
           + " plays are installed with it, in a folder of its own, and it is not there. It belongs here:\n\n"
           + folders.joinIntoString ("\n") + "\n\n" + "Run the Tolland Rook " + name
           + " installer again. From a zip, copy its Factory folder to that place.";
}

void FactoryMissingEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff08080du));
    const auto area = getLocalBounds().reduced (48, 40);
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    auto rest = area;
    const auto headline = rest.removeFromTop (std::min (34, rest.getHeight()));
    rest.removeFromTop (std::min (14, rest.getHeight()));

    g.setColour (juce::Colour (0xffece9f6u));
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.drawText (dataFolderMessage (product).upToFirstOccurrenceOf ("\n", false, false), headline,
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xffa6a2bdu));
    g.setFont (juce::Font (16.0f));
    g.drawFittedText (dataFolderMessage (product).fromFirstOccurrenceOf ("\n", false, false).trimStart(), rest,
                      juce::Justification::topLeft, 20, 1.0f);
}
} // namespace meridian::ui
