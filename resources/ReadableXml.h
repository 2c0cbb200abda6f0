#pragma once

#include <cstddef>
#include <string_view>

namespace meridian
{
/** True when `text` may be handed to the framework's XML reader: valid UTF-8, no processing
    instruction after a leading declaration (the reader loops for ever on one that is followed
    by text), no "<!" other than comments and CDATA (a document type's entities can expand
    without bound or pull in other files), no cut-off character reference and no element
    nested deeper than `NestingDepth::maxDepth` (the reader recurses per level). Our own
    documents never need any of these. Any thread. */
bool isReadableXml (const char* text, std::size_t size);

/** `isReadableXml` without the depth walk, for a caller that walks the depth itself. */
bool holdsOnlyReadableXmlConstructs (const char* text, std::size_t size);

/** `text` after a leading byte-order mark and white space: where the reader starts. */
std::string_view withoutLeadingXmlSpace (std::string_view text);
} // namespace meridian
