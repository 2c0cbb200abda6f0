/*
 * Carries out the update checker's request on a JUCE WebInputStream, with an atomic flag that lets
 * cancel() stop it from another thread.
 */
#include "appkit/WebRequest.h"

namespace quillmark::appkit
{
WebRequest::WebRequest (const juce::String& url, const juce::String& headers, int timeoutMs)
    : stream (juce::URL (url), false)
{
    stream.withExtraHeaders (headers).withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (maxRedirects);
}

bool WebRequest::open()
{
    return ! cancelled.load() && stream.connect (nullptr);
}

int WebRequest::statusCode() { return stream.getStatusCode(); }

int WebRequest::read (char* buffer, int byteCount)
{
    if (cancelled.load())
        return 0;
    const int n = stream.read (buffer, byteCount);
    if (n > 0)
        bytesRead += n;
    return n;
}

bool WebRequest::isComplete()
{
    if (cancelled.load() || stream.isError() || ! stream.isExhausted())
        return false;
    const auto total = stream.getTotalLength();
    // A negative length means the server announced none, so the end of the stream has to suffice.
    if (total < 0)
        return true;
    const auto encoding = stream.getResponseHeaders().getValue ("Content-Encoding", {}).trim();
    // For a compressed body the announced length counts encoded bytes, which need not match the
    // bytes delivered by read().
    if (encoding.isNotEmpty() && ! encoding.equalsIgnoreCase ("identity"))
        return true;
    return bytesRead >= total;
}

void WebRequest::cancel()
{
    // The flag is set first, so calls that begin during the cancel already fail.
    cancelled = true;
    stream.cancel();
}
} // namespace quillmark::appkit
