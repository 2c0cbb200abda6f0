/*
 * Keeps response file paths found in a state tree inside one folder. dropUnsafeIrPaths() walks the
 * tree and asks userIrFileAt() about each path that is not a cabinet description.
 */
#include "processor/channels/UserIrPath.h"

#include "cabinets/document/CabinetText.h"
#include "resources/ChannelTreeKeys.h"

namespace meridian::channels
{
std::optional<juce::File> userIrFileAt (const juce::File& folder, const juce::String& relativePath)
{
    if (relativePath.isEmpty() || relativePath.containsChar (0) || juce::File::isAbsolutePath (relativePath)
        || relativePath.startsWithChar ('/') || relativePath.startsWithChar ('\\') || relativePath.containsChar (':'))
        return std::nullopt;
    // Only a whole ".." part is refused: "a..b.wav" passes, "x/../y.wav" does not, even though it
    // would end inside.
    const auto parts = juce::StringArray::fromTokens (relativePath.replaceCharacter ('\\', '/'), "/", {});
    for (const auto& part : parts)
        if (part == "..")
            return std::nullopt;
    const auto file = folder.getChildFile (relativePath.replaceCharacter ('\\', '/'));
    const auto root = folder.getLinkedTarget().getFullPathName();
    const auto real = file.getLinkedTarget().getFullPathName();
    // The separator after the root keeps "/irs2" from passing as "/irs". A file that does not
    // exist has no link target to check.
    if (! file.isAChildOf (folder) || ! (real.startsWith (root + juce::File::getSeparatorString()) || ! file.exists()))
        return std::nullopt;
    return file;
}

int dropUnsafeIrPaths (juce::ValueTree& tree, const juce::File& folder)
{
    int dropped = 0;
    if (tree.hasType ("state") && tree.hasProperty (keys::cabIrFrom))
    {
        const auto from = tree.getProperty (keys::cabIrFrom).toString();
        const bool description = from.isNotEmpty() && cabir::fromText (from.toStdString()).has_value();
        // An empty value is neither a description nor a path, so it is removed and counted too.
        if (! description && ! userIrFileAt (folder, from))
        {
            tree.removeProperty (keys::cabIrFrom, nullptr);
            ++dropped;
        }
    }
    for (auto child : tree)
        dropped += dropUnsafeIrPaths (child, folder);
    return dropped;
}
} // namespace meridian::channels
