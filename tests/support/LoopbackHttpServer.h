#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vesper::test
{
/** A tiny HTTP/1.1 server of the test's own on 127.0.0.1, one connection at a time, every
    answer closing its connection. The handler says what each request gets. */
class LoopbackHttpServer : private juce::Thread
{
public:
    struct Request
    {
        std::string path;
        std::string head;   // request line and header lines as sent
    };

    struct Answer
    {
        int status = 200;
        std::vector<std::string> headers;  // extra "Name: value" lines
        std::string body;
        bool sendLength = true;
        int stallMs = 0;                   // wait before answering; negative: never answer
        int trickleMs = 0;                 // pause before each 1024-byte piece of the body
    };

    using Handler = std::function<Answer (const Request&)>;

    explicit LoopbackHttpServer (Handler handler);
    ~LoopbackHttpServer() override;

    bool isListening() const noexcept { return port > 0; }
    /** "http://127.0.0.1:<port>" followed by `path`. */
    juce::String url (const juce::String& path) const;
    std::vector<Request> requests() const;

private:
    void run() override;
    void serve (juce::StreamingSocket& client);
    bool pause (int ms);

    Handler handler;
    juce::StreamingSocket listener;
    int port = 0;
    mutable std::mutex requestsLock;
    std::vector<Request> seen;
};
} // namespace vesper::test
