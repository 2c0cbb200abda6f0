#pragma once

#include <cstddef>
#include <span>

namespace meridian::shaders
{
/** One embedded shader text: its path (folder "/" file name), resource name, the stored file
    name (the path after its last "/") and its bytes. Read through `file`, not directly. */
struct ShaderEntry
{
    const char* path;
    const char* resourceName;
    const char* fileName;
    const char* bytes;
    std::size_t size;
};

/** The embedded shader table. */
std::span<const ShaderEntry> shaderData() noexcept;
} // namespace meridian::shaders
