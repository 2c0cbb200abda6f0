/*
 * Builds a version badge over an update checker whose requests are served from a string in memory.
 * The checker calls back into the rig for its settings file and for each request, so an answer has
 * to be set before the check that should see it. Links opened and text copied through the badge's
 * hooks land in two vectors for the test to read afterwards.
 */
#pragma once

#include "appkit/UpdateChecker.h"
#include "appkit/about/VersionBadge.h"
#include "face/about/AboutTheProduct.h"
#include "tests/support/Fixtures.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vesper::test
{
/** The edition's badge on a checker whose answers come from memory (no network), with an
    update settings file of its own and the panel's launcher and clipboard recorded. */
class AboutRig
{
public:
    /** A request answering `body`, or failing to connect when `body` is empty. */
    struct CannedRequest final : quillmark::appkit::UpdateRequest
    {
        std::string body;
        std::size_t position = 0;
        bool open() override { return ! body.empty(); }
        int statusCode() override { return 200; }
        // Hands out the body in pieces and returns 0 once it is used up: a 10-byte body read
        // through a 4-byte buffer gives 4, 4 and 2.
        int read (char* buffer, int byteCount) override
        {
            const auto n = std::min<std::size_t> ((std::size_t) byteCount, body.size() - position);
            std::copy_n (body.data() + position, n, buffer);
            position += n;
            return (int) n;
        }
        bool isComplete() override { return position == body.size(); }
        void cancel() override {}
    };

    explicit AboutRig (const juce::String& version = "1.0.0", quillmark::appkit::AboutConfig config = edition())
        : checker ("test UpdateChecker", optionsFor (version)), badge (checker, std::move (config), "Standalone")
    {
        // Passing true keeps the query parameters, so the recorded link can be compared in full.
        badge.seams.launch = [this] (const juce::URL& url) {
            launched.push_back (url.toString (true));
            return true;
        };
        badge.seams.copyText = [this] (const juce::String& text) { copied.push_back (text); };
        badge.seams.language = "en";
    }

    static quillmark::appkit::AboutConfig edition() { return meridian::face::aboutTheProduct ("VesperAmp", true, {}); }

    /** The maker's answer naming a latest version ("" makes the request fail). */
    void answerWith (const juce::String& latest)
    {
        *body = latest.isEmpty() ? std::string() : R"({"schema":1,"latest":")" + latest.toStdString() + R"(","outdated":false)" + extra + "}";
    }

    // Order matters from here down: the settings file lives in the folder, and the checker is
    // declared after the settings and the answer its callbacks use, so it is destroyed before
    // them.
    TemporaryFolder folder;
    juce::PropertiesFile settings { folder.get().getChildFile ("update.settings"), juce::PropertiesFile::Options() };
    std::shared_ptr<std::string> body = std::make_shared<std::string>();
    // Raw JSON that answerWith puts before the closing brace. It must start with a comma when not
    // empty, and be set before that call.
    std::string extra;
    quillmark::appkit::UpdateChecker checker;
    quillmark::appkit::VersionBadge badge;
    std::vector<juce::String> launched;
    std::vector<juce::String> copied;

private:
    quillmark::appkit::UpdateChecker::Options optionsFor (const juce::String& version)
    {
        quillmark::appkit::UpdateChecker::Options options;
        options.productName = "VesperAmp";
        options.currentVersion = version;
        options.productId = "tollandrook-vesper-amp";
        options.downloadPage = "https://www.tollandrook.com/quillmark/guitar-amps/vesper-amp?utm_source=vesper-amp&utm_medium=app";
        options.settingsFile = [this] { return &settings; };
        // The answer is copied when the request is made, so a later answerWith affects the next
        // request and not one already running.
        options.makeRequest = [this] (const juce::String&, const juce::String&, int) {
            auto request = std::make_unique<CannedRequest>();
            request->body = *body;
            return request;
        };
        return options;
    }
};
} // namespace vesper::test
