/*
 * Turns free text into a file name in a fixed order: control characters out, ends trimmed, illegal
 * characters removed, then cut to 255 bytes. The result may still be empty or start with a dot, so
 * isUsableCabinetName has to follow.
 */
#include "face/cabinets/CabinetNames.h"

namespace meridian::face
{
namespace
{
    constexpr std::size_t longestNameBytes = 255; // NAME_MAX of the file systems we write to

    juce::String withoutControlCharacters (const juce::String& name)
    {
        juce::String kept;
        kept.preallocateBytes (name.getNumBytesAsUTF8());
        for (auto p = name.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c >= 0x20 && c != 0x7f && ! (c >= 0x80 && c < 0xa0))
                kept += juce::String::charToString (c);
        }
        return kept;
    }

    // Drops characters before the extension (or from the end when the extension alone is too
    // long) until the UTF-8 form fits.
    juce::String fittedToNameBytes (juce::String name)
    {
        if (name.getNumBytesAsUTF8() <= longestNameBytes)
            return name;
        const int dot = name.lastIndexOfChar ('.');
        auto stem = dot > 0 ? name.substring (0, dot) : name;
        const auto extension = dot > 0 ? name.substring (dot) : juce::String();
        // An extension of 127 bytes or more is dropped whole; the recursion ends because the stem
        // is shorter each time.
        if (extension.getNumBytesAsUTF8() >= longestNameBytes / 2)
            return fittedToNameBytes (stem);
        // 300 ASCII letters plus ".wav" end as 251 + 4 = 255 bytes. Whole characters go, so no
        // UTF-8 sequence is split.
        while (stem.isNotEmpty() && (stem + extension).getNumBytesAsUTF8() > longestNameBytes)
            stem = stem.dropLastCharacters (1);
        return (stem.trimEnd() + extension).trim();
    }
} // namespace

juce::String cleanCabinetName (const juce::String& name)
{
    const auto visible = withoutControlCharacters (name).trim();
    if (visible.isEmpty())
        return {};
    return fittedToNameBytes (juce::File::createLegalFileName (visible).trim());
}

bool isUsableCabinetName (const juce::String& cleaned)
{
    return cleaned.isNotEmpty() && ! cleaned.startsWithChar ('.');
}
} // namespace meridian::face
