// The checker's real web request against a loopback server of the test's own; nothing leaves 127.0.0.1.
#include "appkit/UpdateChecker.h"
#include "appkit/WebRequest.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using quillmark::appkit::UpdateChecker;
using quillmark::appkit::WebRequest;
using vesper::test::LoopbackHttpServer;

namespace
{
// Version 1.0.1 is above the 1.0.0 that loopbackOptions sets, so an accepted answer must come back
// as newer. The text is 68 bytes long, and the padded bodies further down are sized from it.
const std::string goodAnswer = R"({"schema":1,"latest":"1.0.1","outdated":true,"notes":"Faster tuner"})";

/** Redirects /hop/n to /hop/n-1 and answers the maker's service at /hop/0; other paths get
    what `other` says. */
LoopbackHttpServer::Answer route (const LoopbackHttpServer::Request& request,
                                  const std::function<LoopbackHttpServer::Answer (const std::string&)>& other)
{
    // With position 0, rfind can match only at the start of the path, so this is a prefix test. A
    // number has to follow the prefix, as std::stoi throws without one.
    if (request.path.rfind ("/hop/", 0) == 0)
    {
        const int n = std::stoi (request.path.substr (5));
        if (n == 0)
            return { 200, { "Content-Type: application/json" }, goodAnswer };
        // Each hop counts down by one, so n is the number of redirects a client has to follow:
        // /hop/3 passes 2 and 1 and gets its answer at 0, after three.
        return { 302, { "Location: /hop/" + std::to_string (n - 1) }, {} };
    }
    return other (request.path);
}

/** The maker's options with every request sent to `path` on the loopback server instead. */
UpdateChecker::Options loopbackOptions (LoopbackHttpServer& server, const juce::String& path)
{
    UpdateChecker::Options options;
    options.productName = "vesper-amp";
    options.currentVersion = "1.0.0";
    options.productId = "tollandrook-vesper-amp";
    options.timeoutMs = 1000;
    // The address the checker passes is dropped, but its headers and time-out go through
    // unchanged, so the tests see the headers the checker itself sends. The server is held by
    // reference and has to outlive every checker made from these options; the path is a copy.
    options.makeRequest = [&server, path] (const juce::String&, const juce::String& headers, int timeoutMs)
    {
        return std::make_unique<WebRequest> (server.url (path), headers, timeoutMs);
    };
    return options;
}

UpdateChecker::Result checkOnce (const UpdateChecker::Options& options)
{
    UpdateChecker checker ("test UpdateChecker", options);
    return checker.check();
}
} // namespace

TEST (WebRequest, ReadsAnAnswerAndFollowsAtMostThreeRedirects)
{
    LoopbackHttpServer server ([] (const auto& request)
    {
        return route (request, [] (const std::string&) { return LoopbackHttpServer::Answer { 404, {}, "missing" }; });
    });
    ASSERT_TRUE (server.isListening());

    const auto direct = checkOnce (loopbackOptions (server, "/hop/0"));
    EXPECT_TRUE (direct.ok && direct.newer && direct.reached);
    EXPECT_EQ (direct.notes, "Faster tuner");
    // Copied before the next check runs, since back() is the latest request and later checks add
    // their own.
    const auto head = server.requests().back().head;
    EXPECT_NE (head.find ("GET /hop/0 HTTP/1.1"), std::string::npos);
    EXPECT_NE (head.find ("User-Agent: vesper-amp-UpdateChecker"), std::string::npos) << head;
    EXPECT_NE (head.find ("Accept: application/json"), std::string::npos) << head;

    EXPECT_TRUE (checkOnce (loopbackOptions (server, "/hop/3")).ok);
    // The answer at /hop/0 is the same good one, so the redirect count alone makes the difference
    // here.
    const auto tooMany = checkOnce (loopbackOptions (server, "/hop/4"));
    EXPECT_FALSE (tooMany.ok);

    // A 404 separates the two flags: the server was reached, yet there is no usable answer.
    const auto missing = checkOnce (loopbackOptions (server, "/nothing"));
    EXPECT_FALSE (missing.ok);
    EXPECT_TRUE (missing.reached);

    // The stream itself: a body counts as complete once its whole length was read.
    WebRequest request (server.url ("/hop/0"), {}, 1000);
    ASSERT_TRUE (request.open());
    EXPECT_EQ (request.statusCode(), 200);
    std::string body;
    // Seven bytes against a body of 68 force at least ten reads, so the pieces have to join
    // without loss or overlap.
    char piece[7];
    for (int n; (n = request.read (piece, sizeof (piece))) > 0;)
        body.append (piece, static_cast<std::size_t> (n));
    EXPECT_EQ (body, goodAnswer);
    EXPECT_TRUE (request.isComplete());
    // Cancelling is final: it takes back even the completeness just reported, and the request
    // cannot be opened again. The checks on a finished body therefore come before it.
    request.cancel();
    EXPECT_EQ (request.read (piece, sizeof (piece)), 0);
    EXPECT_FALSE (request.isComplete());
    EXPECT_FALSE (request.open());
}

TEST (WebRequest, LongSlowOrSilentAnswersFail)
{
    const std::string padded = [] {
        auto text = goodAnswer;
        // Spaces after the opening brace keep the JSON valid, so only the size can fail it: 68 +
        // 1,048,518 = 1,048,586 bytes, ten past 1 MiB.
        text.insert (1, std::string ((1u << 20) + 10 - text.size(), ' '));
        return text;
    }();
    LoopbackHttpServer server ([&padded] (const auto& request)
    {
        return route (request, [&padded] (const std::string& path) -> LoopbackHttpServer::Answer
        {
            if (path == "/large")
                return { 200, {}, padded };
            if (path == "/unsized")
                return { 200, {}, goodAnswer, false };
            if (path == "/slow")      // 8 pieces, 300 ms apart: past twice the 1000 ms time-out
                return { 200, {}, goodAnswer + std::string (8 * 1024 - goodAnswer.size(), ' '), true, 0, 300 };
            if (path == "/gzip")      // the length is of the coded body, so any end counts as complete
                return { 200, { "Content-Encoding: x-vesper" }, goodAnswer };
            return { 200, {}, {}, true, -1 };
        });
    });
    ASSERT_TRUE (server.isListening());

    EXPECT_FALSE (checkOnce (loopbackOptions (server, "/large")).ok);
    EXPECT_TRUE (checkOnce (loopbackOptions (server, "/unsized")).ok);
    EXPECT_TRUE (checkOnce (loopbackOptions (server, "/gzip")).ok);

    // Each 300 ms gap is well within the time-out, so no single wait is too long; it is the sum, 8
    // x 300 = 2400 ms against 2000, that has to end the check.
    const auto slow = checkOnce (loopbackOptions (server, "/slow"));
    EXPECT_FALSE (slow.ok);
    EXPECT_TRUE (slow.reached);

    const auto silent = checkOnce (loopbackOptions (server, "/silent"));
    EXPECT_FALSE (silent.ok);
}

TEST (WebRequest, DestroyingTheCheckerCancelsItsRequest)
{
    LoopbackHttpServer server ([] (const auto&) { return LoopbackHttpServer::Answer { 200, {}, {}, true, -1 }; });
    ASSERT_TRUE (server.isListening());
    auto options = loopbackOptions (server, "/silent");
    // Sets the bound checked at the end: 5000 + 3000 = 8000 ms.
    options.timeoutMs = 5000;
    bool called = false;
    double destroyedInMs = 0;
    {
        auto checker = std::make_unique<UpdateChecker> ("test UpdateChecker", options);
        checker->start ([&called] (const UpdateChecker::Result&) { called = true; });
        // The request has to be at the server before the checker goes, or there would be nothing
        // under way to cancel.
        while (server.requests().empty())
            juce::Thread::sleep (10);
        const auto before = juce::Time::getMillisecondCounterHiRes();
        checker.reset();
        destroyedInMs = juce::Time::getMillisecondCounterHiRes() - before;
    }
    // The checker waits for its thread at most the time-out and 3 s.
    EXPECT_LT (destroyedInMs, 8000.0);
    EXPECT_FALSE (called);
}
