/*
 * Runs an update check on a background thread and reports on the message thread. start() launches
 * run(), whose check() builds the address, reads the body and lets UpdateAnswer judge it. The
 * result waits in `stored` until handleAsyncUpdate() records it in the settings and calls the
 * callback. `section` guards the pointer to the live request, which the destructor needs to cancel
 * it.
 */
#include "appkit/UpdateChecker.h"

#include "appkit/UpdateAnswer.h"
#include "appkit/UpdateSettings.h"

namespace quillmark::appkit
{
UpdateChecker::UpdateChecker (const juce::String& name, Options options)
    : juce::Thread (name), opts (std::move (options))
{
    // The body deadline and the destructor's wait are derived from this value, so it is bounded
    // once here: 200 becomes 1000 and 60,000 becomes 30,000.
    opts.timeoutMs = juce::jlimit (1000, 30'000, opts.timeoutMs);

    // Values that no check of ours wrote (a stale or malformed latest, a time in the future,
    // a switch that is not one) are dropped, so every reader sees the defaults.
    if (! opts.settingsFile)
        return;
    if (auto* file = opts.settingsFile())
    {
        file->reload();
        UpdateSettings::dropInvalid (*file, opts, juce::Time::currentTimeMillis());
    }
}

UpdateChecker::~UpdateChecker()
{
    // The exit flag goes up before the lock is taken. check() tests it under the same lock before
    // publishing its request, so either the request is found here and cancelled, or check()
    // returns without opening it.
    signalThreadShouldExit();
    {
        const juce::ScopedLock lock (section);
        if (inProgress != nullptr)
            inProgress->cancel();
    }
    (void) waitForThreadToExit (opts.timeoutMs + 3000);
    // A result already posted is dropped, because its handler would use members that are about to
    // go.
    cancelPendingUpdate();
    stopThread (-1);
}

void UpdateChecker::start (ResultCallback callback)
{
    onResult = std::move (callback);
    // The pending test covers the gap between the thread's end and the delivery; a new run in that
    // gap could overwrite `stored` before it is read.
    if (isThreadRunning() || isUpdatePending())
        return;
    if (! startThread())
    {
        // Emptying `onResult` before the call lets the callback install another function without
        // it being cleared afterwards.
        auto taken = std::exchange (onResult, nullptr);
        if (taken)
            taken (Result {});
    }
}

void UpdateChecker::run()
{
    auto result = check();
    if (threadShouldExit())
        return;
    // The write must come before the trigger, since the message thread may read `stored` as soon
    // as the update is posted.
    stored = std::move (result);
    triggerAsyncUpdate();
}

void UpdateChecker::handleAsyncUpdate()
{
    // Recording comes first, so a callback that reads the settings finds this check's outcome.
    record (stored);
    auto taken = std::exchange (onResult, nullptr);
    if (taken)
        taken (Result (stored));
}

void UpdateChecker::record (const Result& result)
{
    if (! opts.settingsFile)
        return;
    auto* file = opts.settingsFile();
    if (file == nullptr)
        return;
    const auto now = juce::String (juce::Time::currentTimeMillis());
    if (result.ok)
    {
        if (result.newer && result.latest.isNotEmpty())
        {
            file->setValue (opts.lastSeenLatestKey, result.latest);
            file->setValue (opts.lastCheckEpochKey, now);
            if (file->needsToBeSaved())
                (void) file->save();
        }
        else
        {
            // The running version has caught up, so a version remembered from an earlier check no
            // longer counts.
            file->removeValue (opts.lastSeenLatestKey);
            (void) file->save();
        }
    }
    // With a `productId`, an answer such as status 500 also stamps the time, so the next automatic
    // check waits out the interval. A failed GitHub check leaves the old time and stays due.
    if (result.ok || (opts.productId.isNotEmpty() && result.reached))
    {
        file->setValue (opts.lastCheckEpochKey, now);
        (void) file->save();
    }
}

std::optional<UpdateChecker::Address> UpdateChecker::addressFor (const Options& options)
{
    const auto agent = "User-Agent: " + options.productName.removeCharacters (" ") + "-UpdateChecker\r\n";
    if (options.productId.isNotEmpty())
    {
        // The allowed characters need no escaping in a query, so the id is appended as it is.
        const auto& id = options.productId;
        if (id.length() > 64 || ! id.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-") || id.startsWithChar ('-')
            || serviceHost (options).isEmpty())
            return std::nullopt;
        // The version is rebuilt from numbers, so free text cannot enter the address: "v1.4-beta"
        // is sent as "1.4.0".
        const auto v = parseVersionTriple (options.currentVersion);
        return Address { options.serviceBase + "/api/latest?product=" + id + "&v=" + juce::String (v[0]) + "."
                             + juce::String (v[1]) + "." + juce::String (v[2]),
                         agent + "Accept: application/json" };
    }
    if (! UpdateAnswer::isRepositoryName (options.repository))
        return std::nullopt;
    // With a tag prefix the single latest release might belong to another product's tags, so a
    // list of 20 is fetched instead.
    return Address { "https://" + juce::String (releaseServiceHost) + "/repos/" + options.repository
                         + (options.tagPrefix.isNotEmpty() ? "/releases?per_page=20" : "/releases/latest"),
                     agent + "Accept: application/vnd.github+json\r\nX-GitHub-Api-Version: 2022-11-28" };
}

juce::String UpdateChecker::serviceHost (const Options& options) { return UpdateAnswer::hostOf (options.serviceBase); }

UpdateChecker::Result UpdateChecker::check()
{
    const auto address = addressFor (opts);
    if (! address)
        return {};
    std::unique_ptr<Request> request = opts.makeRequest ? opts.makeRequest (address->url, address->headers, opts.timeoutMs)
                                                        : std::make_unique<WebRequest> (address->url, address->headers, opts.timeoutMs);
    if (request == nullptr)
        return {};
    {
        const juce::ScopedLock lock (section);
        if (threadShouldExit())
            return {};
        inProgress = request.get();
    }

    const bool opened = request->open();
    juce::MemoryBlock body;
    bool complete = false;
    // Any other status leaves the body empty, which ends below as reached but not ok.
    if (opened && request->statusCode() == 200)
    {
        // The clock starts after the connection, so a time-out of 5000 allows 10 seconds for the
        // body alone.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 2.0 * opts.timeoutMs;
        char chunk[readChunkBytes];
        // The size is tested before each read, so the body can pass the limit by up to 1023 bytes.
        // Leaving through this condition keeps `complete` false.
        while (body.getSize() < static_cast<size_t> (maxBodyBytes) && ! threadShouldExit()
               && juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            const int n = request->read (chunk, readChunkBytes);
            if (n <= 0)
            {
                complete = request->isComplete() && juce::Time::getMillisecondCounterHiRes() < deadline;
                break;
            }
            // A request from `makeRequest` may report more bytes than asked for; the cap keeps the
            // copy inside `chunk`.
            body.append (chunk, static_cast<size_t> (juce::jmin (n, readChunkBytes)));
        }
    }
    {
        const juce::ScopedLock lock (section);
        // The pointer is cleared under the lock before the request is destroyed, so a cancel
        // cannot reach a dead object.
        inProgress = nullptr;
    }
    request.reset();

    Result result;
    result.reached = opened;
    if (threadShouldExit() || body.isEmpty())
        return result;
    const auto* bytes = static_cast<const char*> (body.getData());
    if (opts.productId.isNotEmpty())
        return UpdateAnswer::fromMaker (bytes, body.getSize(), complete, opts);
    return UpdateAnswer::fromGitHub (bytes, body.getSize(), opts);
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
        // Empty groups survive the split, so "1..2" is refused here. Six digits fit an int with
        // room to spare.
        if (g.isEmpty() || g.length() > 6 || ! g.containsOnly ("0123456789"))
            return std::nullopt;
        numbers[static_cast<std::size_t> (i)] = g.getIntValue();
    }
    return numbers;
}

std::array<int, 3> UpdateChecker::parseVersionTriple (const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == 'v' || *p == 'V')
        ++p;
    std::array<int, 3> numbers {};
    for (std::size_t group = 0; group < 3; ++group)
    {
        int digits = 0;
        int value = 0;
        while (*p >= '0' && *p <= '9')
        {
            // Leading zeros count as digits too, and one overlong group discards the groups
            // already read.
            if (++digits >= 7)
                return {};
            value = value * 10 + static_cast<int> (*p - '0');
            ++p;
        }
        numbers[group] = value;
        if (group == 2 || *p != '.')
            break;
        ++p;
    }
    return numbers;
}

bool UpdateChecker::isCanonicalVersion (const juce::String& text)
{
    // parseVersion() would accept a leading "v", so it is ruled out first.
    if (text.isEmpty() || ! juce::CharacterFunctions::isDigit (text[0]))
        return false;
    const auto groups = juce::StringArray::fromTokens (text, ".", "");
    if (! parseVersion (text) || groups.size() != 3)
        return false;
    // "0.2.3" passes, "01.2.3" does not.
    for (const auto& g : groups)
        if (g.length() > 1 && g.startsWithChar ('0'))
            return false;
    return *parseVersion (text) != std::array<int, 3> {};
}

bool UpdateChecker::isNewer (const juce::String& candidate, const juce::String& current)
{
    const auto a = parseVersion (candidate);
    if (! a || *a == std::array<int, 3> {})
        return false;
    const auto b = parseVersion (current);
    // Arrays compare group by group as numbers, so 1.10.0 is above 1.9.9, and equal versions are
    // not newer.
    return ! b || *a > *b;
}
} // namespace quillmark::appkit
