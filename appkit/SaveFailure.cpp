/*
 * Finds a likely reason for a failed save by testing the target's folder, first for write
 * permission and then for free space, and logs it.
 */
#include "appkit/SaveFailure.h"

#include "resources/ProblemLog.h"

#include <cerrno>
#include <cstring>

#include <sys/statvfs.h>
#include <unistd.h>

namespace quillmark::appkit
{
juce::String SaveFailure::why (const juce::File& target)
{
    const auto folder = target.getParentDirectory().getFullPathName();
    // A folder that does not exist is not called read-only; it goes on to the general answer.
    if (::access (folder.toRawUTF8(), W_OK) != 0 && errno != ENOENT)
        return "the folder is read-only (" + juce::String (std::strerror (errno)) + ")";
    struct statvfs space {};
    if (::statvfs (folder.toRawUTF8(), &space) == 0 && space.f_bavail == 0)
        return "the disk is full";
    return "the disk is full or the folder is read-only";
}

void SaveFailure::report (const juce::String& productKey, const juce::File& target)
{
    if (productKey.isNotEmpty())
        meridian::ProblemLog::saveFailed (productKey, target, why (target));
}
} // namespace quillmark::appkit
