/*
 * Registers a file-local function that forwards to readMeta as the device library's way of reading
 * packed-capture metadata.
 */
#include "capture/namz/NamzSupport.h"

#include "capture/devices/NamzMetadataHook.h"
#include "capture/namz/NamzReader.h"

namespace namz
{
namespace
{
meridian::device::TextMap readMetadata (const void* data, std::size_t size)
{
    return readMeta (data, size);
}
} // namespace

void installNamzSupport() noexcept
{
    meridian::device::installNamzMetadataReader (&readMetadata);
}
} // namespace namz
