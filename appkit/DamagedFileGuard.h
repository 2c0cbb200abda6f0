#pragma once

#include "resources/BoundedFile.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace quillmark::appkit
{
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
        unreadable,    // exists but cannot be opened or read (no permission, an I/O error)
        notRegular,    // a device, pipe or socket (or a link to one); a folder is left in place
        tooLarge,      // over the cap the caller gave
        notXml,        // other bytes, among them the framework's binary form
        malformedXml,  // XML text `meridian::isReadableXml` refuses for another reason than its
                       // depth, that the properties reader cannot take (an element with elements
                       // after text), or that the framework's parser gives up on (cut short, a
                       // tag left open)
        tooDeep,       // elements nested deeper than `meridian::NestingDepth::maxDepth`
        tooManyValues, // more elements than `maxSettingsValues`
        empty,         // nothing but white space
        notProperties, // a document whose root is not the properties element
        noValues       // a properties element holding elements, none of them a value the reader takes
    };

    Finding finding = Finding::missing;
    /** "<name>.damaged" when the file was moved there; a default `juce::File` when it was left
        in place, or when the move failed (the file then stays where it was). */
    juce::File keptAs;

    [[nodiscard]] bool wasSetAside() const { return keptAs != juce::File(); }
    /** Something other than a readable file or nothing lies in the file's place. */
    [[nodiscard]] bool isDamaged() const { return finding != Finding::readable && finding != Finding::missing; }
    /** A damaged file still in its place is the user's only copy: its reader must not save. */
    [[nodiscard]] bool mustNotBeSavedOver() const { return isDamaged() && ! wasSetAside(); }
    /** A few words on the finding, for the problem log: "cut short or malformed XML". */
    [[nodiscard]] juce::String why() const;
};

/** Moves a settings file aside (to "<name>.damaged", replacing an earlier one) when the
    framework's properties reader would get nothing from it or should not see it, so the first
    save cannot replace it: a file that cannot be read, is not a regular file of at most
    `maxBytes`, or does not hold XML text that `meridian::isReadableXml` admits, with at most
    `maxSettingsValues` elements and no element holding elements after text (a zero byte or a
    first character other than '<' counts as not XML). Text that passes is parsed here as the framework parses it, and
    an empty file, a document cut short or malformed, another root or one without values is
    damaged too (an empty properties element, as the framework writes one, is not). The move is
    a rename: a pipe or device is judged without being opened and moved as it is (the link
    itself when it is a link), a regular file keeps its bytes, and one that cannot be read is
    moved all the same. A missing file or a folder is left alone. */
SetAsideResult setAsideIfUnreadable (const juce::File& file, std::int64_t maxBytes = meridian::BoundedFile::settingsBytes);

/** Renames `file` to "<name>.damaged" in its folder (replacing an earlier file of that name,
    never a folder), never copying it: copying would open a pipe or a device. Returns the new
    place, or a default `juce::File` when the rename failed. */
juce::File keepAside (const juce::File& file);

/** Writes what `setAsideIfUnreadable` did with `file` to the problem log of `productKey`: a
    "kept aside" line for a file it moved, a "refused" line for a damaged one (or a folder) it
    left in place; nothing for a readable or missing file. */
void logSetAside (const juce::String& productKey, const juce::File& file, const SetAsideResult& result);

/** Removes the values of `settings` that hold XML text (they begin with '<') which
    `meridian::isReadableXml` refuses, so that nobody hands them to the framework's XML reader
    later. Returns how many were removed. */
int removeUnreadableXmlValues (juce::PropertySet& settings);
} // namespace quillmark::appkit
