#pragma once

#include <juce_core/juce_core.h>

namespace quillmark::appkit
{
/** Moves a settings text file aside (to "<name>.damaged") when its bytes are not valid UTF-8,
    so that a damaged file is kept but never handed to the framework's XML reader, which reads
    past the end of such text. Returns true when the file was moved. */
bool setAsideIfNotText (const juce::File& file);
} // namespace quillmark::appkit
