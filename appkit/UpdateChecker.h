#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <optional>

namespace quillmark::appkit
{
/** Asks, on its own thread, whether a newer version exists and reports on the message
    thread. Constructed idle; its owner decides when a check runs. */
class UpdateChecker : public juce::Thread, public juce::AsyncUpdater
{
public:
    struct Options
    {
        juce::String repository;
        juce::String tagPrefix;
        juce::String productName;
        juce::String currentVersion;
        std::function<juce::PropertiesFile*()> settingsFile;
        juce::String lastSeenLatestKey { "updateLastSeenLatest" };
        juce::String lastCheckEpochKey { "updateLastCheckEpoch" };
        juce::String autoCheckKey { "updateAutoCheck" };
        juce::int64 intervalMs = 86'400'000;
        int timeoutMs = 5000;
        juce::String productId;
        juce::String serviceBase;
        juce::String downloadPage;
        std::function<void()> makeRequest;
    };

    UpdateChecker (const juce::String& name, Options options);
    ~UpdateChecker() override;

    const Options& options() const noexcept { return opts; }

    /** Three groups of 1 … 6 digits, an optional leading "v" or "V"; nullopt for any other form. */
    static std::optional<std::array<int, 3>> parseVersion (const juce::String& text);

    /** Whether `candidate` is a well-formed version above the well-formed `current`. */
    static bool isNewer (const juce::String& candidate, const juce::String& current);

private:
    void run() override {}
    void handleAsyncUpdate() override {}

    Options opts;
};
} // namespace quillmark::appkit
