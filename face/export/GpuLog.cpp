#include "face/export/GpuLog.h"

#include "resources/ProductTable.h"
#include "resources/UserFolders.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace meridian::face
{
namespace
{
constexpr juce::int64 logLimitBytes = 262144;
constexpr juce::int64 keptBytes = 131072;
constexpr int lineLimit = 3000;

std::atomic<GpuLogSink> sink { nullptr };

std::mutex& logMutex()
{
    static std::mutex mutex;
    return mutex;
}

juce::String productKeyOf (const juce::String& who)
{
    for (const auto& key : productKeys())
    {
        const auto name = findProductInfo (key)->displayName();
        if (who == name || who.startsWith (name + "  "))
            return key;
    }
    return {};
}

/** The bytes as text: NULs dropped, and every byte above 127 made "?" unless the whole is
    valid UTF-8 (a driver's log may hold anything). */
juce::String textOf (const std::string& bytes)
{
    std::string clean;
    clean.reserve (bytes.size());
    for (const char b : bytes)
        if (b != 0)
            clean.push_back (b);
    if (! juce::CharPointer_UTF8::isValidString (clean.data(), (int) clean.size()))
        for (auto& b : clean)
            if ((unsigned char) b > 127)
                b = '?';
    return juce::String::fromUTF8 (clean.data(), (int) clean.size());
}

juce::String timeStamp()
{
    const auto now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    char text[32] {};
    std::strftime (text, sizeof (text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

bool writeWhole (const juce::File& target, const void* data, size_t size)
{
    juce::FileOutputStream out (target, 16384);
    if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
        return false;
    out.write (data, size);
    out.flush();
    return out.getStatus().wasOk();
}

// Keeps what follows the first line break at or after size - keptBytes - 1.
void cutToLastLines (const juce::File& log)
{
    juce::MemoryBlock bytes;
    if (! log.loadFileAsData (bytes) || (juce::int64) bytes.getSize() <= keptBytes)
        return;
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    size_t keepFrom = size;
    for (size_t i = size - (size_t) keptBytes - 1; i + 1 < size; ++i)
        if (data[i] == '\n')
        {
            keepFrom = i + 1;
            break;
        }
    juce::TemporaryFile temporary (log);
    if (writeWhole (temporary.getFile(), data + keepFrom, size - keepFrom))
        temporary.overwriteTargetFileWithTemporary();
}
} // namespace

juce::String singleLine (const juce::String& text)
{
    const auto plain = text.trim().replace ("\r\n", "\n").replace ("\r", "\n").replace ("\t", " ");
    juce::StringArray lines;
    lines.addLines (plain);
    auto line = lines.joinIntoString (" / ").trim();
    if (line.length() > lineLimit)
        line = line.substring (0, lineLimit) + "...";
    return line;
}

void writeGpuLog (const std::string& who, const std::string& context, const std::string& message) noexcept
{
    try
    {
        const auto whoText = textOf (who);
        const auto key = productKeyOf (whoText);
        if (key.isEmpty())
            return;
        const auto log = userFolder (key).getChildFile ("gpu.log");
        auto contextText = singleLine (textOf (context));
        if (contextText.isEmpty())
            contextText = "no context";
        const auto line = singleLine (whoText) + "  |  GL: " + contextText + "  |  "
                          + singleLine (textOf (message));

        const std::lock_guard<std::mutex> lock (logMutex());
        const auto entry = timeStamp() + "  " + singleLine (line) + "\n";
        if (! log.getParentDirectory().createDirectory())
            return;
        const auto entryBytes = (juce::int64) entry.getNumBytesAsUTF8();
        if (log.getSize() + entryBytes > logLimitBytes)
            cutToLastLines (log);
        juce::FileOutputStream out (log, 16384);
        if (out.openedOk())
            out.write (entry.toRawUTF8(), entry.getNumBytesAsUTF8());
    }
    catch (...)
    {
    }
}

void setGpuLogSink (GpuLogSink newSink) noexcept { sink.exchange (newSink); }

GpuLogSink gpuLogSink() noexcept { return sink.load(); }
} // namespace meridian::face
