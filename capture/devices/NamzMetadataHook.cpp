/*
 * Keeps one reader function for the whole process in an atomic pointer, so installing it may
 * overlap with reads on other threads.
 */
#include "capture/devices/NamzMetadataHook.h"

#include <atomic>

namespace meridian::device
{
namespace
{
std::atomic<NamzMetadataReader> installedReader { nullptr };
}

void installNamzMetadataReader (NamzMetadataReader reader) noexcept
{
    installedReader.store (reader);
}

TextMap readNamzMetadata (const void* data, std::size_t size)
{
    // Loaded once, so the null test and the call use the same pointer.
    const auto reader = installedReader.load();
    if (reader == nullptr || data == nullptr || size == 0)
        return {};
    return reader (data, size);
}
} // namespace meridian::device
