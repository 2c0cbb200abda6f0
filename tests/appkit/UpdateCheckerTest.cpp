#include "appkit/UpdateChecker.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

using quillmark::appkit::UpdateChecker;

TEST (UpdateChecker, VersionsHaveThreeGroupsOfDigits)
{
    struct Case { const char* candidate; const char* current; bool newer; };
    const Case cases[] {
        { "1.0.1", "1.0.0", true },   { "v2.0.0", "1.9.9", true },   { "V1.10.0", "1.9.0", true },
        { "1.0.0", "1.0.0", false },  { "0.9.9", "1.0.0", false },   { "1.0", "0.0.1", false },
        { "1.0.0.1", "0.0.1", false }, { "1.a.0", "0.0.1", false },  { "1234567.0.0", "0.0.1", false },
        { "", "1.0.0", false },       { "2.0.0", "bad", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UpdateChecker::isNewer (c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
}

TEST (UpdateChecker, ForgetsARememberedVersionThatIsNotNewerAndClampsItsTimeout)
{
    vesper::test::TemporaryFolder folder;
    juce::PropertiesFile file (folder.get().getChildFile ("update.settings"), juce::PropertiesFile::Options());
    file.setValue ("updateLastSeenLatest", "1.0.0");
    ASSERT_TRUE (file.save());

    UpdateChecker::Options options;
    options.currentVersion = "1.0.0";
    options.timeoutMs = 10;
    options.settingsFile = [&file] { return &file; };
    {
        UpdateChecker checker ("test UpdateChecker", options);
        EXPECT_EQ (checker.options().timeoutMs, 1000);
        EXPECT_FALSE (file.containsKey ("updateLastSeenLatest"));
    }

    file.setValue ("updateLastSeenLatest", "1.2.0");
    ASSERT_TRUE (file.save());
    options.timeoutMs = 100'000;
    UpdateChecker checker ("test UpdateChecker", options);
    EXPECT_EQ (checker.options().timeoutMs, 30'000);
    EXPECT_EQ (file.getValue ("updateLastSeenLatest"), "1.2.0");
}
