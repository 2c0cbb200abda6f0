/*
 * Builds one message from the four lists of names an import refused, one block for each list that
 * holds any, in a fixed order with a blank line between blocks.
 */
#include "face/cabinets/CabinetRefusals.h"

namespace meridian::face
{
bool CabinetRefusals::isEmpty() const noexcept
{
    return tooLarge.isEmpty() && unreadable.isEmpty() && notCopied.isEmpty() && cutShort.isEmpty();
}

juce::String CabinetRefusals::message() const
{
    juce::StringArray blocks;
    auto add = [&blocks] (const juce::StringArray& names, const juce::String& why)
    {
        // A kind without names adds no block, so with every list empty the message is an empty
        // string.
        if (! names.isEmpty())
            blocks.add (names.joinIntoString ("\n") + "\n\n" + why);
    };
    add (tooLarge, "A cabinet is kept inside the session it plays in, and an IR over 8 MB does not fit.");
    add (unreadable, "These are not WAV or AIFF audio that a cabinet can play.");
    add (notCopied, "These files would not copy into the IR folder.");
    add (cutShort, "One import takes at most 1000 files and 256 MB from archives; the rest was left out.");
    return blocks.joinIntoString ("\n\n");
}
} // namespace meridian::face
