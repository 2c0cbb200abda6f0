#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace quillmark::appkit
{
/** Replaces a file with new contents whole or not at all: the bytes go to a hidden sibling,
    which is flushed to the disk and checked before it takes the file's place. A failed write
    (a full disk, a folder that refuses files) returns false and leaves the old file as it was;
    the framework's own replace calls do not look at the write and report success. */
struct WholeFile
{
    static bool write (const juce::File& target, const void* data, std::size_t size);
    /** Text as UTF-8 without a byte order mark, its line ends made `lineFeed` (none: unchanged). */
    static bool writeText (const juce::File& target, const juce::String& text, const char* lineFeed = nullptr);
};
} // namespace quillmark::appkit
