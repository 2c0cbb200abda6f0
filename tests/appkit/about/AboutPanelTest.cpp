/*
 * Drives the about panel through a test rig that stands in for the update service, the settings,
 * the browser launcher and the clipboard. Most tests set the rig up, let its badge make a panel,
 * act on that panel and then read back its texts or what the rig recorded. Stored settings and the
 * language are set before the panel is made. Check results and triggered clicks arrive through the
 * message loop, so messages have to be pumped before their effects can be seen.
 */
#include "appkit/about/SupportPage.h"
#include "appkit/texts/LanguageTable.h"
#include "tests/support/AboutRig.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <map>

using namespace quillmark::appkit;
using vesper::test::AboutRig;

namespace
{
// Looks at direct children only and returns the first visible match, or null. The panel keeps
// ownership, so the pointer is good only while the panel lives.
juce::HyperlinkButton* linkShowing (AboutPanel& panel, const juce::String& text)
{
    for (auto* child : panel.getChildren())
        if (auto* link = dynamic_cast<juce::HyperlinkButton*> (child))
            if (link->isVisible() && link->getButtonText() == text)
                return link;
    return nullptr;
}

/** Runs one check and waits for its result. */
void check (AboutPanel& panel)
{
    // The disabled button is the sign that a check is under way, and the result enables it again.
    // Waiting for that is what makes the status line ready to read when this helper returns.
    panel.runCheck();
    EXPECT_FALSE (panel.getCheckButton().isEnabled());
    EXPECT_TRUE (vesper::test::pumpMessagesUntil ([&] { return panel.getCheckButton().isEnabled(); }, 10'000));
}

// The status has two places, and the download link wins when both are visible. An empty string
// means that neither is shown.
juce::String statusShown (AboutPanel& panel)
{
    if (panel.getDownloadLink().isVisible())
        return panel.getDownloadLink().getButtonText();
    return panel.getStatusLabel().isVisible() ? panel.getStatusLabel().getText() : juce::String();
}

/** The languages whose panel texts are longest, the longest first. */
juce::StringArray longestLanguages (int count)
{
    // A multimap, because two languages may have the same total length and a plain map would drop
    // one of them. The greater-than order puts the longest first, so the loop below can simply
    // take the first entries; a count above the number of tables gives them all.
    std::multimap<int, juce::String, std::greater<>> byLength;
    for (const auto& table : languageTables())
    {
        int length = 0;
        for (const auto& pair : table.pairs)
            length += pair.translated.length();
        byLength.emplace (length, table.code);
    }
    juce::StringArray codes;
    for (const auto& [length, code] : byLength)
        if (codes.size() < count)
            codes.add (code);
    return codes;
}

/** How far a component's text reaches past its box, in pixels (0 when it fits). */
int overflowOf (juce::Component& component)
{
    // Measures the text as one unwrapped line and rounds up, so that a fraction of a pixel too
    // much still counts as overflow.
    const auto widthOf = [] (const juce::Font& font, const juce::String& text) {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
    };
    if (auto* label = dynamic_cast<juce::Label*> (&component))
    {
        if (label->getText().isEmpty())
            return 0;
        const auto font = label->getFont();
        // Top justification is what tells the wrapped notice from the one-line labels. Its width
        // is given to the layout, so only the height can overflow.
        if (label->getJustificationType().testFlags (juce::Justification::top))
        {
            // The notice: wrapped lines within the box's height.
            juce::GlyphArrangement glyphs;
            glyphs.addJustifiedText (font, label->getText(), 0.0f, 0.0f, (float) label->getWidth(), juce::Justification::topLeft);
            return std::max (0, (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getBottom()) - label->getHeight());
        }
        // The worst of both directions counts: text 130 px wide in a label of 120 gives 10, even
        // when the height fits. The leading 0 keeps spare room from turning into a negative
        // result.
        return std::max ({ 0, widthOf (font, label->getText()) - label->getWidth(), (int) font.getHeight() - label->getHeight() });
    }
    if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&component))
    {
        // Room for the tick box beside the text: a toggle 24 px high gives min (20, 18) + 8 = 26
        // px, and from a height of 27 px on it stays at 28.
        const auto tick = std::min (20.0f, (float) toggle->getHeight() * 0.75f) + 8.0f;
        return std::max (0, widthOf (juce::Font (15.0f), toggle->getButtonText()) + (int) tick - toggle->getWidth());
    }
    if (auto* button = dynamic_cast<juce::TextButton*> (&component))
        return std::max (0, widthOf (juce::Font (15.0f), button->getButtonText()) + 8 - button->getWidth());
    // Other components, a juce::HyperlinkButton among them, are not measured and count as fitting;
    // for those the layout test checks only that their bounds lie inside the panel.
    return 0;
}
} // namespace

TEST (AboutPanel, TheSupportAddressCarriesTheEditionsSlugPlatformAndFormat)
{
    const struct
    {
        // The cases fix the slug's rules: letters become lower case, spaces and non-ASCII letters
        // drop out without a replacement, runs of hyphens shrink to one, and hyphens at either end
        // go. So "A--b-" first becomes "a-b-" and then "a-b", while an id of hyphens alone leaves
        // nothing.
        const char* id;
        const char* slug;
    } cases[] { { "--Vesper  Amp--", "vesperamp" }, { "vesper-amp", "vesper-amp" }, { "A--b-", "a-b" },
                { "---", "" },                     { "Ünïcode 7", "ncode7" },       { "", "" } };
    for (const auto& c : cases)
        EXPECT_EQ (SupportPage::slugOf (juce::String::fromUTF8 (c.id)), c.slug) << c.id;

    AboutRig rig;
    const auto panel = rig.badge.makePanel();
    const auto url = panel->getSupportUrl();
    // Passing false leaves the parameters out, so address and query are checked apart; the
    // launched address further down is compared with them included.
    EXPECT_EQ (url.toString (false), "https://www.tollandrook.com/feed-the-rook");
    EXPECT_EQ (url.getParameterNames(), juce::StringArray ({ "utm_source", "utm_medium", "from", "platform", "format" }));
    EXPECT_EQ (url.getParameterValues(), juce::StringArray ({ "vesper-amp", "app", "vesper-amp", "linux", "standalone" }));
    EXPECT_EQ (SupportPage::urlFor ("x", "https://a.example/p", "").getParameterNames(), juce::StringArray ({ "from", "platform" }));

    // The paw and the link both open it through the launcher.
    panel->getSupportHit().triggerClick();
    vesper::test::pumpMessagesUntil ([&] { return ! rig.launched.empty(); }, 2000);
    // An assertion rather than an expectation, since the next line reads the first entry and the
    // wait before it may have run out.
    ASSERT_EQ (rig.launched.size(), 1u);
    EXPECT_EQ (rig.launched[0], url.toString (true));
}

TEST (AboutPanel, TheStatusLineFollowsEachCheck)
{
    AboutRig rig;
    const auto panel = rig.badge.makePanel();
    EXPECT_EQ (statusShown (*panel), "");

    rig.answerWith ("1.0.0");
    // Not the check helper: the interim text can be seen only before messages are pumped, and the
    // helper pumps until the result is in.
    panel->runCheck();
    EXPECT_EQ (statusShown (*panel), "Checking for updates");
    EXPECT_TRUE (vesper::test::pumpMessagesUntil ([&] { return panel->getCheckButton().isEnabled(); }, 10'000));
    EXPECT_EQ (statusShown (*panel), "Up to date");
    EXPECT_EQ (panel->getStatusLabel().findColour (juce::Label::textColourId), juce::Colour (0xff7be29a));

    // With no update known yet, a failure is shown as such. The failure at the end of this test
    // comes after one was found and has to leave the line alone.
    rig.answerWith ("");
    check (*panel);
    EXPECT_EQ (statusShown (*panel), "Could not check (offline?)");

    // A newer release without its own page points at the download page.
    rig.answerWith ("1.2.0");
    check (*panel);
    EXPECT_EQ (statusShown (*panel), "Update available: v1.2.0, download");
    EXPECT_EQ (panel->addressOf (&panel->getDownloadLink()), panel->getReleasesLink());
    EXPECT_EQ (panel->getReleasesLink(), rig.checker.options().downloadPage);

    // Gives the release a page of its own, which then takes the place of the general download page
    // as the link's address.
    rig.extra = R"(,"url":"https://www.tollandrook.com/downloads/vesper-amp-1.3.0")";
    rig.answerWith ("1.3.0");
    check (*panel);
    EXPECT_EQ (statusShown (*panel), "Update available: v1.3.0, download");
    EXPECT_EQ (panel->addressOf (&panel->getDownloadLink()), "https://www.tollandrook.com/downloads/vesper-amp-1.3.0");

    // A failed check after that keeps the update line and its address.
    rig.answerWith ("");
    check (*panel);
    EXPECT_EQ (statusShown (*panel), "Update available: v1.3.0, download");
    // The click has to open the address kept from the last good check, not just show its text.
    panel->getDownloadLink().triggerClick();
    vesper::test::pumpMessagesUntil ([&] { return ! rig.launched.empty(); }, 2000);
    ASSERT_EQ (rig.launched.size(), 1u);
    EXPECT_EQ (rig.launched[0], "https://www.tollandrook.com/downloads/vesper-amp-1.3.0");
}

TEST (AboutPanel, AKnownReleaseShowsAtOnceAndAPreReleaseNamesItTheLatest)
{
    AboutRig rig ("1.0.0-beta.2");
    // Stored before the panel is made, because no check runs in this test: the panel can know of
    // 1.0.1 only from the settings. The running 1.0.0-beta.2 is what changes the wording from
    // "Update available" to "Latest release".
    rig.settings.setValue ("updateLastSeenLatest", "1.0.1");
    const auto panel = rig.badge.makePanel();
    EXPECT_EQ (statusShown (*panel), "Latest release: v1.0.1, download");
    EXPECT_EQ (panel->addressOf (&panel->getDownloadLink()), panel->getReleasesLink());

    // A stored version that is not above this one, or no version, shows nothing.
    AboutRig release;
    // One version equal to the running 1.0.0, one that is no version at all and one below it. Each
    // pass makes a new panel, so that the value just stored is the one it starts from.
    for (const char* stored : { "1.0.0", "banana", "0.9.0" })
    {
        release.settings.setValue ("updateLastSeenLatest", stored);
        EXPECT_EQ (statusShown (*release.badge.makePanel()), "") << stored;
    }
}

TEST (AboutPanel, AResultAfterThePanelOrTheBadgeIsGoneIsDropped)
{
    auto rig = std::make_unique<AboutRig>();
    rig->answerWith ("1.2.0");
    auto panel = rig->badge.makePanel();
    panel->runCheck();
    // The panel goes while its check may still be running, so the result has to find its way
    // without it.
    panel.reset();
    // The condition is never true, so this pumps for the full 200 ms and gives the late result
    // time to arrive.
    vesper::test::pumpMessagesUntil ([] { return false; }, 200);

    // With the badge gone, the button only disables itself.
    auto badge = std::make_unique<VersionBadge> (rig->checker, AboutRig::edition(), "Standalone");
    auto orphan = badge->makePanel();
    badge.reset();
    const auto before = statusShown (*orphan);
    EXPECT_EQ (before, "Update available: v1.2.0, download") << "the dropped result was still recorded";
    // Without a badge no check begins: the status does not even change to "Checking for updates",
    // and since no result will come, the button stays disabled.
    orphan->runCheck();
    EXPECT_FALSE (orphan->getCheckButton().isEnabled());
    EXPECT_EQ (statusShown (*orphan), before);
}

TEST (AboutPanel, AClickOnTheCreditsCopiesTheBuildStampAndSaysSoFor27Ticks)
{
    AboutRig rig;
    const auto panel = rig.badge.makePanel();
    const auto box = panel->getCreditsBox();
    // A point 30 px in from the right edge and 3 px up from the bottom, so the click lands in the
    // corner of the box and shows that all of it reacts, not just its middle.
    panel->mouseDown (meridian::test::mouseAt (*panel, box.toFloat().getBottomRight() - juce::Point<float> (30.0f, 3.0f)));
    ASSERT_EQ (rig.copied.size(), 1u);
    EXPECT_EQ (rig.copied[0], panel->getBuildStamp());
    EXPECT_TRUE (rig.copied[0].contains ("VesperAmp"));
    // Ticks are called by hand, so the test does not depend on a timer: after 26 the message still
    // shows, and the 27th takes it away.
    for (int i = 0; i < 26; ++i)
        panel->tick();
    EXPECT_TRUE (panel->isShowingCopied());
    panel->tick();
    EXPECT_FALSE (panel->isShowingCopied());

    // Outside the box nothing is copied.
    panel->mouseDown (meridian::test::mouseAt (*panel, { 20.0f, (float) box.getBottom() + 30.0f }));
    EXPECT_EQ (rig.copied.size(), 1u);
}

TEST (AboutPanel, HoveringALinkShowsItsFullAddressInTheStrip)
{
    AboutRig rig;
    const auto panel = rig.badge.makePanel();
    auto* product = linkShowing (*panel, "https://www.tollandrook.com/quillmark/guitar-amps/vesper-amp");
    ASSERT_NE (product, nullptr);
    // A juce::HyperlinkButton opens its own URL when clicked. Left empty, it does nothing by
    // itself, and one click gives exactly one launch through the panel.
    EXPECT_TRUE (product->getURL().isEmpty()) << "links open through the panel's launcher only";

    // The event is handed to the panel but belongs to the link, and the panel goes by that
    // component to choose the address to show.
    panel->mouseEnter (meridian::test::mouseAt (*product, { 2.0f, 2.0f }));
    EXPECT_EQ (panel->getHoverText(), rig.badge.getConfig().productLink);
    // Leaving another component leaves the strip alone; leaving the link clears it.
    panel->mouseExit (meridian::test::mouseAt (panel->getCheckButton(), { 2.0f, 2.0f }));
    EXPECT_EQ (panel->getHoverText(), rig.badge.getConfig().productLink);
    panel->mouseExit (meridian::test::mouseAt (*product, { 2.0f, 2.0f }));
    EXPECT_EQ (panel->getHoverText(), "");

    ASSERT_NE (panel->getBrandMark(), nullptr);
    // The brand mark is no link with a text of its own, yet it shows the same product address
    // while hovered.
    panel->mouseEnter (meridian::test::mouseAt (*panel->getBrandMark(), { 2.0f, 2.0f }));
    EXPECT_EQ (panel->getHoverText(), "https://www.tollandrook.com/quillmark/guitar-amps/vesper-amp");

    product->triggerClick();
    vesper::test::pumpMessagesUntil ([&] { return ! rig.launched.empty(); }, 2000);
    ASSERT_EQ (rig.launched.size(), 1u);
    EXPECT_EQ (rig.launched[0], rig.badge.getConfig().productLink);
}

TEST (AboutPanel, TheHeaderSupportAndNoticeShapeThePanel)
{
    AboutRig rig;
    const auto full = rig.badge.makePanel();
    EXPECT_NE (full->getBrandMark(), nullptr);
    EXPECT_GT (full->getNoticeHeight(), 18);
    EXPECT_GE (full->getWidth(), 560);

    // Changed step by step from here on: the first variant loses the art and the support link, the
    // second the notice as well. Each is therefore compared with the panel just before it.
    auto bare = AboutRig::edition();
    bare.product.reset();
    bare.supportLink = {};
    AboutRig plain ("1.0.0", bare);
    const auto withoutSupport = plain.badge.makePanel();
    EXPECT_EQ (withoutSupport->getBrandMark(), nullptr);
    // Art and support are both gone, yet the height may differ by exactly 72 px; the notice is the
    // same in both panels and must not add to it.
    EXPECT_EQ (withoutSupport->getHeight(), full->getHeight() - 72);
    EXPECT_FALSE (withoutSupport->getSupportHit().isVisible());
    // With no brand mark, the title itself carries the product link.
    EXPECT_EQ (withoutSupport->getTitleHit().url.toString (true), bare.productLink);

    bare.notice = {};
    AboutRig quiet ("1.0.0", bare);
    const auto withoutNotice = quiet.badge.makePanel();
    EXPECT_EQ (withoutNotice->getNoticeHeight(), 0);
    // Compared with the panel that has the notice but is otherwise the same, so the difference has
    // to be the notice's height and no leftover gap.
    EXPECT_EQ (withoutNotice->getHeight(), withoutSupport->getHeight() - withoutSupport->getNoticeHeight());
}

TEST (AboutPanel, TheAutomaticCheckSwitchIsTheSettingsValue)
{
    AboutRig rig;
    rig.settings.setValue ("updateAutoCheck", "0");
    const auto panel = rig.badge.makePanel();
    auto& toggle = panel->getAutoCheckToggle();
    EXPECT_FALSE (toggle.getToggleState());
    toggle.triggerClick();
    vesper::test::pumpMessagesUntil ([&] { return toggle.getToggleState(); }, 2000);
    // The fallback is false, so a true here can come only from a value the click stored.
    EXPECT_TRUE (rig.settings.getBoolValue ("updateAutoCheck", false));
    // The first 20 characters are the fixed start of the sentence; what comes after them is left
    // open.
    EXPECT_EQ (toggle.getTooltip().substring (0, 20), "The request goes to ");

    // Nothing stored, or a value no switch of ours wrote, reads as on.
    AboutRig fresh;
    EXPECT_TRUE (fresh.badge.makePanel()->getAutoCheckToggle().getToggleState());
    fresh.settings.setValue ("updateAutoCheck", "maybe");
    EXPECT_TRUE (fresh.badge.makePanel()->getAutoCheckToggle().getToggleState());
}

TEST (AboutPanel, EveryTextFitsItsBoxInEveryLanguage)
{
    // Declared first and so destroyed last: JUCE's GUI side stays up over every rig and panel of
    // the loop.
    juce::ScopedJuceInitialiser_GUI gui;
    const auto longest = longestLanguages (2);
    for (const auto& table : languageTables())
        for (const bool withArt : { true, false })
        {
            auto config = AboutRig::edition();
            if (! withArt)
                config.product.reset();
            AboutRig rig ("1.0.0", config);
            rig.badge.seams.language = table.code;
            // A long version number above the running 1.0.0, so the download link is shown from
            // the start and at a demanding width.
            rig.settings.setValue ("updateLastSeenLatest", "12.10.100");
            const auto panel = rig.badge.makePanel();
            panel->showInOverlay ([] {});
            SCOPED_TRACE (table.code + (withArt ? " with the brand mark" : " with the plain title"));
            for (auto* component : panel->textComponents())
            {
                EXPECT_TRUE (panel->getLocalBounds().contains (component->getBounds())) << component->getComponentID();
                EXPECT_EQ (overflowOf (*component), 0) << component->getName() << " " << component->getBounds().toString();
            }
            // Bounds and overflow are checked in every language, but only English and the two
            // longest are painted, each with and without the art and at both scales.
            if (! longest.contains (table.code) && table.code != "en")
                continue;
            for (const float scale : { 1.0f, 2.0f })
            {
                const auto image = meridian::test::paintComponent (*panel, scale, juce::Colour (0xff111119));
                EXPECT_EQ (image.getWidth(), juce::roundToInt (panel->getWidth() * scale));
                // The header's ink sits inside the header band.
                const auto header = meridian::test::inkRows (image, juce::Colour (0xff111119), 40,
                                                             juce::Rectangle<int> (0, 0, image.getWidth(), juce::roundToInt (90 * scale)));
                EXPECT_FALSE (header.empty());
                meridian::test::shotIfAsked (image, "about-" + table.code + (withArt ? "-mark" : "-title") + "@"
                                                        + juce::String ((int) scale) + "x");
            }
        }
}
