#pragma once

#include "appkit/UpdateOptions.h"
#include "appkit/UpdateRequest.h"
#include "appkit/UpdateResult.h"
#include "appkit/WebRequest.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <optional>

namespace quillmark::appkit
{
/** Asks, on its own thread, whether a newer version exists and reports on the message
    thread. Constructed idle; its owner decides when a check runs. Destroying it cancels a
    request in progress and waits at most the time-out plus 3 s; a late result is dropped. */
class UpdateChecker : public juce::Thread, public juce::AsyncUpdater
{
public:
    using Options = UpdateOptions;
    using Result = UpdateResult;
    using Request = UpdateRequest;
    using WebRequest = appkit::WebRequest;
    using ResultCallback = std::function<void (const Result&)>;

    static constexpr int maxBodyBytes = 1 << 20;
    static constexpr int readChunkBytes = 1024;

    UpdateChecker (const juce::String& name, Options options);
    ~UpdateChecker() override;

    const Options& options() const noexcept { return opts; }

    /** Message thread: the function the next delivery calls once, then clears. */
    ResultCallback onResult;

    /** Message thread: sets `onResult` and starts a check unless one is running or waiting to be
        delivered (the running one then reports to the new function). When the thread cannot
        start, the function is called at once with an empty result. */
    void start (ResultCallback callback);

    /** One check, on the calling thread: the request, the body and the answer. */
    Result check();

    /** The address and header lines a check sends, or nullopt when the options allow none. */
    struct Address
    {
        juce::String url;
        juce::String headers;
    };
    static std::optional<Address> addressFor (const Options& options);

    /** The host of the configured maker's service, empty when `serviceBase` is not a plain https origin. */
    static juce::String serviceHost (const Options& options);

    /** Three groups of 1 … 6 digits, an optional leading "v" or "V"; nullopt for any other form. */
    static std::optional<std::array<int, 3>> parseVersion (const juce::String& text);

    /** Lenient: an optional "v", up to three digit groups, stopping at anything else; a group
        of 7 or more digits gives 0.0.0. */
    static std::array<int, 3> parseVersionTriple (const juce::String& text);

    /** Three groups of 1 … 6 digits with no leading zeros and no letter, not 0.0.0. */
    static bool isCanonicalVersion (const juce::String& text);

    /** Whether `candidate` is a well-formed version other than 0.0.0 above `current`; any such
        version counts as newer when `current` is empty or not well-formed. */
    static bool isNewer (const juce::String& candidate, const juce::String& current);

private:
    void run() override;
    void handleAsyncUpdate() override;
    void record (const Result& result);

    Options opts;
    juce::CriticalSection section;
    Request* inProgress = nullptr;  // guarded by section
    Result stored;                  // written by the thread before the async update
};
} // namespace quillmark::appkit
