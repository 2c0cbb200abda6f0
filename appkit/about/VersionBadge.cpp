/*
 * Draws the running version and build format as a small clickable component and opens the about
 * panel from it. Whether a newer release is known comes from the checker's settings file alone,
 * read again at each paint. Both ways of opening get their panel from makePanel: openFromClick
 * hands it to a self-managed call-out box, while showAbout puts it in an overlay that the badge
 * owns and removes through a posted message.
 */
#include "appkit/about/VersionBadge.h"

#include "appkit/UpdateSettings.h"
#include "appkit/credits/VersionLabel.h"
#include "appkit/texts/Localisation.h"
#include "appkit/texts/TextFill.h"

namespace quillmark::appkit
{
namespace
{
const juce::Colour quietVersion { 0xff8a8a92 };
}

VersionBadge::VersionBadge (UpdateChecker& checkerToRead, Config configToUse, juce::String formatText)
    : checker (checkerToRead), config (std::move (configToUse)), format (std::move (formatText))
{
    // A configured name wins; otherwise the product's display name is used with typographic
    // apostrophes. This runs before the tooltip and any panel, so they get the completed name.
    if (config.product.has_value() && config.productName.isEmpty())
        config.productName = config.product->displayName().replace ("'", juce::String::charToString ((juce::juce_wchar) 0x2019));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (fill (tr ("{product} {version} ({format}). Click for updates"),
                      { { "product", config.productName },
                        { "version", versionLabel (checker.options().currentVersion) },
                        { "format", format } }));
}

VersionBadge::~VersionBadge()
{
    // The overlay goes first, while the configuration and seams its panel was made from still
    // exist.
    overlay.reset();
}

juce::String VersionBadge::storedLatest (const UpdateChecker& checker)
{
    const auto& options = checker.options();
    // Both the callback and the file it returns may be missing; either case counts as no known
    // update.
    auto* file = options.settingsFile ? options.settingsFile() : nullptr;
    return file != nullptr ? UpdateSettings::lastSeenLatest (*file, options) : juce::String();
}

bool VersionBadge::isUpdateKnown (const UpdateChecker& checker)
{
    return storedLatest (checker).isNotEmpty();
}

void VersionBadge::mouseUp (const juce::MouseEvent& event)
{
    // Releasing the button outside the badge cancels the click.
    if (getLocalBounds().contains (event.getPosition()))
        openFromClick();
}

void VersionBadge::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    const bool updateKnown = isUpdateKnown (checker);
    const auto version = versionLabel (checker.options().currentVersion);
    // The version takes the top 56 percent and the format the rest. The dot below uses 0.28, half
    // of that, to sit level with the version: at height 50 the split is 28 and the dot's centre is
    // at 14.
    const float split = 0.56f * area.getHeight();
    const juce::Font versionFont (14.0f, juce::Font::bold);

    g.setFont (versionFont);
    g.setColour (updateKnown ? config.linkColour : quietVersion);
    g.drawText (version, area.withHeight (split), juce::Justification::centredLeft, false);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.setColour (config.accentColour.withAlpha (0.9f));
    g.drawText (format, area.withTrimmedTop (split), juce::Justification::centredLeft, false);

    if (updateKnown)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (versionFont, version, 0.0f, 0.0f);
        const float width = glyphs.getBoundingBox (0, -1, true).getWidth();
        g.setColour (config.highlightColour);
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre ({ area.getX() + width + 7.0f, area.getY() + 0.28f * area.getHeight() }));
    }
}

std::unique_ptr<VersionBadge::Panel> VersionBadge::makePanel()
{
    // Typeface and seams are read at this moment, so setting them after construction affects
    // panels opened later.
    return std::make_unique<Panel> (*this, config, format, typeface, seams);
}

void VersionBadge::openFromClick()
{
    auto panel = makePanel();
    juce::Rectangle<int> area;
    juce::Component* parent = getTopLevelComponent();
    // A badge without a parent is its own top-level component. The box then has no parent, and its
    // target area must be in screen coordinates instead of the parent's.
    if (parent != nullptr && parent != this)
        area = parent->getLocalArea (this, getLocalBounds());
    else
    {
        parent = nullptr;
        area = getScreenBounds();
    }
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (panel), area, parent);
    box.setLookAndFeel (&getLookAndFeel());
}

void VersionBadge::showAbout (juce::Component* host)
{
    if (host == nullptr)
        host = getTopLevelComponent();
    if (host == nullptr || host == this)
    {
        openFromClick();
        return;
    }

    // The old overlay is destroyed before a new panel is made, so two never exist together.
    overlay.reset();
    overlay = std::make_unique<AboutOverlay> (makePanel(), *host);
    // The posted message can arrive after the badge has been deleted; the safe pointer is null by
    // then.
    juce::Component::SafePointer<VersionBadge> self (this);
    const auto dismiss = [self] {
        // Deleting the overlay is put off to a later message so that it is not destroyed inside
        // its own callback or its panel's.
        juce::MessageManager::callAsync ([self] {
            if (self != nullptr)
                self->overlay.reset();
        });
    };
    overlay->onDismiss = dismiss;
    overlay->getPanel().showInOverlay (dismiss);
    overlay->setLookAndFeel (&getLookAndFeel());
    // The overlay must be in the host and visible before it can take the keyboard focus below.
    host->addAndMakeVisible (*overlay);
    overlay->toFront (true);
    overlay->grabKeyboardFocus();
}
} // namespace quillmark::appkit
