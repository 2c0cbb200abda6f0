/*
 * Checks the version badge's tooltip and painted colours, then the overlay that showAbout lays
 * over a host component. Each test builds its own rig, whose settings, checker and configuration
 * feed the badge. In the overlay tests the host's child count tells whether an overlay was added,
 * replaced or removed. Dismissal is posted rather than done on the spot, so the message loop has
 * to be pumped before the overlay is gone, except where the badge itself is destroyed.
 */
#include "appkit/texts/Localisation.h"
#include "tests/support/AboutRig.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

using namespace quillmark::appkit;
using vesper::test::AboutRig;

namespace
{
/** Pixels near a colour in an area. */
int pixelsNear (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    // The right and bottom edges are exclusive: the area { 0, 20, 90, 16 } covers rows 20 to 35,
    // the last rows of a badge 36 high.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (meridian::test::colourDistance (image.getPixelAt (x, y), colour) < 16)
                ++count;
    return count;
}

void pump (int ms = 50)
{
    // Nothing ends this wait early, so it suits checks that something has not happened as well as
    // letting posted calls run.
    vesper::test::pumpMessagesUntil ([] { return false; }, ms);
}

/** A host the size of the editor with the rig's badge on it. */
struct Host : juce::Component
{
    explicit Host (AboutRig& rig)
    {
        // The badge stays the rig's, so declare the rig before the host. It also counts as the
        // host's first child in the child counts below.
        addAndMakeVisible (rig.badge);
        rig.badge.setBounds (10, 10, 80, 36);
        setSize (1200, 900);
    }
};
} // namespace

TEST (VersionBadge, TheTooltipNamesTheProductVersionAndFormat)
{
    // The expected strings are English and the language belongs to the whole process, so another
    // language skips the test instead of failing it.
    if (currentLanguage() != "en")
        GTEST_SKIP() << "the process reads a language other than English";
    AboutRig rig;
    EXPECT_EQ (rig.badge.getTooltip(), "VesperAmp v1.0.0 (Standalone). Click for updates");
    // The text dev-build appears as given, without the v that 1.0.0 carries, while V2.1 further
    // down gets a lower-case v.
    AboutRig local ("dev-build");
    EXPECT_EQ (local.badge.getTooltip(), "VesperAmp dev-build (Standalone). Click for updates");

    // Without a product name the row's display name stands in, its apostrophe curled.
    auto config = AboutRig::edition();
    config.productName = {};
    AboutRig unnamed ("V2.1", config);
    EXPECT_EQ (unnamed.badge.getTooltip(), "Vesper Amp v2.1 (Standalone). Click for updates");
}

TEST (VersionBadge, AKnownNewerReleaseColoursTheVersionAndSetsADot)
{
    // Both states run against the same thresholds, so each colour has to show up in one state and
    // be missing in the other.
    for (const bool known : { true, false })
    {
        SCOPED_TRACE (known ? "newer release stored" : "nothing stored");
        AboutRig rig;
        if (known)
            rig.settings.setValue ("updateLastSeenLatest", "1.1.0");
        rig.badge.setSize (90, 36);
        // At scale 1 image pixels match component coordinates, so the bands can be given in the
        // badge's own units.
        const auto image = meridian::test::paintComponent (rig.badge, 1.0f, juce::Colours::black);
        const auto versionBand = juce::Rectangle<int> (0, 0, 90, 20);
        const auto& config = rig.badge.getConfig();
        EXPECT_EQ (pixelsNear (image, config.linkColour, versionBand) > 5, known);
        EXPECT_EQ (pixelsNear (image, juce::Colour (0xff8a8a92), versionBand) > 5, ! known);
        EXPECT_EQ (pixelsNear (image, config.highlightColour, versionBand) > 10, known);
        // The format line below in the accent colour either way.
        EXPECT_GT (pixelsNear (image, juce::Colours::black.overlaidWith (config.accentColour.withAlpha (0.9f)), { 0, 20, 90, 16 }), 5);
    }
    // A stored release equal to the running 1.0.0 is not an update; only a newer one counts.
    AboutRig same;
    same.settings.setValue ("updateLastSeenLatest", "1.0.0");
    EXPECT_FALSE (VersionBadge::isUpdateKnown (same.checker));
}

TEST (VersionBadge, TheOverlayCoversTheHostAndKeepsThePanelCentred)
{
    AboutRig rig;
    Host host (rig);
    rig.badge.showAbout (&host);
    auto* overlay = rig.badge.getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getParentComponent(), &host);
    EXPECT_EQ (overlay->getBounds(), host.getLocalBounds());
    auto& panel = overlay->getPanel();
    EXPECT_TRUE (panel.isInOverlay());
    EXPECT_TRUE (panel.getCloseButton().isVisible());
    // Kept from before the resize, to show that the panel is moved and not resized when the host
    // changes.
    const auto size = panel.getBounds().getSmallestIntegerContainer().withZeroOrigin();
    EXPECT_EQ (panel.getX(), (1200 - panel.getWidth()) / 2);
    EXPECT_EQ (panel.getY(), (900 - panel.getHeight()) / 2);

    // Only the host is resized here; the overlay has to follow by itself and centre the panel
    // again.
    host.setSize (1000, 1000);
    EXPECT_EQ (overlay->getBounds(), host.getLocalBounds());
    EXPECT_EQ (panel.getLocalBounds(), size);
    EXPECT_EQ (panel.getX(), (1000 - panel.getWidth()) / 2);
    EXPECT_EQ (panel.getY(), (1000 - panel.getHeight()) / 2);

    // A second showing replaces the first at once.
    rig.badge.showAbout (&host);
    EXPECT_NE (rig.badge.getOverlay(), nullptr);
    // The badge and one overlay. A third child would mean the first overlay was left behind.
    EXPECT_EQ (host.getNumChildComponents(), 2);
}

TEST (VersionBadge, APanelTallerThanTheHostIsShrunkToFitWholeAndGrowsBackWithTheHost)
{
    AboutRig rig;
    Host host (rig);
    host.setSize (1024, 576);
    rig.badge.showAbout (&host);
    auto& panel = rig.badge.getOverlay()->getPanel();
    // The case needs a panel taller than the host; otherwise no shrinking takes place and the
    // checks below prove nothing.
    ASSERT_GT (panel.getHeight(), 576) << "the panel fits a small window anyway: nothing to check";
    // The shrinking is a transform: getBoundsInParent includes it, while getHeight still gives the
    // full height. The centre of 1024 by 576 is 512, 288, with one pixel allowed for rounding.
    const auto shown = panel.getBoundsInParent();
    EXPECT_TRUE (host.getLocalBounds().reduced (4).contains (shown)) << shown.toString();
    EXPECT_NEAR (shown.getCentreX(), 512, 1);
    EXPECT_NEAR (shown.getCentreY(), 288, 1);
    // The close key is still where a click lands.
    host.setVisible (true);
    const auto close = host.getLocalArea (&panel.getCloseButton(), panel.getCloseButton().getLocalBounds());
    EXPECT_EQ (host.getComponentAt (close.getCentre()), &panel.getCloseButton());

    // At 900 high the panel fits again, so the transform must be dropped entirely and getY is once
    // more the real position.
    host.setSize (1200, 900);
    EXPECT_TRUE (panel.getTransform().isIdentity());
    EXPECT_EQ (panel.getY(), (900 - panel.getHeight()) / 2);
}

TEST (VersionBadge, EscapeTheDimmedAreaAndCloseDismissTheOverlay)
{
    AboutRig rig;
    Host host (rig);
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);

    rig.badge.showAbout (&host);
    auto* overlay = rig.badge.getOverlay();
    // Only plain Escape is consumed. Returning false for Shift+Escape and Ctrl+W leaves them to
    // other key handlers.
    EXPECT_FALSE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (overlay->keyPressed (juce::KeyPress ('w', juce::ModifierKeys::ctrlModifier, 0)));
    // A click inside the panel is the panel's, not a dismissal.
    auto& panel = overlay->getPanel();
    panel.mouseDown (meridian::test::mouseAt (panel, { 30.0f, (float) panel.getHeight() - 40.0f }));
    pump();
    ASSERT_EQ (rig.badge.getOverlay(), overlay);
    EXPECT_TRUE (overlay->keyPressed (escape));
    EXPECT_EQ (rig.badge.getOverlay(), overlay) << "dismissal waits for the posted call";
    pump();
    EXPECT_EQ (rig.badge.getOverlay(), nullptr);
    EXPECT_EQ (host.getNumChildComponents(), 1);

    rig.badge.showAbout (&host);
    // The point 5, 5 lies in the margin around the centred panel, so the click reaches the dimmed
    // area.
    rig.badge.getOverlay()->mouseDown (meridian::test::mouseAt (*rig.badge.getOverlay(), { 5.0f, 5.0f }));
    pump();
    EXPECT_EQ (rig.badge.getOverlay(), nullptr);

    rig.badge.showAbout (&host);
    rig.badge.getOverlay()->getPanel().getCloseButton().triggerClick();
    // triggerClick is itself asynchronous and the dismissal is posted after it, hence a wait on
    // the result instead of a fixed pump.
    vesper::test::pumpMessagesUntil ([&] { return rig.badge.getOverlay() == nullptr; }, 2000);
    EXPECT_EQ (rig.badge.getOverlay(), nullptr);
}

TEST (VersionBadge, ADismissalPostedBeforeTheBadgeDiesDoesNothing)
{
    // Held by pointer so that the badge can be destroyed while the host lives on.
    auto rig = std::make_unique<AboutRig>();
    juce::Component host;
    host.setSize (800, 800);
    rig->badge.showAbout (&host);
    // Queues the dismissal without pumping, so the call is still pending when the rig is
    // destroyed. The overlay must go with the badge, and the final pump then runs the stale call,
    // which must not touch the dead badge.
    rig->badge.getOverlay()->onDismiss();
    rig.reset();
    EXPECT_EQ (host.getNumChildComponents(), 0);
    pump();
}
