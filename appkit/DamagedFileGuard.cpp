/*
 * Checks a settings file before the framework parses it and moves a damaged one aside by renaming
 * it. The bytes are read up to a size limit, judged as raw text, and only then parsed to see
 * whether they form a properties document with usable values. The finding and the new location
 * travel together in one result, which the logging turns into a message. A separate pass cleans
 * settings already in memory by dropping values that start like XML but cannot be read.
 */
#include "appkit/DamagedFileGuard.h"

#include "resources/NestingDepth.h"
#include "resources/ProblemLog.h"
#include "resources/ReadableXml.h"

#include <cstdio>
#include <string_view>

namespace quillmark::appkit
{
namespace
{
    using Finding = SetAsideResult::Finding;

    // The checks run on the raw bytes before any parse, because the framework's parser recurses
    // into nested elements and deep nesting could exhaust the stack. The first failed check gives
    // the finding.
    Finding judgeSettingsText (std::string_view text)
    {
        // Only XML text is ever written here. Anything else would go to the framework's binary
        // reader, which builds strings from whatever bytes it finds.
        const auto start = meridian::withoutLeadingXmlSpace (text);
        // Empty or blank text passes here, so that it can later be reported as empty instead of as
        // not XML.
        if (! (start.empty() || start.front() == '<') || text.find ('\0') != std::string_view::npos)
            return Finding::notXml;
        if (! meridian::holdsOnlyReadableXmlConstructs (text.data(), text.size()))
            return Finding::malformedXml;
        const auto shape = meridian::NestingDepth::ofXml (text);
        // Tested before the depth limit, so that text whose nesting cannot be followed is reported
        // as malformed and not as too deep.
        if (shape.depth == meridian::NestingDepth::unfollowable)
            return Finding::malformedXml;
        if (! meridian::NestingDepth::isWithin (shape))
            return Finding::tooDeep;
        if (shape.holdsNestedElementAfterText)
            return Finding::malformedXml;
        // The limit is inclusive: exactly `maxSettingsValues` items still pass.
        return shape.items > maxSettingsValues ? Finding::tooManyValues : Finding::readable;
    }

    /** What the framework's properties reader makes of text that is safe to parse: it takes
        the document only when its root is "PROPERTIES", and from it each "VALUE" with a name. */
    Finding judgeAsProperties (const juce::String& text)
    {
        if (text.trim().isEmpty())
            return Finding::empty;
        const auto document = juce::parseXMLIfTagMatches (text, "PROPERTIES");
        if (document == nullptr)
        {
            // The first parse gives null for a wrong root and for broken XML alike, so only the
            // outer element is read to tell them apart. A complete document with another root is
            // not a settings file; a "PROPERTIES" document cut short is malformed.
            const auto outer = juce::XmlDocument (text).getDocumentElement (true);
            return outer != nullptr && ! outer->hasTagName ("PROPERTIES") ? Finding::notProperties : Finding::malformedXml;
        }
        if (document->getNumChildElements() == 0)
            return Finding::readable; // what the framework writes when it holds no value
        // One named value is enough. Child elements without any named "VALUE" mean the framework
        // would load nothing, which counts as damage.
        for (const auto* value : document->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name").isNotEmpty())
                return Finding::readable;
        return Finding::noValues;
    }
} // namespace

juce::String SetAsideResult::why() const
{
    switch (finding)
    {
        case Finding::readable: return "readable";
        case Finding::missing: return "missing";
        case Finding::unreadable: return "it cannot be read";
        case Finding::notRegular: return "not a regular file";
        case Finding::tooLarge: return "too large for a settings file";
        case Finding::notXml: return "not XML text";
        case Finding::malformedXml: return "cut short or malformed XML";
        case Finding::tooDeep: return "elements nested too deep";
        case Finding::tooManyValues: return "too many values";
        case Finding::empty: return "empty";
        case Finding::notProperties: return "not a settings document";
        case Finding::noValues: return "no settings in it";
    }
    return {};
}

// Renames within the same folder, so the contents need not be read or copied. An empty `File`
// means nothing was moved: no file was given, a folder has the target name, or the rename failed.
juce::File keepAside (const juce::File& file)
{
    const auto kept = file.getSiblingFile (file.getFileName() + ".damaged");
    if (file == juce::File() || kept.isDirectory())
        return {};
    return std::rename (file.getFullPathName().toRawUTF8(), kept.getFullPathName().toRawUTF8()) == 0 ? kept : juce::File();
}

void logSetAside (const juce::String& productKey, const juce::File& file, const SetAsideResult& result)
{
    if (result.wasSetAside())
        meridian::ProblemLog::keptAside (productKey, file, result.keptAs, result.why());
    else if (result.isDamaged() && file.isDirectory())
        meridian::ProblemLog::fileRefused (productKey, file, "a folder, left where it is");
    else if (result.isDamaged())
        meridian::ProblemLog::fileRefused (productKey, file, result.why() + "; it could not be kept aside, so it is not saved over");
}

SetAsideResult setAsideIfUnreadable (const juce::File& file, std::int64_t maxBytes)
{
    using Outcome = meridian::BoundedFile::Outcome;
    const auto read = meridian::BoundedFile::read (file, maxBytes);
    Finding finding = Finding::readable;
    switch (read.outcome)
    {
        // A missing file is not damage, so it returns before any rename.
        case Outcome::missing: return { Finding::missing, {} };
        case Outcome::failed: finding = Finding::unreadable; break; // renamed: its bytes cannot be copied
        case Outcome::notRegular:
            if (file.isDirectory())
                return { Finding::notRegular, {} }; // a folder is the user's: left where it is
            finding = Finding::notRegular;
            break;
        case Outcome::tooLarge: finding = Finding::tooLarge; break;
        case Outcome::read:
            finding = judgeSettingsText (std::string_view (static_cast<const char*> (read.bytes.getData()), read.bytes.getSize()));
            // Safe to parse now; the framework would read nothing from a document it gives up on.
            if (finding == Finding::readable)
                finding = judgeAsProperties (meridian::BoundedFile::textOf (read));
            break;
    }
    if (finding == Finding::readable)
        return { finding, {} };
    // The finding is returned even if the rename fails; the empty `File` then tells the caller
    // that the damaged file is still in place.
    return { finding, keepAside (file) };
}

int removeUnreadableXmlValues (juce::PropertySet& settings)
{
    // Keys are collected first and removed after the scan, because removing inside the loop would
    // shift the indexes and skip entries.
    juce::StringArray unreadable;
    {
        const juce::ScopedLock lock (settings.getLock());
        const auto& values = settings.getAllProperties();
        for (int i = 0; i < values.size(); ++i)
        {
            const auto text = values.getAllValues()[i].trimStart();
            // Only values that start with "<" after leading spaces are judged as XML; a plain
            // value such as "120" is kept unchecked.
            if (! text.startsWithChar ('<'))
                continue;
            const auto utf8 = text.toUTF8();
            // `sizeInBytes` counts the terminating zero, which is not part of the text, so one is
            // taken off.
            if (! meridian::isReadableXml (utf8.getAddress(), utf8.sizeInBytes() - 1))
                unreadable.add (values.getAllKeys()[i]);
        }
    }
    for (const auto& key : unreadable)
        settings.removeValue (key);
    return unreadable.size();
}
} // namespace quillmark::appkit
