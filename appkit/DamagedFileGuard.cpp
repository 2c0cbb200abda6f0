#include "appkit/DamagedFileGuard.h"

namespace quillmark::appkit
{
bool setAsideIfNotText (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;
    const auto size = static_cast<int> (std::min<size_t> (bytes.getSize(), static_cast<size_t> (std::numeric_limits<int>::max())));
    if (juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), size))
        return false;
    return file.moveFileTo (file.getSiblingFile (file.getFileName() + ".damaged"));
}
} // namespace quillmark::appkit
