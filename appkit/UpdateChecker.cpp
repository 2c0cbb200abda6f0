#include "appkit/UpdateChecker.h"

namespace quillmark::appkit
{
UpdateChecker::UpdateChecker (const juce::String& name, Options options)
    : juce::Thread (name), opts (std::move (options))
{
    opts.timeoutMs = juce::jlimit (1000, 30'000, opts.timeoutMs);

    // A remembered "latest" that is not newer than this build is stale: forget it.
    if (! opts.settingsFile)
        return;
    if (auto* file = opts.settingsFile())
    {
        file->reload();
        const auto lastSeen = file->getValue (opts.lastSeenLatestKey);
        if (lastSeen.isNotEmpty() && ! isNewer (lastSeen, opts.currentVersion))
        {
            file->removeValue (opts.lastSeenLatestKey);
            if (file->needsToBeSaved())
                (void) file->save();
        }
    }
}

UpdateChecker::~UpdateChecker()
{
    cancelPendingUpdate();
    stopThread (-1);
}

std::optional<std::array<int, 3>> UpdateChecker::parseVersion (const juce::String& text)
{
    auto body = text;
    if (body.startsWithChar ('v') || body.startsWithChar ('V'))
        body = body.substring (1);
    const auto groups = juce::StringArray::fromTokens (body, ".", "");
    if (groups.size() != 3)
        return std::nullopt;
    std::array<int, 3> numbers {};
    for (int i = 0; i < 3; ++i)
    {
        const auto& g = groups[i];
        if (g.isEmpty() || g.length() > 6 || ! g.containsOnly ("0123456789"))
            return std::nullopt;
        numbers[static_cast<std::size_t> (i)] = g.getIntValue();
    }
    return numbers;
}

bool UpdateChecker::isNewer (const juce::String& candidate, const juce::String& current)
{
    const auto a = parseVersion (candidate);
    const auto b = parseVersion (current);
    return a && b && *a > *b;
}
} // namespace quillmark::appkit
