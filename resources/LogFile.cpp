/*
 * Appends time-stamped lines to a size-limited text file. Under one lock shared by all instances,
 * an append makes the folder, turns away anything but a regular file, trims the log if the new
 * entry would pass the limit, and only then opens it for writing.
 */
#include "resources/LogFile.h"

#include "resources/BoundedFile.h"

#include <ctime>
#include <limits>
#include <mutex>

namespace meridian
{
namespace
{
std::mutex& logMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool writeWhole (const juce::File& target, const void* data, size_t size)
{
    juce::FileOutputStream out (target, 16384);
    if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
        return false;
    // The stream buffers, so a failed write may show only after the flush; the status is read
    // last.
    out.write (data, size);
    out.flush();
    return out.getStatus().wasOk();
}

// Keeps what follows the first line break at or after size - kept - 1.
void cutToLastLines (const juce::File& log, juce::int64 kept)
{
    // The extra byte shows whether the log is longer than `kept` and whether the cut falls on a
    // line start. With kept = 3, "ab\nef\n" yields "\nef\n", and "ef\n" survives whole.
    const auto tail = BoundedFile::readTail (log, kept + 1);
    if (! tail.isRead() || (juce::int64) tail.bytes.getSize() <= kept)
        return;
    const auto* data = static_cast<const char*> (tail.bytes.getData());
    const auto size = tail.bytes.getSize();
    // Without a line break before the last byte, nothing is kept and the log becomes empty.
    size_t keepFrom = size;
    for (size_t i = 0; i + 1 < size; ++i)
        if (data[i] == '\n')
        {
            keepFrom = i + 1;
            break;
        }
    // The log is replaced only once the shortened copy is completely written, so a failed write
    // leaves it as it was.
    juce::TemporaryFile temporary (log);
    if (writeWhole (temporary.getFile(), data + keepFrom, size - keepFrom))
        temporary.overwriteTargetFileWithTemporary();
}
} // namespace

LogFile::LogFile (juce::File fileToUse, juce::int64 limit, juce::int64 kept)
    : file (std::move (fileToUse)), limitBytes (limit), keptBytes (kept)
{
}

juce::String LogFile::timeStamp()
{
    const auto now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    char text[32] {};
    std::strftime (text, sizeof (text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void LogFile::append (const juce::String& line) const noexcept
{
    try
    {
        const auto entry = timeStamp() + "  " + line + "\n";
        const std::lock_guard<std::mutex> lock (logMutex());
        if (! file.getParentDirectory().createDirectory())
            return;
        if (BoundedFile::inspect (file, std::numeric_limits<juce::int64>::max()) == BoundedFile::Outcome::notRegular)
            return;
        const auto entryBytes = (juce::int64) entry.getNumBytesAsUTF8();
        if (file.getSize() + entryBytes > limitBytes)
            cutToLastLines (file, keptBytes);
        // The stream starts at the end of an existing file, so the entry follows what is there.
        juce::FileOutputStream out (file, 16384);
        if (out.openedOk())
            out.write (entry.toRawUTF8(), entry.getNumBytesAsUTF8());
    }
    catch (...)
    {
    }
}
} // namespace meridian
