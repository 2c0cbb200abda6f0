/*
 * Answers HTTP requests on a background thread, so client code can be tested against slow, silent
 * or odd replies. The thread accepts a connection, and serve reads the request head, records it,
 * asks the handler for an answer and sends it. Waits are cut into short slices that check for
 * shutdown, so the destructor can end a stalled answer. The list of seen requests is shared with
 * the test's thread under a mutex.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <memory>

#include <sys/socket.h>

namespace vesper::test
{
LoopbackHttpServer::LoopbackHttpServer (Handler handlerIn)
    : juce::Thread ("LoopbackHttpServer"), handler (std::move (handlerIn))
{
    // Port 0 lets the system choose a free one. The port is stored before the thread starts; on
    // failure it stays 0 and no thread runs.
    if (listener.createListener (0, "127.0.0.1"))
    {
        port = listener.getBoundPort();
        startThread();
    }
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The exit flag goes first, so that when closing the listener ends the wait for a connection,
    // run leaves its loop.
    signalThreadShouldExit();
    listener.close();
    stopThread (10'000);
}

juce::String LoopbackHttpServer::url (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    const std::lock_guard<std::mutex> guard (requestsLock);
    return seen;
}

namespace
{
/** Sends all of it, or fails; a client that hung up gives an error, not SIGPIPE. */
bool sendAll (juce::StreamingSocket& client, const char* data, std::size_t size)
{
    while (size > 0)
    {
        // The socket may accept only part of the data, so the loop continues from the first unsent
        // byte.
        const auto n = ::send (client.getRawSocketHandle(), data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t> (n);
    }
    return true;
}
} // namespace

bool LoopbackHttpServer::pause (int ms)
{
    // Sleeps in 10 ms steps, so 25 ms becomes 30. Zero only checks for shutdown.
    for (int waited = 0; waited < ms; waited += 10)
    {
        if (threadShouldExit())
            return false;
        juce::Thread::sleep (10);
    }
    return ! threadShouldExit();
}

void LoopbackHttpServer::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
        if (client == nullptr)
            continue;
        serve (*client);
    }
}

void LoopbackHttpServer::serve (juce::StreamingSocket& client)
{
    std::string head;
    char buffer[4096];
    // Searches the whole head each time, so a blank line split across two reads is still found.
    while (head.find ("\r\n\r\n") == std::string::npos && head.size() < 65536)
    {
        if (threadShouldExit())
            return;
        const int ready = client.waitUntilReady (true, 50);
        if (ready < 0)
            return;
        if (ready == 0)
            continue;
        const int n = client.read (buffer, sizeof (buffer), false);
        if (n <= 0)
            return;
        head.append (buffer, static_cast<std::size_t> (n));
    }

    Request request;
    request.head = head.substr (0, head.find ("\r\n\r\n"));
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving the path "/a".
    const auto firstSpace = head.find (' ');
    const auto secondSpace = head.find (' ', firstSpace + 1);
    if (firstSpace != std::string::npos && secondSpace != std::string::npos)
        request.path = head.substr (firstSpace + 1, secondSpace - firstSpace - 1);
    {
        // Recorded before the handler runs, so stalled requests are visible too. The lock ends
        // here, so the handler may call requests().
        const std::lock_guard<std::mutex> guard (requestsLock);
        seen.push_back (request);
    }

    const auto answer = handler (request);
    if (answer.stallMs < 0)
    {
        while (pause (50)) {}
        return;
    }
    if (! pause (answer.stallMs))
        return;

    std::string out = "HTTP/1.1 " + std::to_string (answer.status) + " Answer\r\nConnection: close\r\n";
    for (const auto& line : answer.headers)
        out += line + "\r\n";
    if (answer.sendLength)
        out += "Content-Length: " + std::to_string (answer.body.size()) + "\r\n";
    out += "\r\n";
    if (! sendAll (client, out.data(), out.size()))
        return;

    for (std::size_t sent = 0; sent < answer.body.size();)
    {
        // When trickling, a 2500-byte body goes out as 1024, 1024 and 452 bytes.
        const auto piece = std::min<std::size_t> (answer.trickleMs > 0 ? 1024 : 65536, answer.body.size() - sent);
        if (answer.trickleMs > 0 && ! pause (answer.trickleMs))
            return;
        if (! sendAll (client, answer.body.data() + sent, piece))
            return;
        sent += piece;
    }
}
} // namespace vesper::test
