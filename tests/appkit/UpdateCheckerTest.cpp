/*
 * Runs the update checker against replies from memory, so no test needs the network. The options
 * carry a makeRequest function that notes what would be sent and hands back a canned request; the
 * checker opens it, reads the body and turns it into a result. check answers its caller directly,
 * while start works on the checker's thread and delivers through the message loop, which the test
 * has to pump. With a settings file attached, the checker also clears unusable entries when it is
 * made and records its checks there.
 */
#include "appkit/UpdateChecker.h"
#include "appkit/UpdateSettings.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using quillmark::appkit::UpdateChecker;
using quillmark::appkit::UpdateSettings;

namespace
{
/** A request that answers from memory. */
struct CannedRequest final : UpdateChecker::Request
{
    // False plays a service that cannot be connected to.
    bool opens = true;
    int status = 200;
    std::string body;
    // False plays a connection that broke off: the body can be read to its end, yet isComplete
    // still says no.
    bool complete = true;
    // Bytes handed out so far; it only grows and does not pass body.size().
    std::size_t position = 0;

    bool open() override { return opens; }
    int statusCode() override { return status; }
    // Hands out the next part of the body and returns 0 once all of it is read: a body of 10 bytes
    // read 4 at a time gives 4, 4, 2, 0. byteCount must not be negative, as the cast would make it
    // huge.
    int read (char* buffer, int byteCount) override
    {
        const auto n = std::min<std::size_t> (static_cast<std::size_t> (byteCount), body.size() - position);
        std::copy_n (body.data() + position, n, buffer);
        position += n;
        return static_cast<int> (n);
    }
    // A reader that stops early, at a size limit for instance, gets false, because position has
    // not reached the end.
    bool isComplete() override { return complete && position == body.size(); }
    void cancel() override {}
};

// Holds the arguments of the latest makeRequest call and the number of calls; a count of 0 proves
// that nothing was sent.
struct Sent
{
    juce::String url, headers;
    int timeoutMs = 0;
    int count = 0;
};

// The function stored in the options copies body and status but keeps only the pointer to sent, so
// the Sent must outlive each check made with them. Pass null when the request itself does not
// matter.
UpdateChecker::Options makerOptions (const std::string& body, Sent* sent = nullptr, int status = 200)
{
    UpdateChecker::Options options;
    options.productName = "vesper amp";
    options.currentVersion = "1.0.0";
    options.productId = "tollandrook-vesper-amp";
    // Offered as the link whenever the answer brings no usable one of its own.
    options.downloadPage = "https://www.tollandrook.com/vesper-amp?utm_source=vesper-amp&utm_medium=app";
    options.makeRequest = [body, sent, status] (const juce::String& url, const juce::String& headers, int timeoutMs)
    {
        // The old count is read before the whole struct is overwritten, so it goes up by one with
        // each request.
        if (sent != nullptr)
            *sent = { url, headers, timeoutMs, sent->count + 1 };
        auto request = std::make_unique<CannedRequest>();
        request->body = body;
        request->status = status;
        return request;
    };
    return options;
}

// Makes a new checker for each call, so nothing is carried over from an earlier check, and needs
// no message loop.
UpdateChecker::Result checkOnce (const UpdateChecker::Options& options)
{
    UpdateChecker checker ("test UpdateChecker", options);
    return checker.check();
}

// extra goes in as it is before the closing brace, so it must bring its own leading comma: with
// ,"notes":5 the text ends in "outdated":false,"notes":5}.
std::string answer (const std::string& latest, const std::string& extra = {})
{
    return R"({"schema":1,"latest":")" + latest + R"(","outdated":false)" + extra + "}";
}
} // namespace

TEST (UpdateChecker, VersionsHaveThreeGroupsOfDigits)
{
    struct Case { const char* candidate; const char* current; bool newer; };
    // Groups compare as numbers, so V1.10.0 is newer than 1.9.0 although it sorts lower as text. A
    // candidate with two or four groups, a letter or a group of seven digits is not newer than
    // anything here. Neither is 0.0.0, even against an empty running version.
    const Case cases[] {
        { "1.0.1", "1.0.0", true },   { "v2.0.0", "1.9.9", true },   { "V1.10.0", "1.9.0", true },
        { "1.0.10", "1.0.0", true },  { "1.0.0", "1.0.0", false },   { "0.9.9", "1.0.0", false },
        { "1.0", "0.0.1", false },    { "1.0.0.1", "0.0.1", false }, { "1.a.0", "0.0.1", false },
        { "1234567.0.0", "0.0.1", false }, { "", "1.0.0", false },    { "0.0.0", "", false },
        // A running version that is not one (a local build) is older than any release.
        { "2.0.0", "bad", true },     { "2.0.0", "", true },         { "2.0.0", "v", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UpdateChecker::isNewer (c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;

    // The lenient reading keeps the leading groups it can read and fills up with zeros: 2.x gives
    // 2, 0, 0. Text after the third group is ignored. A group of seven digits spoils the whole, so
    // 1.1234567.0 gives three zeros and not 1, 0, 0.
    const struct { const char* text; std::array<int, 3> triple; } lenient[] {
        { "v1.0", { 1, 0, 0 } }, { "1.2.3.4", { 1, 2, 3 } }, { "v", { 0, 0, 0 } }, { "2.x", { 2, 0, 0 } },
        { "1.1234567.0", { 0, 0, 0 } }, { "", { 0, 0, 0 } }, { "10.20.30-beta", { 10, 20, 30 } },
    };
    for (const auto& c : lenient)
        EXPECT_EQ (UpdateChecker::parseVersionTriple (c.text), c.triple) << c.text;

    // The strict form has no prefix, no leading zeros, no spaces and at most six digits in the
    // first group, and it is not 0.0.0. The maker's answer has to use it, as the table of answers
    // below shows.
    for (const char* good : { "1.20.0", "0.0.1", "999999.0.0" })
        EXPECT_TRUE (UpdateChecker::isCanonicalVersion (good)) << good;
    for (const char* bad : { "1.02.0", "v1.2.0", "1.2", "0.0.0", "1.2.3.4", "1234567.0.0", " 1.2.3", "1..2" })
        EXPECT_FALSE (UpdateChecker::isCanonicalVersion (bad)) << bad;
}

TEST (UpdateChecker, AsksTheMakersServiceWithItsPathQueryAndAgent)
{
    Sent sent;
    auto options = makerOptions (answer ("1.0.1"), &sent);
    // Short and with a prefix on purpose: the query must carry the full form, v=1.0.0.
    options.currentVersion = "v1.0";
    const auto result = checkOnce (options);
    EXPECT_EQ (sent.url, "https://www.tollandrook.com/api/latest?product=tollandrook-vesper-amp&v=1.0.0");
    // The product name is "vesper amp"; its space is left out of the agent.
    EXPECT_EQ (sent.headers, "User-Agent: vesperamp-UpdateChecker\r\nAccept: application/json");
    // The options do not set a timeout, so this is the default.
    EXPECT_EQ (sent.timeoutMs, 5000);
    EXPECT_TRUE (result.ok && result.newer && result.reached);

    // Options that would send the request elsewhere send nothing.
    const struct { const char* productId; const char* serviceBase; } refused[] {
        { "Tollandrook", "https://www.tollandrook.com" }, { "-vesper", "https://www.tollandrook.com" },
        { "vesper amp", "https://www.tollandrook.com" },  { "vesper&x=1", "https://www.tollandrook.com" },
        { "vesper", "http://www.tollandrook.com" },       { "vesper", "https://" },
        { "vesper", "https://www.tollandrook.com/" },     { "vesper", "https://.tollandrook.com" },
        { "vesper", "https://evil.com@tollandrook.com" }, { "vesper", "https://tollandrook.com." },
    };
    for (const auto& c : refused)
    {
        // A new record for each row, so a count of 0 speaks for that row alone.
        Sent none;
        auto bad = makerOptions (answer ("1.0.1"), &none);
        bad.productId = c.productId;
        bad.serviceBase = c.serviceBase;
        const auto r = checkOnce (bad);
        EXPECT_EQ (none.count, 0) << c.productId << " " << c.serviceBase;
        // Refused before a request is made, so the service does not count as reached either.
        EXPECT_FALSE (r.ok || r.reached);
    }
    auto tooLong = makerOptions (answer ("1.0.1"), &sent);
    // Each character is allowed by itself; the length of 65 is what gets this id refused.
    tooLong.productId = juce::String::repeatedString ("a", 65);
    EXPECT_FALSE (checkOnce (tooLong).reached);
}

TEST (UpdateChecker, ReadsTheMakersAnswerStrictly)
{
    const std::string page = "https://www.tollandrook.com/vesper-amp?utm_source=vesper-amp&utm_medium=app";
    const std::string fiveThousand (5000, 'n');
    // A bad version, a wrong type or text that is not strict JSON sinks the whole answer and
    // leaves url and notes empty. A bad url only swaps the link for the download page, even when
    // it is a number. notes is stricter: a number refuses the answer, while null counts as absent.
    // A link on the service's own host is kept as written, whatever the case of its letters.
    const struct { const char* name; std::string body; bool ok; bool newer; std::string url; std::string notes; } cases[] {
        { "numeric comparison", answer ("1.0.10"), true, true, page, "" },
        { "same version", answer ("1.0.0"), true, false, page, "" },
        { "two-digit minor", answer ("1.20.0"), true, true, page, "" },
        { "leading zero", answer ("1.02.0"), false, false, "", "" },
        { "leading v", answer ("v1.2.0"), false, false, "", "" },
        { "two groups", answer ("1.2"), false, false, "", "" },
        { "zero version", answer ("0.0.0"), false, false, "", "" },
        { "schema 2", R"({"schema":2,"latest":"1.0.1","outdated":true})", false, false, "", "" },
        { "schema as text", R"({"schema":"1","latest":"1.0.1","outdated":true})", false, false, "", "" },
        { "no outdated", R"({"schema":1,"latest":"1.0.1"})", false, false, "", "" },
        { "outdated as text", R"({"schema":1,"latest":"1.0.1","outdated":"yes"})", false, false, "", "" },
        { "latest as number", R"({"schema":1,"latest":1,"outdated":true})", false, false, "", "" },
        { "notes as number", answer ("1.0.1", R"(,"notes":5)"), false, false, "", "" },
        { "null notes", answer ("1.0.1", R"(,"notes":null)"), true, true, page, "" },
        { "own page", answer ("1.0.1", R"(,"url":"https://WWW.tollandrook.com/dl?v=1.0.1#mac")"), true, true,
          "https://WWW.tollandrook.com/dl?v=1.0.1#mac", "" },
        { "origin alone", answer ("1.0.1", R"(,"url":"https://www.tollandrook.com")"), true, true, "https://www.tollandrook.com", "" },
        { "plain http", answer ("1.0.1", R"(,"url":"http://www.tollandrook.com/dl")"), true, true, page, "" },
        { "foreign host", answer ("1.0.1", R"(,"url":"https://evil.example/dl")"), true, true, page, "" },
        { "longer host", answer ("1.0.1", R"(,"url":"https://www.tollandrook.com.evil.example/")"), true, true, page, "" },
        { "user part", answer ("1.0.1", R"(,"url":"https://www.tollandrook.com@evil.example/")"), true, true, page, "" },
        { "space in url", answer ("1.0.1", R"(,"url":"https://www.tollandrook.com/a b")"), true, true, page, "" },
        { "url as number", answer ("1.0.1", R"(,"url":7)"), true, true, page, "" },
        { "long notes", answer ("1.0.1", R"(,"notes":")" + fiveThousand + "\""), true, true, page, fiveThousand.substr (0, 1000) },
        { "override mark", answer ("1.0.1", R"(,"notes":"Safe\u202egnp.exe \u200bfix")"), true, true, page, "Safegnp.exe fix" },
        { "duplicate key", R"({"schema":1,"latest":"1.0.1","outdated":false,"latest":"9.0.0"})", false, false, "", "" },
        { "nested", answer ("1.0.1", R"(,"x":{"y":[1]})"), false, false, "", "" },
        { "huge number", answer ("1.0.1", ",\"x\":" + std::string (1'000'000, '9')), false, false, "", "" },
        { "bad UTF-8", answer ("1.0.1", ",\"notes\":\"\xe2\x28\xa1\""), false, false, "", "" },
        { "NUL byte", answer ("1.0.1") + std::string (1, '\0'), false, false, "", "" },
        { "not JSON", "<html>busy</html>", false, false, "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = checkOnce (makerOptions (c.body));
        EXPECT_EQ (r.ok, c.ok);
        // newer comes from comparing latest with the running 1.0.0, not from the outdated field:
        // answer writes false there, and 1.0.10 is newer all the same.
        EXPECT_EQ (r.newer, c.newer);
        // reached speaks of the connection and not of the content, so it is true for the refused
        // bodies too.
        EXPECT_TRUE (r.reached);
        EXPECT_EQ (r.url, juce::String (c.url));
        EXPECT_EQ (r.notes, juce::String (c.notes));
        // A version is given exactly when the answer was accepted, so a refused one leaves nothing
        // to announce.
        EXPECT_EQ (r.latest.isNotEmpty(), c.ok);
    }

    // Without a download page the service's own origin is offered.
    auto options = makerOptions (answer ("1.0.1", R"(,"url":"https://evil.example/")"));
    // The answer's link is foreign and now the download page is missing too, so the last fallback
    // is used.
    options.downloadPage = {};
    EXPECT_EQ (checkOnce (options).url, "https://www.tollandrook.com");
}

TEST (UpdateChecker, FailedAnswersSayWhetherTheServiceWasReached)
{
    // A 404 is still an answer: the body would be good but is not used, and the service counts as
    // reached.
    EXPECT_FALSE (checkOnce (makerOptions (answer ("1.0.1"), nullptr, 404)).ok);
    EXPECT_TRUE (checkOnce (makerOptions (answer ("1.0.1"), nullptr, 404)).reached);

    auto options = makerOptions ({});
    options.makeRequest = [] (const juce::String&, const juce::String&, int)
    {
        auto request = std::make_unique<CannedRequest>();
        request->opens = false;
        return request;
    };
    const auto refused = checkOnce (options);
    EXPECT_FALSE (refused.ok || refused.reached);

    options.makeRequest = [] (const juce::String&, const juce::String&, int)
    {
        auto request = std::make_unique<CannedRequest>();
        request->body = answer ("1.0.1");
        // The body is whole and valid, and only isComplete says no; that is enough to refuse it.
        request->complete = false;
        return request;
    };
    EXPECT_FALSE (checkOnce (options).ok);
    // No request object at all is handled like a service that was not reached.
    options.makeRequest = [] (const juce::String&, const juce::String&, int) { return std::unique_ptr<UpdateChecker::Request>(); };
    EXPECT_FALSE (checkOnce (options).reached);

    // A body of 1 MiB is never complete, whatever it holds.
    auto big = answer ("1.0.1");
    // Spaces after the opening brace keep the JSON valid, so only the size can decide. The text is
    // filled up to exactly 2^20 = 1048576 bytes; with one space less, 1048575, it passes.
    big.insert (1, std::string ((1u << 20) - big.size(), ' '));
    ASSERT_EQ (big.size(), 1u << 20);
    EXPECT_FALSE (checkOnce (makerOptions (big)).ok);
    big.erase (1, 1);
    EXPECT_TRUE (checkOnce (makerOptions (big)).ok);
}

namespace
{
// An empty product id with a repository turns the check to GitHub. An empty prefix asks for the
// latest release, which comes as one object; a set prefix asks for the list and picks the tags
// that begin with it. The running version here is 1.3.0.
UpdateChecker::Options githubOptions (const std::string& body, const juce::String& prefix, Sent* sent = nullptr)
{
    auto options = makerOptions (body, sent);
    options.productId = {};
    options.repository = "tollandrook/vesper";
    options.tagPrefix = prefix;
    options.currentVersion = "1.3.0";
    return options;
}
} // namespace

TEST (UpdateChecker, ReleaseListsChooseTheHighestUsableTag)
{
    // The draft 1.4.0 and the prerelease 1.3.10 are passed over, and so are 0.0.0, the tag without
    // a version, the one with a capital A and the bare 7. That leaves 1.3.2 and 1.3.9, whose tag
    // is trimmed first. Of the two entries for 1.3.9 the first wins, so its name and link are
    // used.
    const std::string list = R"([
        {"tag_name":"amp-v1.4.0","draft":true,"name":"draft","html_url":"https://github.com/tollandrook/vesper/releases/tag/amp-v1.4.0"},
        {"tag_name":"amp-1.3.2","name":"older","html_url":"https://github.com/tollandrook/vesper/releases/tag/amp-1.3.2"},
        {"tag_name":"amp-v1.3.10","prerelease":true,"name":"pre"},
        {"tag_name":" amp-1.3.9 ","name":"Tone \u202eupdate\u2066","html_url":"https://github.com/tollandrook/vesper/releases/tag/amp-1.3.9"},
        {"tag_name":"amp-0.0.0"}, {"tag_name":"amp-"}, {"tag_name":"Amp-9.0.0"}, 7, {"tag_name":"amp-1.3.9","name":"second"}])";
    Sent sent;
    const auto r = checkOnce (githubOptions (list, "amp-", &sent));
    EXPECT_EQ (sent.url, "https://api.github.com/repos/tollandrook/vesper/releases?per_page=20");
    EXPECT_EQ (sent.headers, "User-Agent: vesperamp-UpdateChecker\r\nAccept: application/vnd.github+json\r\nX-GitHub-Api-Version: 2022-11-28");
    EXPECT_TRUE (r.ok && r.newer && r.reached);
    EXPECT_EQ (r.latest, "1.3.9");
    // The release's name serves as the notes, without its two direction marks.
    EXPECT_EQ (r.notes, "Tone update");
    EXPECT_EQ (r.url, "https://github.com/tollandrook/vesper/releases/tag/amp-1.3.9");

    // The release's link and name come from outside too: a foreign link gives the releases page.
    const std::string foreign = R"([{"tag_name":"amp-1.4.0","name":"\u200bx","html_url":"https://evil.example/amp"}])";
    const auto f = checkOnce (githubOptions (foreign, "amp-"));
    EXPECT_EQ (f.url, "https://github.com/tollandrook/vesper/releases");
    EXPECT_EQ (f.notes, "x");

    // Without a prefix the reply is a single object. 1.2.0 is older than the running 1.3.0, so the
    // result is good but not newer, and the plain http link gives way to the page of the latest
    // release.
    const auto latest = checkOnce (githubOptions (R"({"tag_name":"v1.2.0","name":"Old","html_url":"http://github.com/x"})", {}, &sent));
    EXPECT_EQ (sent.url, "https://api.github.com/repos/tollandrook/vesper/releases/latest");
    EXPECT_TRUE (latest.ok);
    EXPECT_FALSE (latest.newer);
    EXPECT_EQ (latest.latest, "1.2.0");
    EXPECT_EQ (latest.url, "https://github.com/tollandrook/vesper/releases/latest");

    // In turn: nothing but a draft, a tag with two groups, a list cut short, very deep nesting and
    // a byte that is not UTF-8.
    for (const std::string& bad : { std::string (R"([{"tag_name":"amp-v1.4.0","draft":true}])"), std::string ("{\"tag_name\":\"1.2\"}"),
                                   std::string ("[1,2"), std::string (200'000, '['), std::string ("[\"\xff\"]") })
    {
        // The prefix follows from the body: a text that opens with a brace is one release and is
        // asked for without a prefix, the others are lists.
        const auto r2 = checkOnce (githubOptions (bad, bad.front() == '{' ? "" : "amp-"));
        EXPECT_FALSE (r2.ok) << bad.substr (0, 40);
        EXPECT_TRUE (r2.reached);
    }

    // Only an owner and a name joined by one slash will do. More path parts, a step upwards, a
    // query or a fragment would change the address, so nothing is sent.
    for (const char* repository : { "", "tollandrook", "tollandrook/vesper/../x", "../vesper", "a/b?x=1", "a/b#c" })
    {
        Sent none;
        auto options = githubOptions ("{}", {}, &none);
        options.repository = repository;
        EXPECT_FALSE (checkOnce (options).reached) << repository;
        EXPECT_EQ (none.count, 0) << repository;
    }
}

namespace
{
/** The update settings file of one test, with the checker options that point at it. */
struct UpdateFile
{
    // Declared before file, whose path is built from it. Members are destroyed in reverse, so the
    // file object goes while its folder is still there.
    vesper::test::TemporaryFolder folder;
    juce::PropertiesFile file { folder.get().getChildFile ("update.settings"), juce::PropertiesFile::Options() };

    UpdateChecker::Options attach (UpdateChecker::Options options)
    {
        // The function holds this, so the UpdateFile must outlive the checkers that get these
        // options; the tests declare it first for that reason.
        options.settingsFile = [this] { return &file; };
        return options;
    }

    /** Empties the file on disk too: a checker reloads it when it is made. */
    void empty()
    {
        file.clear();
        ASSERT_TRUE (file.save());
    }
};

/** Runs one check on the checker's thread and waits for its delivery on the message thread. */
UpdateChecker::Result deliveredResult (UpdateChecker& checker)
{
    int calls = 0;
    UpdateChecker::Result delivered;
    // The callback comes through the message loop, so calls stays 0 until the messages are pumped
    // below.
    checker.start ([&] (const UpdateChecker::Result& r) { delivered = r; ++calls; });
    EXPECT_TRUE (vesper::test::pumpMessagesUntil ([&] { return calls > 0; }, 10'000));
    // The condition is never met, so the loop runs for another 20 ms; a second delivery would be
    // counted and fail the check below.
    vesper::test::pumpMessagesUntil ([] { return false; }, 20);
    EXPECT_EQ (calls, 1);
    return delivered;
}
} // namespace

TEST (UpdateChecker, RecordsWhatAReachedServiceSaid)
{
    UpdateFile store;
    {
        UpdateChecker checker ("test UpdateChecker", store.attach (makerOptions (answer ("1.0.10"))));
        EXPECT_TRUE (deliveredResult (checker).newer);
        // 1.0.10 is newer than the running 1.0.0, so it is remembered together with the time of
        // the check.
        EXPECT_EQ (store.file.getValue ("updateLastSeenLatest"), "1.0.10");
        EXPECT_NEAR (static_cast<double> (store.file.getValue ("updateLastCheckEpoch").getLargeIntValue()),
                     static_cast<double> (juce::Time::currentTimeMillis()), 60'000.0);
    }
    {
        UpdateChecker checker ("test UpdateChecker", store.attach (makerOptions (answer ("1.0.0"))));
        EXPECT_TRUE (deliveredResult (checker).ok);
        // The new answer is not newer than the running version, so the 1.0.10 remembered by the
        // check before is taken out again.
        EXPECT_FALSE (store.file.containsKey ("updateLastSeenLatest"));
    }

    // Bad answers record the time of the check and nothing else.
    for (const std::string& bad : { std::string (R"({"schema":2,"latest":"1.0.1","outdated":true})"),
                                   std::string (R"({"schema":1,"schema":1,"latest":"9.0.0","outdated":true})"),
                                   std::string ("{\"schema\":1,\"latest\":\"9.0.0\",\"outdated\":true,\"x\":[") + std::string (10000, '[') + "}",
                                   std::string ("{\"schema\":1,\"latest\":\"9.0.0\x80\",\"outdated\":true}") })
    {
        // Cleared in each round, so a key found afterwards comes from this round's check.
        store.empty();
        UpdateChecker checker ("test UpdateChecker", store.attach (makerOptions (bad)));
        EXPECT_FALSE (deliveredResult (checker).ok);
        // The service did answer, so the time is kept, but no bad reply may leave 9.0.0 behind as
        // a version to announce.
        EXPECT_EQ (store.file.getAllProperties().getAllKeys(), juce::StringArray ({ "updateLastCheckEpoch" })) << bad.substr (0, 60);
    }

    // A release list that gave no version does not count as a check.
    store.empty();
    UpdateChecker checker ("test UpdateChecker", store.attach (githubOptions ("[]", "amp-")));
    EXPECT_FALSE (deliveredResult (checker).ok);
    // Not even the time is stored, unlike for the bad answers above, so no recent check stands in
    // the way of the next one.
    EXPECT_EQ (store.file.getAllProperties().size(), 0) << store.file.getAllProperties().getDescription();
}

TEST (UpdateChecker, ALaterCallerTakesOverARunningCheck)
{
    auto options = makerOptions (answer ("1.0.1"));
    options.makeRequest = [] (const juce::String&, const juce::String&, int)
    {
        // Keeps the first check running for 200 ms, so the second start meets it in progress.
        juce::Thread::sleep (200);
        auto request = std::make_unique<CannedRequest>();
        request->body = answer ("1.0.1");
        return request;
    };
    UpdateChecker checker ("test UpdateChecker", options);
    int first = 0, second = 0;
    checker.start ([&] (const UpdateChecker::Result&) { ++first; });
    // Adds 1 for a good result and 100 for a bad one, so a final 1 means a single delivery that
    // was good.
    checker.start ([&] (const UpdateChecker::Result& r) { second += r.ok ? 1 : 100; });
    EXPECT_TRUE (vesper::test::pumpMessagesUntil ([&] { return second > 0; }, 10'000));
    // Gives a stray call to the first callback, or a second one to the other, time to show up.
    vesper::test::pumpMessagesUntil ([] { return false; }, 50);
    EXPECT_EQ (first, 0);
    EXPECT_EQ (second, 1);
    // The callback is let go after the delivery, and with it whatever it captured.
    EXPECT_FALSE (checker.onResult);
}

TEST (UpdateChecker, SettingsNoCheckCouldHaveWrittenReadAsDefaults)
{
    UpdateFile store;
    // Taken once and passed to the functions below, so the results do not depend on how long the
    // test runs.
    const auto now = juce::Time::currentTimeMillis();
    // Three values that cannot be right: a word for a switch, a check one day ahead (86,400,000
    // ms) and a version without digits.
    store.file.setValue ("updateAutoCheck", "maybe");
    store.file.setValue ("updateLastCheckEpoch", juce::String (now + 86'400'000));
    store.file.setValue ("updateLastSeenLatest", "banana");
    ASSERT_TRUE (store.file.save());

    auto options = store.attach (makerOptions (answer ("1.0.0")));
    EXPECT_TRUE (UpdateSettings::isAutoCheckOn (store.file, options));
    EXPECT_EQ (UpdateSettings::lastCheckEpochMs (store.file, options, now), 0);
    EXPECT_EQ (UpdateSettings::lastSeenLatest (store.file, options), "");
    // The time in the future counts as 0, no check so far. Taken at face value it would hold the
    // next check back.
    EXPECT_TRUE (UpdateSettings::isCheckDue (store.file, options, now));

    // Making a checker removes the bad entries from the file itself, so none of the three keys is
    // left.
    UpdateChecker checker ("test UpdateChecker", options);
    for (const char* key : { "updateAutoCheck", "updateLastCheckEpoch", "updateLastSeenLatest" })
        EXPECT_FALSE (store.file.containsKey (key)) << key;
    EXPECT_EQ (store.file.getIntValue ("updateAutoCheck", 1), 1);

    // Both 0 and false switch the check off, whatever the time says. A time that is empty,
    // negative, mixed with letters or too long for an integer counts as no earlier check, so one
    // is due.
    const struct { const char* autoCheck; const char* epoch; bool due; } cases[] {
        { "0", "", false }, { "false", "", false }, { "1", "", true }, { "true", "-5", true },
        { "1", "12abc", true }, { "1", "99999999999999999999", true }, { "1", "now", true },
    };
    for (const auto& c : cases)
    {
        store.file.setValue ("updateAutoCheck", c.autoCheck);
        store.file.setValue ("updateLastCheckEpoch", c.epoch);
        EXPECT_EQ (UpdateSettings::isCheckDue (store.file, options, now), c.due) << c.autoCheck << " " << c.epoch;
    }
    // One second ago is too recent. Asked again with a time one interval later, the gap is the
    // interval plus 1000 ms, so a check is due.
    store.file.setValue ("updateLastCheckEpoch", juce::String (now - 1000));
    EXPECT_FALSE (UpdateSettings::isCheckDue (store.file, options, now));
    EXPECT_TRUE (UpdateSettings::isCheckDue (store.file, options, now + options.intervalMs));
}

TEST (UpdateChecker, ForgetsARememberedVersionThatIsNotNewerAndClampsItsTimeout)
{
    vesper::test::TemporaryFolder folder;
    juce::PropertiesFile file (folder.get().getChildFile ("update.settings"), juce::PropertiesFile::Options());
    // The same as the running version set below, so there is nothing left to announce and the
    // entry must go.
    file.setValue ("updateLastSeenLatest", "1.0.0");
    ASSERT_TRUE (file.save());

    UpdateChecker::Options options;
    options.currentVersion = "1.0.0";
    // Timeouts are held between 1000 and 30,000 ms: this 10 is raised to 1000, and the later
    // 100,000 is lowered to 30,000.
    options.timeoutMs = 10;
    // Points at a local declared before the checkers, so it is still there when they are
    // destroyed.
    options.settingsFile = [&file] { return &file; };
    {
        // Lives in a block of its own, so it has gone before the file is changed for the second
        // checker.
        UpdateChecker checker ("test UpdateChecker", options);
        EXPECT_EQ (checker.options().timeoutMs, 1000);
        EXPECT_FALSE (file.containsKey ("updateLastSeenLatest"));
    }

    file.setValue ("updateLastSeenLatest", "1.2.0");
    ASSERT_TRUE (file.save());
    options.timeoutMs = 100'000;
    UpdateChecker checker ("test UpdateChecker", options);
    EXPECT_EQ (checker.options().timeoutMs, 30'000);
    // 1.2.0 is newer than the running 1.0.0, so this time the entry survives the making of a
    // checker.
    EXPECT_EQ (file.getValue ("updateLastSeenLatest"), "1.2.0");
}
