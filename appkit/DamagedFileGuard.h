#pragma once

#include "resources/BoundedFile.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace quillmark::appkit
{
/** True when `text` may be handed to the framework's XML reader: valid UTF-8, no processing
    instruction after a leading declaration (the reader loops for ever on one that is followed
    by text), no "<!" other than comments and CDATA (a document type's entities can expand
    without bound or pull in other files) and no element nested deeper than
    `NestingDepth::maxDepth` (the reader recurses per level). Our own documents never need any
    of these. */
bool isReadableXml (const char* text, std::size_t size);

/** The most values a settings file may hold: the framework's properties reader looks each one
    up among those before it, so its time grows with the square of their number. Ours hold a
    few dozen. */
inline constexpr std::size_t maxSettingsValues = 10000;

/** What `setAsideIfUnreadable` found, and where it kept the file. */
struct SetAsideResult
{
    enum class Finding
    {
        readable,      // left in place for the framework to read
        missing,
        unreadable,    // exists but cannot be opened or read: left in place
        notRegular,    // a device, pipe or socket (or a link to one); a folder is left in place
        tooLarge,      // over the cap the caller gave
        notXml,        // other bytes, among them the framework's binary form
        malformedXml,  // XML text `isReadableXml` refuses for another reason than its depth, or
                       // that the properties reader cannot take (an element with elements after text)
        tooDeep,       // elements nested deeper than `NestingDepth::maxDepth`
        tooManyValues  // more elements than `maxSettingsValues`
    };

    Finding finding = Finding::missing;
    /** "<name>.damaged" when the file was moved there; a default `juce::File` when it was left
        in place, or when the move failed (the file then stays where it was). */
    juce::File keptAs;

    [[nodiscard]] bool wasSetAside() const { return keptAs != juce::File(); }
};

/** Moves a settings file aside (to "<name>.damaged", replacing an earlier one) when it is not
    a regular file of at most `maxBytes` holding XML text readable as above with at most
    `maxSettingsValues` elements and no element holding elements after text (a zero byte or a
    first character other than '<' counts as not XML), so that a damaged file is kept but never handed to the framework's XML or binary
    readers. A pipe or device is judged without being opened and moved as it is (the link
    itself when it is a link); a regular file keeps its bytes. */
SetAsideResult setAsideIfUnreadable (const juce::File& file, std::int64_t maxBytes = meridian::BoundedFile::settingsBytes);

/** Removes the values of `settings` that hold XML text (they begin with '<') which is not
    readable as above, so that nobody hands them to the framework's XML reader later. Returns
    how many were removed. */
int removeUnreadableXmlValues (juce::PropertySet& settings);
} // namespace quillmark::appkit
