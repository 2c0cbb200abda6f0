#include "resources/UserFolders.h"

#include "resources/ProductTable.h"

namespace meridian
{
namespace
{
juce::String productFolderName (const juce::String& productKey)
{
    const auto* info = findProductInfo (productKey);
    return info != nullptr ? info->displayName() : productKey;
}

juce::File makerFolderIn (juce::File::SpecialLocationType location)
{
    return juce::File::getSpecialLocation (location).getChildFile ("Application Support").getChildFile ("Tolland Rook");
}
} // namespace

juce::File userFolder (const juce::String& productKey)
{
    return makerFolderIn (juce::File::userApplicationDataDirectory)
        .getChildFile ("Amps")
        .getChildFile (productFolderName (productKey));
}

juce::Array<juce::File> factoryFolderCandidates (const juce::String& productKey)
{
    return { makerFolderIn (juce::File::commonApplicationDataDirectory)
                 .getChildFile ("Amps")
                 .getChildFile (productFolderName (productKey))
                 .getChildFile ("Factory") };
}

juce::File factoryFolder (const juce::String& productKey)
{
    const auto candidates = factoryFolderCandidates (productKey);
    for (const auto& folder : candidates)
        if (folder.isDirectory())
            return folder;
    return candidates.isEmpty() ? juce::File() : candidates.getFirst();
}

juce::StringArray irSetEntries (const juce::File& factory, const juce::String& setName)
{
    const auto manifest = factory.getChildFile ("sets").getChildFile (juce::File::createLegalFileName (setName) + ".txt");
    juce::StringArray lines;
    if (manifest.existsAsFile())
        lines.addLines (manifest.loadFileAsString());
    juce::StringArray entries;
    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();
        if (trimmed.isNotEmpty() && ! trimmed.startsWithChar ('#'))
            entries.add (trimmed);
    }
    return entries;
}

juce::String factoryIrPath (const juce::String& category, const juce::String& fileName)
{
    return "IRs/" + category + "/" + fileName;
}
} // namespace meridian
