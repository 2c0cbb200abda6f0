#include "appkit/UpdateAnswer.h"

#include <gtest/gtest.h>

#include <string>

using quillmark::appkit::UpdateAnswer;
using quillmark::appkit::UpdateOptions;

// A host name is case-insensitive: GitHub's link is kept as written whatever the case of its
// host, and only a link on GitHub's origin itself is kept.
TEST (UpdateAnswer, AGitHubLinkIsKeptWhateverTheCaseOfItsHost)
{
    UpdateOptions options;
    options.currentVersion = "1.0.0";
    options.repository = "tollandrook/vesper";
    const std::string latest = "https://github.com/tollandrook/vesper/releases/latest";
    const struct
    {
        const char* link;
        std::string url;
    } cases[] = {
        { "https://GITHUB.COM/tollandrook/vesper/releases/tag/v1.2.0", "https://GITHUB.COM/tollandrook/vesper/releases/tag/v1.2.0" },
        { "https://GitHub.com", "https://GitHub.com" },
        { "https://github.com?tab=readme", "https://github.com?tab=readme" },
        { "https://GITHUB.COM.evil.example/", latest },
        { "https://GITHUB.COM@evil.example/", latest },
        { "https://GITHUB.COM:8443/", latest },
        { "HTTPS://github.com/tollandrook/vesper", latest }, // the scheme is taken only as written
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        const auto body = std::string (R"({"tag_name":"v1.2.0","name":"Loud","html_url":")") + c.link + "\"}";
        const auto release = UpdateAnswer::fromGitHub (body.data(), body.size(), options);
        EXPECT_TRUE (release.ok);
        EXPECT_EQ (release.url, juce::String (c.url));
    }

    // The same in a release list.
    options.tagPrefix = "amp-";
    const std::string list = R"([{"tag_name":"amp-1.4.0","html_url":"https://GitHub.com"},{"tag_name":"amp-1.3.0"}])";
    const auto listed = UpdateAnswer::fromGitHub (list.data(), list.size(), options);
    EXPECT_TRUE (listed.ok);
    EXPECT_EQ (listed.latest, "1.4.0");
    EXPECT_EQ (listed.url, "https://GitHub.com");
}
