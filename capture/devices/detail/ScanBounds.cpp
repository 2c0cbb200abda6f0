/*
 * Resolves each path to its canonical form before comparing it with the root or recording it as
 * entered, so different links to one folder count as the same place.
 */
#include "capture/devices/detail/ScanBounds.h"

#include <filesystem>
#include <system_error>

namespace meridian::device::detail
{
namespace
{
std::string realPath (const juce::File& item)
{
    std::error_code error;
    const auto resolved = std::filesystem::canonical (item.getFullPathName().toStdString(), error);
    return error ? std::string() : resolved.string();
}
} // namespace

ScanBounds::ScanBounds (const juce::File& root) : rootPath (realPath (root))
{
    if (! rootPath.empty())
        entered.insert (rootPath);
}

bool ScanBounds::holds (const juce::File& item) const
{
    const auto path = realPath (item);
    if (path.empty() || rootPath.empty())
        return false;
    if (path == rootPath)
        return true;
    // The closing slash keeps siblings out: with root /a/rig, the path /a/rig2 starts with
    // "/a/rig" but not with "/a/rig/".
    const auto prefix = rootPath.back() == '/' ? rootPath : rootPath + '/';
    return path.compare (0, prefix.size(), prefix) == 0;
}

bool ScanBounds::enter (const juce::File& folder)
{
    const auto path = realPath (folder);
    return ! path.empty() && entered.insert (path).second;
}
} // namespace meridian::device::detail
