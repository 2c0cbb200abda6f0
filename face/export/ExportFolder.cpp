/*
 * Turns a path's text into either an existing folder or a refusal, never both.
 */
#include "face/export/ExportFolder.h"

namespace meridian::face
{
ExportFolder ExportFolder::open (const juce::String& path)
{
    ExportFolder result;
    const auto text = path.trim();
    if (text.isEmpty())
    {
        result.refusal = "no folder named";
        return result;
    }
    const auto folder = juce::File::isAbsolutePath (text) ? juce::File (text)
                                                          : juce::File::getCurrentWorkingDirectory().getChildFile (text);
    // Files are ruled out first, so that they get their own reason; `createDirectory` then runs
    // only when nothing usable is there.
    if (folder.existsAsFile())
        result.refusal = folder.getFullPathName() + " is a file, not a folder";
    else if (! folder.isDirectory() && ! folder.createDirectory())
        result.refusal = folder.getFullPathName() + " cannot be made";
    else
        result.folder = folder;
    return result;
}
} // namespace meridian::face
