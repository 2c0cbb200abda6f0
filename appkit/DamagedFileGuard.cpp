#include "appkit/DamagedFileGuard.h"

#include <limits>
#include <string_view>

namespace quillmark::appkit
{
bool isReadableXml (const char* text, std::size_t size)
{
    if (text == nullptr)
        return size == 0;
    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max())
        || ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (size)))
        return false;

    std::string_view rest (text, size);
    if (rest.substr (0, 3) == "\xef\xbb\xbf")
        rest.remove_prefix (3);
    while (! rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' || rest.front() == '\n'))
        rest.remove_prefix (1);
    if (rest.substr (0, 5) == "<?xml")
    {
        const auto end = rest.find ("?>");
        if (end == std::string_view::npos)
            return false;
        rest.remove_prefix (end + 2);
    }
    if (rest.find ("<?") != std::string_view::npos)
        return false;
    for (auto at = rest.find ("<!"); at != std::string_view::npos; at = rest.find ("<!", at + 2))
    {
        const auto tail = rest.substr (at);
        if (tail.substr (0, 4) != "<!--" && tail.substr (0, 9) != "<![CDATA[")
            return false;
    }
    return true;
}

bool setAsideIfUnreadable (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;
    if (isReadableXml (static_cast<const char*> (bytes.getData()), bytes.getSize()))
        return false;
    return file.moveFileTo (file.getSiblingFile (file.getFileName() + ".damaged"));
}

int removeUnreadableXmlValues (juce::PropertySet& settings)
{
    juce::StringArray unreadable;
    {
        const juce::ScopedLock lock (settings.getLock());
        const auto& values = settings.getAllProperties();
        for (int i = 0; i < values.size(); ++i)
        {
            const auto text = values.getAllValues()[i].trimStart();
            if (! text.startsWithChar ('<'))
                continue;
            const auto utf8 = text.toUTF8();
            if (! isReadableXml (utf8.getAddress(), utf8.sizeInBytes() - 1))
                unreadable.add (values.getAllKeys()[i]);
        }
    }
    for (const auto& key : unreadable)
        settings.removeValue (key);
    return unreadable.size();
}
} // namespace quillmark::appkit
