/*
 * Checks the credits as plain text, as widgets and as a complete list of what the program links.
 * Most tests start from one sample source, change a few fields and pass it to makeCreditsText() or
 * buildCredits(), which should agree on their first line. Two further tests compare the credits
 * table with the linked modules and with the shared libraries readelf finds in the program. The
 * last test lays the widgets out and paints them to prove that the texts fit.
 */
#include "LinkedModules.h"
#include "appkit/credits/BuildStamp.h"
#include "appkit/credits/CreditLines.h"
#include "appkit/credits/CreditWidgets.h"
#include "appkit/credits/CreditsTable.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <set>

using namespace quillmark::appkit;

namespace
{
/** The edition's about configuration as the credits see it, with this build's stamp. */
CreditsSource editionSource()
{
    // The dirty flag, builder, extra component and product repository stay at their defaults here,
    // so a test that needs one of those rows or links sets it on its own copy.
    CreditsSource source;
    source.productName = "VesperAmp";
    source.currentVersion = "1.0.0";
    source.credits = shippedCredits();
    source.commit = "1803587c";
    source.buildTime = 20261201153544;
    source.distribution = "Freeware";
    source.format = "Standalone";
    source.platform = "Linux";
    source.architecture = "x86_64";
    // The query is part of the test: the stamp and the button's text show the link without it and
    // without the final slash, while the button still opens the full link.
    source.productLink = "https://tollandrook.example/vesper-amp/?utm_source=vesper-amp&utm_medium=app";
    return source;
}

juce::StringArray linesOf (const juce::String& text)
{
    return juce::StringArray::fromLines (text);
}
} // namespace

TEST (Credits, TheProductRowTakesItsTagFromTheVersionLabel)
{
    struct Case
    {
        const char* version;
        const char* tag;
        bool isRelease;
    };
    // A build counts as a release when its tag keeps the whole version. "1.0.0-beta.2" loses its
    // suffix and is no release. "1.2-rc1" has only two numbers, keeps its suffix and counts as
    // one, as do "dev" and an empty version.
    const Case cases[] = {
        { "1.0.0-beta.2", "v1.0.0", false }, { "1.0.0", "v1.0.0", true }, { "dev", "dev", true },
        { "v1.2.3+build.9", "v1.2.3", false }, { "1.2-rc1", "v1.2-rc1", true }, { "", "", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.version);
        auto source = editionSource();
        source.currentVersion = c.version;
        const auto text = makeCreditsText (source);
        EXPECT_EQ (text.lines.front().tag, c.tag);
        EXPECT_EQ (text.isReleaseBuild, c.isRelease);
    }
}

TEST (Credits, TheEditionStampListsEveryRowThenTheBuildLines)
{
    auto source = editionSource();
    source.dirty = true;
    source.builder = "Ada";
    source.extraName = "core  ";
    source.extraVersion = "v0.70.0-12-g1a2b3c4";
    source.extraRepository = "example/core";
    const auto text = makeCreditsText (source);

    const auto lines = linesOf (text.stamp);
    // The 2 stands for the product and the extra component, which has a row only because extraName
    // is set. The three lines after the rows are distribution, build and link.
    const int rows = 2 + (int) creditsTable().size();
    ASSERT_EQ (lines.size(), rows + 3);
    EXPECT_TRUE (lines[0].startsWith ("VesperAmp ")) << lines[0];
    // The source holds the bare commit "1803587c"; the "g" in front is added for display, matching
    // the form of a describe text.
    EXPECT_TRUE (lines[0].contains (" v1.0.0 ") && lines[0].contains (" dirty ") && lines[0].contains (" g1803587c "));
    EXPECT_TRUE (lines[0].endsWith (")")) << "the product row ends with its build date";
    EXPECT_TRUE (lines[1].startsWith ("core ")) << "the extra row's name loses its trailing spaces";
    EXPECT_TRUE (lines[1].contains ("g1a2b3c4"));
    EXPECT_EQ (lines[rows], "Freeware");
    EXPECT_EQ (lines[rows + 1], juce::String::fromUTF8 ("Standalone · Linux x86_64 · Ada"));
    EXPECT_EQ (lines[rows + 2], "https://tollandrook.example/vesper-amp");

    // Columns line up: every row's tag starts where the product's does.
    const int tagColumn = lines[0].indexOf ("v1.0.0");
    for (int i = 0; i < rows; ++i)
    {
        // A row whose last columns are empty must not keep the padding meant for them.
        EXPECT_EQ (lines[i], lines[i].trimEnd());
        // A name too long for its column would put a letter just before the tag column, and a tag
        // that starts late would leave a blank in it. The two checks together pin the start of
        // each tag.
        EXPECT_EQ (lines[i][tagColumn - 1], ' ') << lines[i];
        EXPECT_NE (lines[i][tagColumn], ' ') << lines[i];
    }
}

TEST (Credits, EmptyStateAndHashColumnsTakeNoRoom)
{
    CreditsSource source;
    source.productName = "P";
    source.currentVersion = "1.0.0";
    // 5 is no valid moment, so the date column shows the bare digit.
    source.buildTime = 5;
    source.credits = { { "lib", "2.0", {}, {}, {} } };
    source.format = "F";
    const auto lines = linesOf (makeCreditsText (source).stamp);
    // Two rows, the empty distribution line and the build line; without a product link there is no
    // fifth line.
    ASSERT_EQ (lines.size(), 4);
    // The name column is as wide as "lib" and is followed by a gap of two, which puts four spaces
    // after "P". State and hash are empty in both rows, so the date follows the tag after a single
    // gap.
    EXPECT_EQ (lines[0], "P    v1.0.0  5");
    EXPECT_EQ (lines[1], "lib  2.0");
    EXPECT_EQ (lines[2], "");
    // Platform and architecture are empty, but the separator and the space between those two stay,
    // hence the two trailing spaces.
    EXPECT_EQ (lines[3], juce::String::fromUTF8 ("F ·  "));
}

TEST (Credits, TheWidgetsAreChildrenOfThePanelWithLinksWhereARepositoryIs)
{
    juce::Component panel;
    CreditWidgets widgets;
    auto source = editionSource();
    source.productRepository = "tollandrook/vesper-amp";
    buildCredits (panel, source, juce::Colour (0xffece9f6), juce::Colour (0xffb9a6ff), widgets);

    // No extra component is set, so the product's row is the only one added to the table's.
    ASSERT_EQ (widgets.rows.size(), 1 + creditsTable().size());
    EXPECT_TRUE (widgets.isReleaseBuild);
    const auto& product = *widgets.rows.front();
    ASSERT_NE (product.tagLink, nullptr);
    // toString (false) leaves out query parameters; the product link further down is compared with
    // toString (true) because its query has to survive.
    EXPECT_EQ (product.tagLink->getURL().toString (false), "https://github.com/tollandrook/vesper-amp/releases/tag/v1.0.0");
    ASSERT_NE (product.hashLink, nullptr);
    EXPECT_EQ (product.hashLink->getURL().toString (false), "https://github.com/tollandrook/vesper-amp/commit/1803587c");
    EXPECT_EQ (product.name->findColour (juce::Label::textColourId), juce::Colour (0xffece9f6));

    int links = 0;
    for (const auto& row : widgets.rows)
    {
        for (auto* cell : row->cells())
        {
            ASSERT_NE (cell, nullptr);
            EXPECT_EQ (cell->getParentComponent(), &panel);
        }
        // A cell is a link only where its row knows a repository, and each pointer that is set
        // adds one to the count.
        links += (row->tagLink != nullptr) + (row->hashLink != nullptr);
    }
    EXPECT_EQ (links, 3) << "the product's tag and commit and JUCE's tag";
    ASSERT_NE (widgets.productLinkButton, nullptr);
    EXPECT_EQ (widgets.productLinkButton->getButtonText(), "https://tollandrook.example/vesper-amp");
    EXPECT_EQ (widgets.productLinkButton->getURL().toString (true), editionSource().productLink);

    // Columns run left to right without overlap and every text fits its cell.
    for (std::size_t c = 1; c < 5; ++c)
        EXPECT_GE (widgets.columnX[c], widgets.columnX[c - 1] + widgets.columnWidth[c - 1] - 10);
    EXPECT_GT (widgets.creditsWidth, 300);
    EXPECT_LT (widgets.creditsWidth, 900);
    EXPECT_EQ (linesOf (widgets.buildStamp)[0], linesOf (makeCreditsText (source).stamp)[0]);

    // Without a product link there is no button, and the stamp ends with the build line: the
    // product's row, the table's rows and two closing lines make the table's size plus 3.
    CreditWidgets bare;
    juce::Component other;
    source.productLink = {};
    buildCredits (other, source, juce::Colours::white, juce::Colours::white, bare);
    EXPECT_EQ (bare.productLinkButton, nullptr);
    EXPECT_EQ (linesOf (bare.buildStamp).size(), (int) creditsTable().size() + 3);
}

TEST (Credits, EveryLinkedModuleHasACreditWithItsVersion)
{
    std::set<juce::String> credited;
    for (const auto& component : creditsTable())
    {
        SCOPED_TRACE (component.name);
        EXPECT_TRUE (component.version.isNotEmpty());
        EXPECT_TRUE (component.licence.isNotEmpty());
        for (const auto& module : component.pkgModules)
            credited.insert (module);
    }
    int modules = 0;
    for (const auto& module : linked::modules)
    {
        ++modules;
        EXPECT_TRUE (credited.count (module.name) == 1) << module.name << " is linked but has no credit";
        // Erasing each linked module leaves behind the names that are credited but not linked. It
        // also means that a module listed twice by the linker side would fail the second time.
        credited.erase (module.name);
    }
    // A module list that came out nearly empty would leave the loop with little to check.
    EXPECT_GE (modules, 10);
    // The message reads begin() of the set, which is valid only because the macro evaluates it on
    // failure, when the set has an entry.
    EXPECT_TRUE (credited.empty()) << credited.begin()->toStdString() << " is credited but not linked";
}

TEST (Credits, EverySharedLibraryTheProgramNeedsIsCreditedOrPartOfTheSystem)
{
#ifndef VESPER_APP_BINARY
    GTEST_SKIP() << "the stand-alone program is not built";
#else
    juce::ChildProcess readelf;
    if (! readelf.start (juce::StringArray { "readelf", "-d", VESPER_APP_BINARY }))
        GTEST_SKIP() << "readelf is not available";
    const auto dynamic = readelf.readAllProcessOutput();
    if (readelf.getExitCode() != 0)
        GTEST_SKIP() << "readelf could not read the program";

    // The C and C++ runtimes and the platform's own graphics and threading libraries.
    const std::set<juce::String> system { "libc", "libm", "libstdc++", "libgcc_s", "libdl", "libpthread", "librt", "libGL", "ld-linux-x86-64" };
    std::set<juce::String> credited;
    for (const auto& component : creditsTable())
        for (const auto& library : component.libraries)
            credited.insert (library);

    std::set<juce::String> needed;
    // An entry such as "(NEEDED) Shared library: [libm.so.6]" is cut after "[" and before ".so",
    // giving "libm", the form used by both sets of names.
    for (const auto& line : juce::StringArray::fromLines (dynamic))
        if (line.contains ("(NEEDED)"))
            needed.insert (line.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf (".so", false, false));
    // No entries at all would mean that the output was not understood, and the loop below would
    // then pass without checking anything.
    ASSERT_FALSE (needed.empty());
    for (const auto& library : needed)
        EXPECT_TRUE (system.count (library) == 1 || credited.count (library) == 1) << library << " is linked but has no credit";
    // The other way round is not required: the linker leaves out a library (libwebp, today)
    // while no code of the program calls it; the pkg-config check keeps stale rows out.
#endif
}

TEST (Credits, EveryCellFitsItsColumnWhenLaidOut)
{
    juce::Component panel;
    CreditWidgets widgets;
    auto source = editionSource();
    source.productRepository = "tollandrook/vesper-amp";
    // A dirty state and a builder fill columns and text that are otherwise empty, which makes the
    // layout wider.
    source.dirty = true;
    source.builder = "Ada";
    buildCredits (panel, source, juce::Colour (0xffece9f6), juce::Colour (0xffb9a6ff), widgets);

    const int rows = (int) widgets.rows.size();
    // Rows start 24 pixels from the left, so the extra 48 leaves the same margin on the right. The
    // second label ends at 18 * rows + 52, inside the height of 18 * rows + 60.
    panel.setSize (std::max (widgets.creditsWidth, 512) + 48, 18 * rows + 60);
    for (int i = 0; i < rows; ++i)
        widgets.rows[(std::size_t) i]->place (24, 5 + 18 * i, widgets.columnX, widgets.columnWidth, 18);
    widgets.distributionLabel->setBounds (14, 18 * rows + 16, 200, 18);
    widgets.buildLabel->setBounds (14, 18 * rows + 34, panel.getWidth() - 28, 18);

    for (const auto& row : widgets.rows)
        for (auto* cell : row->cells())
        {
            // Labels and link buttons share no call for their text, so each kind is asked in its
            // own way; another kind of cell would be measured as empty text.
            juce::String text;
            if (auto* label = dynamic_cast<juce::Label*> (cell))
                text = label->getText();
            else if (auto* link = dynamic_cast<juce::HyperlinkButton*> (cell))
                text = link->getButtonText();
            SCOPED_TRACE (text);
            EXPECT_LE (creditsFont().getStringWidthFloat (text), (float) cell->getWidth());
            EXPECT_LE (cell->getRight(), panel.getWidth() - 14);
        }

    const auto image = meridian::test::paintComponent (panel, 2.0f, juce::Colour (0xff111119));
    meridian::test::shotIfAsked (image, "credits-table");
    // The count uses the colour the panel was painted on, so an image with nothing drawn has no
    // ink and fails.
    EXPECT_GT (meridian::test::inkCount (image, juce::Colour (0xff111119)), 2000);
}
