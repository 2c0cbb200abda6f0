/*
 * Writes bytes to a temporary file beside the target and swaps it in only after the write, flush
 * and size have been checked.
 */
#include "appkit/WholeFile.h"

namespace quillmark::appkit
{
bool WholeFile::write (const juce::File& target, const void* data, std::size_t size)
{
    if (target == juce::File() || target.isDirectory())
        return false;
    // Its destructor deletes the temporary file on each early return.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the size is read and the file moved; Windows
        // can refuse to replace a file still open.
        juce::FileOutputStream out (temporary.getFile());
        if (out.failedToOpen() || (size > 0 && ! out.write (data, size)))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    // a short write is not an error to the stream: the size tells
    if (temporary.getFile().getSize() != (juce::int64) size)
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

bool WholeFile::writeText (const juce::File& target, const juce::String& text, const char* lineFeed)
{
    juce::MemoryOutputStream bytes;
    if (! bytes.writeText (text, false, false, lineFeed))
        return false;
    return write (target, bytes.getData(), bytes.getDataSize());
}
} // namespace quillmark::appkit
