#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace quillmark::appkit
{
/** True when `text` may be handed to the framework's XML reader: valid UTF-8, no processing
    instruction after a leading declaration (the reader loops for ever on one that is followed
    by text) and no "<!" other than comments and CDATA (a document type's entities can expand
    without bound or pull in other files). Our own documents never need any of these. */
bool isReadableXml (const char* text, std::size_t size);

/** Moves a settings file aside (to "<name>.damaged") when it is not XML text readable as
    above (a zero byte or a first character other than '<' counts as not XML), so that a
    damaged file is kept but never handed to the framework's XML or binary readers. Returns
    true when the file was moved. */
bool setAsideIfUnreadable (const juce::File& file);

/** Removes the values of `settings` that hold XML text (they begin with '<') which is not
    readable as above, so that nobody hands them to the framework's XML reader later. Returns
    how many were removed. */
int removeUnreadableXmlValues (juce::PropertySet& settings);
} // namespace quillmark::appkit
