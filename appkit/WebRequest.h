#pragma once

#include "appkit/UpdateRequest.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace quillmark::appkit
{
/** The update checker's GET on the framework's web stream: the given connection time-out,
    at most 3 redirects, the extra header lines. Cancelled, it fails every later call. */
class WebRequest final : public UpdateRequest
{
public:
    static constexpr int maxRedirects = 3;

    WebRequest (const juce::String& url, const juce::String& headers, int timeoutMs);

    bool open() override;
    int statusCode() override;
    int read (char* buffer, int byteCount) override;
    bool isComplete() override;
    void cancel() override;

private:
    juce::WebInputStream stream;
    std::atomic<bool> cancelled { false };
    juce::int64 bytesRead = 0;
};
} // namespace quillmark::appkit
