/*
 * Draws the page that explains why the cockpit cannot be shown, and works out the reason from the
 * disk. findFactoryGap() walks from the data folder down to the picture and stops at the first
 * obstacle; dataFolderMessage() turns that result into text, and paint() splits the text into
 * headline and body. Nothing is cached, so each repaint looks at the disk again.
 */
#include "vesper/FactoryMissingEditor.h"

#include "processor/AmpProcessor.h"
#include "resources/ProductTable.h"
#include "resources/UserFolders.h"

#include <unistd.h>

namespace meridian::ui
{
namespace
{
// Falls back to the product's key when the product table has no row for it.
juce::String displayNameOf (const Product& product)
{
    if (const auto* row = findProductInfo (product.keyText()))
        return row->displayName();
    return product.keyText();
}

// A folder needs read and search permission both. Without search permission, the entries inside it
// cannot be examined.
bool canEnter (const juce::File& folder) { return ::access (folder.getFullPathName().toRawUTF8(), R_OK | X_OK) == 0; }
bool canRead (const juce::File& file) { return ::access (file.getFullPathName().toRawUTF8(), R_OK) == 0; }

juce::String notFoundMessage (const Product& product, const juce::String& name)
{
    juce::StringArray folders;
    for (const auto& folder : factoryFolderCandidates (product.keyText()))
        folders.add (folder.getFullPathName());
    return name + " cannot find its data folder.\n\n" + "The packs, the cabinets and the pictures " + name
           + " plays are installed with it, in a folder of its own, and it is not there. It belongs here:\n\n"
           + folders.joinIntoString ("\n") + "\n\n" + "Run the Tolland Rook " + name
           + " installer again. From a zip, copy its Factory folder to that place.";
}

juce::String incompleteMessage (const FactoryGap& gap, const juce::String& name)
{
    return name + " found its data folder, but not its pictures.\n\n" + "The data folder is here:\n\n"
           + gap.folder.getFullPathName() + "\n\n" + "In it, \"" + gap.entry.getRelativePathFrom (gap.folder) + "\" "
           + gap.problem + ". The packs and the cabinets play, but the face needs its pictures.\n\n"
           + "Run the Tolland Rook " + name + " installer again. From a zip, copy its Factory folder to that place. "
           + "From the source code, \"bash scripts/run.sh\" makes the whole folder again.";
}
} // namespace

FactoryMissingEditor::FactoryMissingEditor (AmpProcessor& owner)
    : juce::AudioProcessorEditor (owner), product (owner.getProduct())
{
    setSize (720, 420);
}

// Returns at the first obstacle, so the entry named is the one nearest the data folder. An empty
// problem goes with two results: an empty folder means that no data folder was found, a set one
// that the picture can be reached and read.
FactoryGap findFactoryGap (const Product& product)
{
    const auto key = product.keyText();
    FactoryGap gap;
    gap.folder = factoryFolder (key);
    if (! gap.folder.isDirectory())
        return { {}, {}, {} };

    const juce::File steps[] { gap.folder.getChildFile ("Faces"), gap.folder.getChildFile ("Faces").getChildFile (key) };
    auto parent = gap.folder;
    for (const auto& step : steps)
    {
        // The parent is tested before the step inside it, because an entry in a folder that cannot
        // be searched would look missing.
        if (! canEnter (parent))
            return { gap.folder, parent, "cannot be read" };
        // Tested before isDirectory(), which is false for a file too and would report it as
        // missing.
        if (step.existsAsFile())
            return { gap.folder, step, "is a file, not a folder" };
        if (! step.isDirectory())
            return { gap.folder, step, "is missing" };
        parent = step;
    }
    if (! canEnter (parent))
        return { gap.folder, parent, "cannot be read" };
    const auto picture = parent.getChildFile ("cockpit.webp");
    // existsAsFile() is false for a folder, so this case has to come first to get its own wording.
    if (picture.isDirectory())
        return { gap.folder, picture, "is a folder, not a file" };
    if (! picture.existsAsFile())
        return { gap.folder, picture, "is missing" };
    if (! canRead (picture))
        return { gap.folder, picture, "cannot be read" };
    return { gap.folder, {}, {} };
}

juce::String dataFolderMessage (const Product& product)
{
    const auto name = displayNameOf (product);
    const auto gap = findFactoryGap (product);
    if (gap.problem.isEmpty())
        return notFoundMessage (product, name);
    return incompleteMessage (gap, name);
}

void FactoryMissingEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff08080du));
    const auto area = getLocalBounds().reduced (48, 40);
    // The margins can use up a small window completely; at 720 × 420 they leave 624 × 340.
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    auto rest = area;
    // Both cuts are limited to the height left. At the normal size, 34 for the headline and 14 for
    // the gap leave 292 for the body.
    const auto headline = rest.removeFromTop (std::min (34, rest.getHeight()));
    rest.removeFromTop (std::min (14, rest.getHeight()));

    g.setColour (juce::Colour (0xffece9f6u));
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    // The text up to the first line break is the headline. The body below drops the blank line
    // that follows it.
    g.drawText (dataFolderMessage (product).upToFirstOccurrenceOf ("\n", false, false), headline,
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xffa6a2bdu));
    g.setFont (juce::Font (16.0f));
    // Wraps to at most 20 lines; the scale of 1 keeps the letters from being squeezed sideways.
    g.drawFittedText (dataFolderMessage (product).fromFirstOccurrenceOf ("\n", false, false).trimStart(), rest,
                      juce::Justification::topLeft, 20, 1.0f);
}
} // namespace meridian::ui
