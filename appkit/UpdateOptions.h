#pragma once

#include "appkit/UpdateRequest.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace quillmark::appkit
{
/** How the update checker asks and where it records what it found. With a `productId` the
    maker's service at `serviceBase` is asked, else the releases of `repository` on GitHub. */
struct UpdateOptions
{
    using RequestMaker = std::function<std::unique_ptr<UpdateRequest> (const juce::String& url,
                                                                        const juce::String& headers,
                                                                        int timeoutMs)>;

    juce::String repository;     // "owner/name"
    juce::String tagPrefix;      // when set, the release list is read and only these tags count
    juce::String productName;    // User-Agent token (spaces removed) and thread name
    juce::String currentVersion;
    std::function<juce::PropertiesFile*()> settingsFile;
    juce::String lastSeenLatestKey { "updateLastSeenLatest" };
    juce::String lastCheckEpochKey { "updateLastCheckEpoch" };
    juce::String autoCheckKey { "updateAutoCheck" };
    juce::int64 intervalMs = 86'400'000;
    int timeoutMs = 5000;        // connection time-out; the body must arrive within twice this
    juce::String productId;
    juce::String serviceBase { "https://www.tollandrook.com" };
    juce::String downloadPage;   // offered when the answer carries no usable address
    RequestMaker makeRequest;    // replaces the built-in HTTP request when set
};
} // namespace quillmark::appkit
