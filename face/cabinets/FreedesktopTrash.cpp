/*
 * Moves a file or folder into the user's trash in two linked steps: a record of its old path and
 * the time is written under "info", then the item itself goes under "files" by the same name. The
 * record comes first because creating it is what reserves the name, and it is deleted again when
 * the move does not follow. A name already in use leads to the next numbered one.
 */
#include "face/cabinets/FreedesktopTrash.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace meridian::face
{
namespace
{
    bool makePrivateFolder (const juce::File& folder)
    {
        // A folder that already exists is taken as it is; its permissions are not changed.
        if (folder.isDirectory())
            return true;
        if (! folder.getParentDirectory().createDirectory())
            return false;
        // Mode 0700 applies to this last folder only, not to parents created above. The second
        // test accepts a folder that another process made in the meantime, which makes mkdir()
        // fail.
        return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || folder.isDirectory();
    }

    juce::String localTimestamp()
    {
        return juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S");
    }

    // Claims the record's name by creating it exclusively, so two removals never share one.
    bool writeRecordExclusively (const juce::File& record, const juce::String& text)
    {
        const int fd = ::open (record.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return false;
        const auto* bytes = text.toRawUTF8();
        const auto size = text.getNumBytesAsUTF8();
        // A short write counts as a failure. The file is closed in either case, and that result is
        // tested too, because an error in writing may only show up at close.
        const bool whole = ::write (fd, bytes, size) == static_cast<ssize_t> (size);
        const bool closed = ::close (fd) == 0;
        if (! whole || ! closed)
        {
            (void) record.deleteFile();
            return false;
        }
        return true;
    }
} // namespace

juce::File FreedesktopTrash::homeTrash()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // An unset or relative value is ignored, so the trash never depends on the current working
    // folder.
    if (juce::File::isAbsolutePath (dataHome))
        return juce::File (dataHome).getChildFile ("Trash");
    return juce::File ("~/.local/share/Trash");
}

bool FreedesktopTrash::moveToTrash (const juce::File& item)
{
    if (! item.exists())
        return false;
    const auto trash = homeTrash();
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");
    if (! makePrivateFolder (trash) || ! makePrivateFolder (files) || ! makePrivateFolder (info))
        return false;

    const auto recordText = "[Trash Info]\nPath=" + encodedPath (item.getFullPathName()) + "\nDeletionDate=" + localTimestamp() + "\n";
    const auto stem = item.getFileNameWithoutExtension();
    const auto extension = item.getFileExtension();
    for (int n = 1; n <= 10000; ++n)
    {
        // The number goes before the extension: "Cab.wav" is tried first, then "Cab 2.wav", then
        // "Cab 3.wav".
        const auto name = n == 1 ? item.getFileName() : stem + " " + juce::String (n) + extension;
        const auto record = info.getChildFile (name + ".trashinfo");
        const auto target = files.getChildFile (name);
        if (target.exists() || record.exists())
            continue;
        if (! writeRecordExclusively (record, recordText))
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // Another program may have put a file here since the check above, and moveFileTo() would
        // replace it, so the target is tested again once the record is held.
        if (target.exists())
        {
            (void) record.deleteFile();
            continue;
        }
        if (item.moveFileTo (target))
            return true;
        (void) record.deleteFile();
        return false;
    }
    return false;
}

juce::String FreedesktopTrash::encodedPath (const juce::String& path)
{
    static const char* hex = "0123456789ABCDEF";
    juce::String encoded;
    for (const auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        // The byte must be unsigned, or one above 0x7F could index the hex table with a negative
        // number. A space becomes "%20", and "é", two bytes in UTF-8, becomes "%C3%A9".
        const auto c = static_cast<unsigned char> (*p);
        if (juce::CharacterFunctions::isLetterOrDigit (static_cast<char> (c)) && c < 0x80)
            encoded += juce::String::charToString (static_cast<juce::juce_wchar> (c));
        else if (c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            encoded += juce::String::charToString (static_cast<juce::juce_wchar> (c));
        else
            encoded << "%" << juce::String::charToString (hex[c >> 4]) << juce::String::charToString (hex[c & 15]);
    }
    return encoded;
}
} // namespace meridian::face
