/*
 * Turns a graphics message into one bounded line and appends it to the log of the product that its
 * sender's name points to. Raw bytes pass through `textOf` and then `singleLine`, so control over
 * odd bytes and line breaks is settled before the file is touched. The sink is a separate atomic
 * pointer that `writeGpuLog` does not consult.
 */
#include "face/export/GpuLog.h"

#include "resources/LogFile.h"
#include "resources/ProductTable.h"
#include "resources/UserFolders.h"
#include "resources/Utf8.h"

#include <atomic>

namespace meridian::face
{
namespace
{
constexpr juce::int64 logLimitBytes = 262144;
constexpr juce::int64 keptBytes = 131072;
constexpr int lineLimit = 3000;

std::atomic<GpuLogSink> sink { nullptr };

juce::String productKeyOf (const juce::String& who)
{
    for (const auto& key : productKeys())
    {
        const auto name = findProductInfo (key)->displayName();
        // The two spaces end the name: for a product "Abc", "Abc  1.2" matches but "Abc Two" does
        // not.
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
    // One bad sequence turns every non-ASCII byte into "?", including those of well-formed
    // characters.
    if (! isValidUtf8 (clean))
        for (auto& b : clean)
            if ((unsigned char) b > 127)
                b = '?';
    return juce::String::fromUTF8 (clean.data(), (int) clean.size());
}

} // namespace

juce::String singleLine (const juce::String& text)
{
    // CR LF goes first; otherwise the lone CR step would make two line ends of it.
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

        // Each part may hold 3003 characters by itself, so the joined line is cut once more.
        LogFile (log, logLimitBytes, keptBytes).append (singleLine (line));
    }
    catch (...)
    {
    }
}

void setGpuLogSink (GpuLogSink newSink) noexcept { sink.exchange (newSink); }

GpuLogSink gpuLogSink() noexcept { return sink.load(); }
} // namespace meridian::face
