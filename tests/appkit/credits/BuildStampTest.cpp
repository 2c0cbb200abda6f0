/*
 * Checks how a git describe text, a version string and a numeric build moment become the words
 * shown for a build, then checks the running build's own stamp. The first three tests feed tables
 * of input and expected text; the last compares the stamp with the checkout through a git child
 * process. The date test changes TZ for the whole process, so it makes the C library read the zone
 * again at its end.
 */
#include "appkit/credits/BuildDateText.h"
#include "appkit/credits/BuildStamp.h"
#include "appkit/credits/DescribeText.h"
#include "appkit/credits/VersionLabel.h"
#include "tests/support/EnvironmentScope.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace quillmark::appkit;

TEST (BuildStamp, DescribeTextsSplitIntoTagStateAndHash)
{
    struct Case
    {
        const char* text;
        const char* tag;
        const char* state;
        const char* hash;
    };
    // The tag ends at the first dash or space, so a leading "(local)" becomes the tag and a
    // leading dash leaves it empty. A hash counts only in the first word: "v1-dirty x-g123" yields
    // none. When both states apply, "local" comes before "dirty", whatever their order in the
    // text.
    const Case cases[] = {
        { "v0.70.0-12-g1a2b3c4-dirty", "v0.70.0", "dirty", "g1a2b3c4" },
        { "v0.70.0-12-g1a2b3c4-dirty (local)", "v0.70.0", "local+dirty", "g1a2b3c4" },
        { "(local) v0.70.0-12-g1a2b3c4", "(local)", "local", "" },
        { "  v0.70.0-12-g1a2b3c4 (local)  ", "v0.70.0", "local", "g1a2b3c4" },
        { "v0.70.0", "v0.70.0", "", "" },
        { "v5.3.0-gdeadbee", "v5.3.0", "", "gdeadbee" },
        { "-gabc", "", "", "" },
        { "1.0.0-beta.2", "1.0.0", "", "" },
        { "", "", "", "" },
        { "v1-dirty x-g123", "v1", "dirty", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto parts = parseDescribe (c.text);
        EXPECT_EQ (parts.tag, c.tag);
        EXPECT_EQ (parts.state, c.state);
        EXPECT_EQ (parts.hash, c.hash);
        EXPECT_TRUE (parts.date.isEmpty());
    }
}

TEST (BuildStamp, VersionLabelsGetOneLowerCaseV)
{
    const std::pair<const char*, const char*> cases[] = {
        { "1.0.0", "v1.0.0" }, { "V2.1", "v2.1" }, { "dev-build", "dev-build" }, { "", "" }, { " v1.2.3 ", "v1.2.3" },
    };
    for (const auto& [version, label] : cases)
        EXPECT_EQ (versionLabel (version), label) << version;
    // The core drops everything from the first "-" or "+", so a pre-release and a plain build
    // number both end at "v1.0.0".
    EXPECT_EQ (versionLabelCore ("1.0.0-beta.2+7"), "v1.0.0");
    EXPECT_EQ (versionLabelCore ("1.0.0+7"), "v1.0.0");
}

TEST (BuildStamp, BuildDatesReadInTheLocalZone)
{
    struct Case
    {
        const char* zone; // POSIX TZ: the offset is how far local time is *behind* UTC
        juce::int64 moment;
        const char* expected;
    };
    // The moment holds UTC digits, year first and seconds last. At 3:30 behind UTC, 15:35 becomes
    // 12:05; at 3:30 ahead, 23:00 on 31 December becomes 02:30 in the next year. An offset under a
    // minute shows as plain UTC. A number that is no real date, such as 29 February 2100 or hour
    // 24, comes back as its own digits.
    const Case cases[] = {
        { "UTC0", 20261201153544, "2026-12-01 15:35 (UTC)" },
        { "<+01>-1", 20261201153544, "2026-12-01 16:35 (UTC+1)" },
        { "<-0330>+3:30", 20261201153544, "2026-12-01 12:05 (UTC-3:30)" },
        { "<+0545>-5:45", 20261201153544, "2026-12-01 21:20 (UTC+5:45)" },
        { "UTC-3:30", 20261231230000, "2027-01-01 02:30 (UTC+3:30)" },
        { "UTC+5:45", 20260101010000, "2025-12-31 19:15 (UTC-5:45)" },
        { "<+00>-0:00:30", 20240229120000, "2024-02-29 12:00 (UTC)" },
        { "UTC0", 20230229120000, "20230229120000" },
        { "UTC0", 20261301000000, "20261301000000" },
        { "UTC0", 21000229000000, "21000229000000" },
        { "UTC0", 20000229000000, "2000-02-29 00:00 (UTC)" },
        { "UTC0", 20260431000000, "20260431000000" },
        { "UTC0", 20261201240000, "20261201240000" },
        { "UTC0", 20261201126000, "20261201126000" },
        { "UTC0", 20261201125960, "20261201125960" },
        { "UTC0", 2026120115354, "2026120115354" },
        { "UTC0", 0, "0" },
        { "UTC0", -20261201153544, "-20261201153544" },
    };
    vesper::test::EnvironmentScope environment;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.zone) + " " + juce::String (c.moment));
        environment.set ("TZ", juce::String (c.zone));
        EXPECT_EQ (buildDateText (c.moment), c.expected);
    }
    // Without tzset() the C library could keep using the zone of the table's last row in later
    // tests.
    environment.set ("TZ", std::nullopt);
    ::tzset();
}

TEST (BuildStamp, TheStampIsTheCheckedOutCommitAndARealMoment)
{
    const auto& stamp = thisBuild();
    // A moment that is no real date would come back as its digits, so a differing text proves the
    // date valid.
    EXPECT_NE (buildDateText (stamp.buildTime), juce::String (stamp.buildTime));
    EXPECT_GE (stamp.buildTime, 20260101000000LL);

    juce::ChildProcess git;
    if (! git.start (juce::StringArray { "git", "-C", VESPER_SOURCE_DIR, "rev-parse", "--short=8", "HEAD" }))
        GTEST_SKIP() << "git is not available";
    const auto head = git.readAllProcessOutput().trim();
    if (git.getExitCode() != 0 || head.isEmpty())
        GTEST_SKIP() << "the sources are not a git checkout";
    EXPECT_EQ (stamp.commit, head);
    // containsOnly() is also true of an empty string; the comparison with the non-empty head rules
    // that out.
    EXPECT_TRUE (stamp.commit.containsOnly ("0123456789abcdef"));
}
