/*
 * Turns preset names into files in the user's preset folder, and preset files into state trees and
 * back. A typed name is cleaned into a legal file name first, and listing, lookup and the name
 * check all work with that cleaned form. Reading runs in a fixed order: size limit, checks on the
 * raw bytes, XML parsing, then checks on the tree itself. Each failed step returns an empty tree
 * with a reason that can be shown to the player. Writing refuses unusable targets and empty text
 * before it touches the disk.
 */
#include "processor/channels/PresetFile.h"

#include "appkit/WholeFile.h"
#include "cabinets/UserIrStore.h"
#include "resources/BoundedFile.h"
#include "resources/FolderListing.h"
#include "resources/NestingDepth.h"
#include "resources/ReadableXml.h"
#include "resources/UserFolders.h"

#include <algorithm>
#include <cstring>

namespace meridian::channels
{
namespace
{
bool reservedDeviceName (const juce::String& stem)
{
    static const juce::StringArray reserved { "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5",
                                              "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5",
                                              "LPT6", "LPT7", "LPT8", "LPT9" };
    // Only the part before the first dot counts, ignoring case, so "con.v2" is reserved just like
    // "CON".
    const auto base = stem.upToFirstOccurrenceOf (".", false, false).trim();
    return reserved.contains (base, true);
}

// Characters a name may not keep: controls (C0, DEL, C1) and the marks and overrides that
// reorder text, which would make a name read differently from its file.
bool isDroppedFromNames (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e)
           || (c >= 0x2066 && c <= 0x2069) || c == 0xfeff;
}

/** Why the framework's XML reader must not see the text, or null. */
const char* refusalOfText (const char* text, std::size_t size)
{
    const auto depth = NestingDepth::ofXml ({ text, size }).depth;
    // An unfollowable depth is not reported as too deep; it falls through to the readability check
    // below.
    if (depth > NestingDepth::maxDepth && depth != NestingDepth::unfollowable)
        return "the file is not a preset (its elements nest too deep)";
    if (! isReadableXml (text, size))
        return "the file is not a preset (its text does not parse)";
    return nullptr;
}

// Walks the whole tree, since a response may sit at any level; the limit applies to the decoded
// bytes, not to their longer text form in the XML.
bool embeddedResponsesFit (const juce::ValueTree& tree)
{
    if (tree.hasType ("IR"))
        if (const auto* data = tree.getProperty ("data").getBinaryData(); data != nullptr && data->getSize() > UserIrStore::maxBytes)
            return false;
    for (const auto& child : tree)
        if (! embeddedResponsesFit (child))
            return false;
    return true;
}
} // namespace

PresetFile::PresetFile (const juce::String& productKey) : key (productKey) {}

juce::File PresetFile::folder() const
{
    // The folder is created on demand and the result is ignored, so a failure shows up later, when
    // a file in it is listed, read or written.
    const auto presets = userFolder (key).getChildFile ("Presets");
    (void) presets.createDirectory();
    return presets;
}

juce::String PresetFile::fileNameFor (const juce::String& name) const
{
    juce::String cleaned;
    for (const auto c : name)
        if (! isDroppedFromNames (c))
            cleaned << juce::String::charToString (c);
    // Trimming comes after the legalising step because removing a character can expose a dot:
    // "?.lead" becomes ".lead" and then "lead".
    auto stem = juce::File::createLegalFileName (cleaned.trim());
    // A leading dot hides the file; trailing dots and spaces vanish on some file systems.
    stem = stem.trimCharactersAtStart (". ").trimCharactersAtEnd (". ");
    if (stem.isEmpty())
        return {};
    // Prefixed last, once trimming has settled the stem: ".aux" is first cut to "aux" and then
    // becomes "_aux".
    if (reservedDeviceName (stem))
        stem = "_" + stem;
    return stem + extension();
}

juce::File PresetFile::fileFor (const juce::String& name) const
{
    const auto fileName = fileNameFor (name);
    // An empty name must not reach getChildFile, which would return the preset folder itself;
    // write() refuses the empty file returned here.
    return fileName.isEmpty() ? juce::File() : folder().getChildFile (fileName);
}

std::vector<PresetFile::Listed> PresetFile::list() const
{
    std::vector<Listed> presets;
    for (const auto& file : FolderListing::children (folder(), juce::File::findFiles, "*" + extension()))
        if (! file.getFileName().startsWithChar ('.'))
            presets.push_back ({ file.getFileNameWithoutExtension(), file });
    // Natural order puts "Lead 2" before "Lead 10". Names that differ only in case tie there, so
    // the exact comparison decides and the order stays the same between calls.
    std::stable_sort (presets.begin(), presets.end(), [] (const Listed& a, const Listed& b)
    {
        const int order = a.name.compareNatural (b.name, false);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return presets;
}

PresetFile::NameCheck PresetFile::checkName (const juce::String& typed, const juce::String& currentName) const
{
    const auto fileName = fileNameFor (typed);
    if (fileName.isEmpty())
        return { NameCheck::refused, {}, {}, "A preset name needs at least one letter or digit." };
    // The cleaned name is compared, not the typed one, because two different inputs can end up as
    // the same file.
    const auto name = fileName.dropLastCharacters (extension().length());
    // Saving under the exact current name needs no question. A change of case alone does: with
    // "Lead" current, typing "lead" reports that "Lead" would be replaced.
    for (const auto& listed : list())
        if (listed.name.equalsIgnoreCase (name) && ! (listed.name == name && name == currentName))
            return { NameCheck::replaces, name, listed.name, "A preset named \"" + listed.name + "\" exists. Replace it?" };
    return { NameCheck::usable, name, {}, {} };
}

PresetFile::Read PresetFile::parse (const juce::String& text, bool bass)
{
    const auto* utf8 = text.toRawUTF8();
    if (const auto refusal = refusalOfText (utf8, std::strlen (utf8)); refusal != nullptr)
        return { {}, refusal };
    return parseChecked (text, bass);
}

// Expects text that has already passed refusalOfText; both parse() overloads see to that.
PresetFile::Read PresetFile::parseChecked (const juce::String& text, bool bass)
{
    const auto xml = juce::parseXML (text);
    if (xml == nullptr)
        return { {}, "the file is not a preset (its text does not parse)" };
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.hasType ("state"))
        return { {}, "the file is not a preset of this product" };
    // A missing format counts as the current one, so only a higher number is refused.
    if (static_cast<int> (tree.getProperty ("format", formatVersion)) > formatVersion)
        return { {}, "the preset was saved by a later version" };
    // Any chain value other than "bass", including a missing one, counts as a guitar chain.
    const bool bassChain = tree.getProperty ("chain").toString() == "bass";
    if (bassChain != bass)
        return { {}, bass ? "the preset is for a guitar chain" : "the preset is for a bass chain" };
    if (! embeddedResponsesFit (tree))
        return { {}, "the preset embeds an impulse response that is too large" };
    // The format describes the file, not the state, so callers get a tree without it.
    tree.removeProperty ("format", nullptr);
    return { tree, {} };
}

PresetFile::Read PresetFile::parse (const void* data, std::size_t size, bool bass)
{
    const auto* text = static_cast<const char*> (data);
    if (size > static_cast<std::size_t> (maxFileBytes))
        return { {}, "the preset file is too large" };
    // Checked before it becomes text: the framework's text walks past the end of broken UTF-8.
    if (const auto refusal = refusalOfText (text, size); refusal != nullptr)
        return { {}, refusal };
    return parseChecked (juce::String::fromUTF8 (text, static_cast<int> (size)), bass);
}

PresetFile::Read PresetFile::read (const juce::File& file, bool bass)
{
    using Outcome = BoundedFile::Outcome;
    // The limit goes to the reader too, so an oversized file is refused by its outcome before
    // parse() sees any bytes.
    const auto read = BoundedFile::read (file, maxFileBytes);
    switch (read.outcome)
    {
        case Outcome::read: break;
        case Outcome::missing: return { {}, "the preset file is missing" };
        case Outcome::tooLarge: return { {}, "the preset file is too large" };
        case Outcome::notRegular:
        case Outcome::failed: return { {}, "the preset file cannot be read" };
    }
    return parse (read.bytes.getData(), read.bytes.getSize(), bass);
}

juce::String PresetFile::textOf (const juce::ValueTree& tree)
{
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return {};
    // Collapsing to "\n" first keeps an existing "\r\n" from turning into "\r\r\n".
    return xml->toString().replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool PresetFile::write (const juce::File& file, const juce::String& text)
{
    // Replacing would remove an empty folder of that name.
    if (file == juce::File() || text.isEmpty() || file.isDirectory())
        return false;
    return quillmark::appkit::WholeFile::writeText (file, text, "\r\n");
}
} // namespace meridian::channels
