#pragma once

#include "capture/devices/PackRecords.h"

#include <cstddef>

namespace meridian::device
{
// Provisional hook: the packed capture ("NAMZ") reader lives with the capture engine.
// Until it is installed here, packed captures are listed with empty metadata.

/** Reads the metadata map of a packed capture without decoding its weights; empty on
    any failure; must not throw. */
using NamzMetadataReader = TextMap (*) (const void* data, std::size_t size);

/** Installs the packed-capture metadata reader (nullptr removes it). Any thread. */
void installNamzMetadataReader (NamzMetadataReader reader) noexcept;

/** The installed reader's result, or an empty map when none is installed. */
[[nodiscard]] TextMap readNamzMetadata (const void* data, std::size_t size);
} // namespace meridian::device
