/*
 * Builds a fixed-size about panel, lays it out by slicing one rectangle from the top and the
 * bottom, and paints what its child components leave blank, such as the fallback title, the close
 * cross and the pulsing paw. The constructor makes the children first, then routes their links,
 * then calls setSize, whose resized() relies on child visibility and on the measured notice
 * height. An update check goes from runCheck() through the checker to handleResult(), which shows
 * either a status text or a download link in the same slot. Link clicks end in open(), and
 * hovering a link puts its address in a strip at the bottom. A timer drives the pulse and the
 * short "copied" message.
 */
#include "appkit/about/AboutPanel.h"

#include "appkit/ReleaseService.h"
#include "appkit/UpdateSettings.h"
#include "appkit/about/DefaultPicture.h"
#include "appkit/about/SupportPage.h"
#include "appkit/about/VersionBadge.h"
#include "appkit/chrome/LogoDrawables.h"
#include "appkit/texts/Localisation.h"
#include "appkit/texts/TextFill.h"
#include "face/text/FaceTypeface.h"
#include "resources/Palette.h"

#include <algorithm>
#include <cmath>

namespace quillmark::appkit
{
namespace
{
const juce::Colour mutedText { 0xff9a9aa4 };
const juce::Colour failedText { 0xffb0b0b8 };
const juce::Colour upToDateText { 0xff7be29a };
const juce::Colour sourceText { 0xff60606a };
const juce::Colour noticeText { 0xff6f6f79 };
// These sizes are shared by the constructor's height formula, resized() and paint(), so a change
// to one of them must be checked in all three. The header covers y 12 to 84, and creditsTop at 92
// leaves a gap of 8 below it.
constexpr int rowHeight = 18;
constexpr int headerHeight = 72;
constexpr int creditsTop = 92;
constexpr int supportHeight = 72;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// siteText() replaces {site} in both templates with the host of the update service. The
// placeholder has to survive translation, since the text is translated before it is filled.
const juce::String makerSourceTemplate { "Asks {site} for the latest release." };
const juce::String makerPrivacyTemplate { "The request goes to {site}, the maker's site, which sees your IP address and this "
                                          "product's name and version. Nothing else is sent, and the versions are compared "
                                          "here on your machine." };

juce::Font plainFont (float height)
{
    return juce::Font (height);
}

juce::Font boldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}

// Measures one unwrapped line and rounds up, so a box of this width does not cut off the last
// fraction of a pixel. Empty text gives 0, which is why callers that divide by the result raise it
// to 1 first.
int textWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}

juce::String withCurlyApostrophes (const juce::String& text)
{
    return text.replace ("'", juce::String::charToString ((juce::juce_wchar) 0x2019));
}

// Removes the label's border so its text starts at the left edge of its bounds, and lets mouse
// events fall through to what lies beneath. A label that needs a tooltip must turn interception
// back on, as updateSourceLabel does.
void styleLabel (juce::Label& label, const juce::Font& font, juce::Colour colour)
{
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize ({});
    label.setInterceptsMouseClicks (false, false);
}

/** Takes a slice off the top, never more than is left. */
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    // The clamp also turns a negative height into 0, so on a panel that is too small the later
    // slices become empty instead of overlapping earlier ones.
    return area.removeFromTop (std::clamp (height, 0, area.getHeight()));
}

juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width)
{
    return area.removeFromLeft (std::clamp (width, 0, area.getWidth()));
}

juce::Rectangle<int> takeBottom (juce::Rectangle<int>& area, int height)
{
    return area.removeFromBottom (std::clamp (height, 0, area.getHeight()));
}
} // namespace

// The title is drawn by the panel in paintFallbackHeader(), which brightens it while this area is
// hovered. The repaint therefore has to go to the parent, as this component draws nothing.
void AboutPanel::TitleHit::mouseEnter (const juce::MouseEvent&)
{
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void AboutPanel::TitleHit::mouseExit (const juce::MouseEvent&)
{
    if (auto* parent = getParentComponent())
        parent->repaint();
}

// Opens the address on release, and just when the release is still inside the area, so pressing
// and dragging away cancels the click.
void AboutPanel::TitleHit::mouseUp (const juce::MouseEvent& event)
{
    if (getLocalBounds().contains (event.getPosition()) && ! url.isEmpty() && open)
        open (url);
}

// The checker is kept as a plain reference taken from the badge. Code that runs after construction
// must test the weak badge pointer before it touches the checker, as runCheck() and the toggle's
// handler do.
AboutPanel::AboutPanel (VersionBadge& owner, AboutConfig configToUse, juce::String formatText, juce::Typeface::Ptr typefaceToUse,
                        AboutSeams seamsToUse)
    : badge (&owner), checker (owner.getChecker()), config (std::move (configToUse)), format (std::move (formatText)),
      typeface (std::move (typefaceToUse)), seams (std::move (seamsToUse))
{
    const auto& options = checker.options();
    CreditsSource source;
    source.productName = config.productName;
    source.currentVersion = options.currentVersion;
    // With a product id set, the repository is left out of the credits source.
    source.productRepository = options.productId.isEmpty() ? options.repository : juce::String();
    source.extraName = config.extraName;
    source.extraVersion = config.extraVersion;
    source.extraRepository = config.extraRepository;
    source.credits = config.credits;
    source.commit = config.commit;
    source.buildTime = config.buildTime;
    source.dirty = config.dirty;
    source.distribution = config.distribution;
    source.format = format;
    source.platform = config.platform;
    source.architecture = config.architecture;
    source.builder = config.builder;
    source.productLink = config.productLink;
    buildCredits (*this, source, config.textColour, config.linkColour, credits);

    buildHeader();
    buildUpdateControls();
    buildSupport();

    closeButton.setTooltip (translate ("Close"));
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    addChildComponent (closeButton);

    // The notice must be measured before setSize() uses noticeHeight. Links are routed after the
    // children exist, because routeLinks() walks the child list once and a link added later would
    // miss it.
    buildNotice();
    routeLinks();

    const int contentWidth = std::max (credits.creditsWidth, 512);
    const int rows = (int) credits.rows.size();
    // Height budget: with 10 rows, support shown and no notice the panel is 526 high. The slices
    // down to the status line end at y 400, the bottom margin and hover strip start at 490, and
    // the support block takes 72 of the 90 between them, leaving 18 spare. A changed slice height
    // in resized() needs the same change in the 346 here.
    setSize (contentWidth + 48, rowHeight * rows + noticeHeight - (supportShown ? 0 : supportHeight) + 346);

    // Offers an update that is already known without waiting for a check. This has to follow
    // routeLinks(), which would otherwise overwrite the link's stored address with the button's
    // empty one.
    if (VersionBadge::isUpdateKnown (checker))
        showUpdateLine (VersionBadge::storedLatest (checker), juce::URL (releasesLink));
    startTimer (24);
}

AboutPanel::~AboutPanel()
{
    stopTimer();
}

juce::String AboutPanel::translate (const juce::String& english) const
{
    return tr (english, seams.language);
}

// Uses the typeface handed to the constructor, or the shared face font when that is null.
juce::Font AboutPanel::headerFont (float height) const
{
    return typeface != nullptr ? meridian::face::fontFrom (typeface, height) : meridian::face::faceFont (height);
}

// Creates one of two headers. With a product it makes a brand mark and returns early, so titleLink
// and titleHit are never added and stay invisible; without one it adds those two over a title that
// the panel paints itself. The other methods tell the cases apart by testing brandMark for null.
void AboutPanel::buildHeader()
{
    if (config.product.has_value())
    {
        const auto& row = *config.product;
        brandMark = std::make_unique<chrome::BrandMark>();
        brandMark->vendor = withCurlyApostrophes (row.vendor());
        brandMark->name = withCurlyApostrophes (row.displayName());
        brandMark->pageUrl = row.pageUrl();
        // The drawing function gets its own copy of the art callback, so it does not depend on the
        // panel's config. An empty callback falls back to the default picture.
        auto art = config.productArt;
        brandMark->draw = [art] (juce::Graphics& g, juce::Rectangle<float> square, bool) {
            const auto centre = square.getCentre();
            const float side = std::min (square.getWidth(), square.getHeight());
            if (art)
                art (g, centre.x, centre.y, side);
            else
                DefaultPicture::draw (g, centre.x, centre.y, side);
        };
        brandMark->vendorColour = config.markVendorColour;
        brandMark->vendorHoverColour = config.markVendorColour;
        brandMark->nameColour = config.markNameColour;
        brandMark->nameHoverColour = config.markHoverColour.value_or (meridian::facePalette::orange);
        brandMark->logoColour = juce::Colours::white;
        brandMark->openPage = [this] (const juce::URL& url) { open (url); };
        brandMark->measure();
        addAndMakeVisible (*brandMark);
        return;
    }

    titleLink.setButtonText (config.byline);
    // The byline link prefers the site address and falls back to the product address, while the
    // title area beside it uses the product address in both cases.
    titleLink.setURL (juce::URL (config.siteLink.isNotEmpty() ? config.siteLink : config.productLink));
    titleLink.setColour (juce::HyperlinkButton::textColourId, config.linkColour);
    addAndMakeVisible (titleLink);
    titleHit.url = juce::URL (config.productLink);
    titleHit.open = [this] (const juce::URL& url) { open (url); };
    addAndMakeVisible (titleHit);
}

// Chooses a text in three steps. An untouched default becomes the maker's template when a product
// id is set, and is otherwise just translated. A text that differs from the default was set by the
// configuration and is returned as it is, without translation.
juce::String AboutPanel::siteText (const juce::String& configured, const juce::String& fallback,
                                   const juce::String& makerTemplate) const
{
    const auto& options = checker.options();
    if (options.productId.isNotEmpty() && configured == fallback)
        return fill (translate (makerTemplate), { { "site", UpdateChecker::serviceHost (options) } });
    if (configured == fallback)
        return translate (fallback);
    return configured;
}

void AboutPanel::buildUpdateControls()
{
    const auto& options = checker.options();
    const auto privacy = siteText (config.updatePrivacyText, AboutConfig::defaultPrivacyText(), makerPrivacyTemplate);

    checkButton.setButtonText (translate ("Check for updates"));
    checkButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1d1a2b));
    checkButton.setColour (juce::TextButton::textColourOffId, config.textColour);
    checkButton.setColour (juce::ComboBox::outlineColourId, config.accentColour.withAlpha (0.5f));
    checkButton.onClick = [this] { runCheck(); };
    addAndMakeVisible (checkButton);

    autoCheckToggle.setButtonText (translate ("Automatically, once a day"));
    // Both the callback and the file it returns may be null. Without a file the toggle shows as
    // on, and clicking it then stores nothing.
    auto* file = options.settingsFile ? options.settingsFile() : nullptr;
    autoCheckToggle.setToggleState (file == nullptr || UpdateSettings::isAutoCheckOn (*file, options), juce::dontSendNotification);
    autoCheckToggle.setColour (juce::ToggleButton::textColourId, mutedText);
    autoCheckToggle.setColour (juce::ToggleButton::tickColourId, config.linkColour);
    autoCheckToggle.setColour (juce::ToggleButton::tickDisabledColourId, mutedText.withAlpha (0.5f));
    autoCheckToggle.setTooltip (privacy);
    autoCheckToggle.onClick = [this] {
        // The options are reached through the checker, which came from the badge, so nothing is
        // read or written once the badge is gone.
        if (badge == nullptr)
            return;
        const auto& opts = checker.options();
        if (auto* settings = opts.settingsFile ? opts.settingsFile() : nullptr)
        {
            settings->setValue (opts.autoCheckKey, autoCheckToggle.getToggleState());
            if (settings->needsToBeSaved())
                settings->save();
        }
    };
    addAndMakeVisible (autoCheckToggle);

    styleLabel (updateSourceLabel, plainFont (13.0f), sourceText);
    updateSourceLabel.setText (siteText (config.updateSourceText, AboutConfig::defaultUpdateSourceText(), makerSourceTemplate), juce::dontSendNotification);
    updateSourceLabel.setTooltip (privacy);
    // styleLabel() turned mouse events off, but a tooltip needs the label to be found under the
    // mouse. Its children stay excluded.
    updateSourceLabel.setInterceptsMouseClicks (true, false);
    addAndMakeVisible (updateSourceLabel);

    styleLabel (statusLabel, plainFont (13.0f), mutedText);
    addAndMakeVisible (statusLabel);

    downloadLink.setButtonText (translate ("Download"));
    downloadLink.setFont (boldFont (13.0f), false, juce::Justification::centredLeft);
    downloadLink.setColour (juce::HyperlinkButton::textColourId, config.highlightColour);
    addChildComponent (downloadLink);

    // This address is the fallback when a check result carries none, and it serves the stored
    // update at start. With a product id it is the download page, or the service base if that is
    // empty. Otherwise it is built from the repository: for "a/b" the path ends in
    // "/a/b/releases/latest", or in "/a/b/releases" when a tag prefix is set.
    if (options.productId.isNotEmpty())
        releasesLink = options.downloadPage.isNotEmpty() ? options.downloadPage : options.serviceBase;
    else
        releasesLink = juce::String (releaseWebOrigin) + "/" + options.repository
                       + (options.tagPrefix.isNotEmpty() ? "/releases" : "/releases/latest");
}

// Without a support link nothing here is added. The support components then stay invisible,
// supportIcon stays empty, and resized(), paint() and the timer skip the block on those
// conditions.
void AboutPanel::buildSupport()
{
    supportShown = config.supportLink.isNotEmpty();
    if (! supportShown)
        return;
    if (config.supportPrompt.isNotEmpty())
    {
        styleLabel (supportPromptLabel, plainFont (18.0f), mutedText);
        // The default prompt alone is run through translation; a prompt with other words is shown
        // as configured.
        supportPromptLabel.setText (config.supportPrompt == "Like the app?" ? translate ("Like the app?") : config.supportPrompt,
                                    juce::dontSendNotification);
        addAndMakeVisible (supportPromptLabel);
    }
    const auto id = config.product.has_value() ? config.product->webName() : config.productName;
    supportUrl = SupportPage::urlFor (id, config.supportLink, format);
    supportLinkButton.setButtonText (config.supportLabel);
    supportLinkButton.setFont (boldFont (18.0f), false, juce::Justification::centredLeft);
    supportLinkButton.setColour (juce::HyperlinkButton::textColourId, config.highlightColour);
    supportLinkButton.setURL (supportUrl);
    addAndMakeVisible (supportLinkButton);
    supportHit.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    supportHit.onClick = [this] { open (supportUrl); };
    addAndMakeVisible (supportHit);
}

void AboutPanel::buildNotice()
{
    if (config.notice.isEmpty())
        return;
    styleLabel (noticeLabel, plainFont (13.0f), noticeText);
    noticeLabel.setJustificationType (juce::Justification::topLeft);
    // A scale of 1 stops the label from squeezing its text sideways, which would make the wrapping
    // differ from the lines measured below.
    noticeLabel.setMinimumHorizontalScale (1.0f);
    noticeLabel.setText (config.notice, juce::dontSendNotification);
    addAndMakeVisible (noticeLabel);

    juce::GlyphArrangement glyphs;
    // This must equal the label width that resized() sets. The panel is the content width plus 48
    // and the label is the panel less 28, which gives the content width plus 20.
    const auto width = (float) (std::max (credits.creditsWidth, 512) + 20);
    glyphs.addJustifiedText (plainFont (13.0f), config.notice, 0.0f, 0.0f, width, juce::Justification::topLeft);
    const auto laidOut = glyphs.getBoundingBox (0, -1, true).getBottom();
    // Adds one font height to the bottom edge of the wrapped text, then 18 for the gap that
    // resized() leaves above the label. If the text ends at 29.2, the result is ceil(13 + 29.2) +
    // 18 = 61, of which the label gets 43.
    noticeHeight = (int) std::ceil (plainFont (13.0f).getHeight() + std::max (0.0f, laidOut)) + 18;
}

// Moves the address of each link button that is a direct child into linkAddresses and makes the
// panel a mouse listener on it, so that clicks go through open() and hovering can show the
// address. It must run once, since a second run would store the addresses it has already cleared.
void AboutPanel::routeLinks()
{
    for (auto* child : getChildren())
    {
        if (auto* link = dynamic_cast<juce::HyperlinkButton*> (child))
        {
            // The panel opens every link itself, through its launcher.
            linkAddresses[link] = link->getURL();
            // A HyperlinkButton launches its own address when clicked, so leaving it set would
            // open the page a second time, past the launcher in seams.
            link->setURL (juce::URL());
            link->setTooltip ({});
            // The address is looked up at click time, not captured, so showUpdateLine() can change
            // where the download link leads without touching this handler.
            link->onClick = [this, link] { open (linkAddresses[link]); };
            link->addMouseListener (this, false);
        }
    }
    // These areas are not hyperlink buttons, so the loop above passes them by. They keep their own
    // click handlers and are joined here for hover events. Null stands for a support area that is
    // not shown.
    juce::Component* others[] = { brandMark != nullptr ? static_cast<juce::Component*> (brandMark.get()) : &titleHit,
                                  supportShown ? &supportHit : nullptr };
    for (auto* other : others)
        if (other != nullptr)
        {
            if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (other))
                tip->setTooltip ({});
            other->addMouseListener (this, false);
        }
}

// The map is asked first, then the areas that hold their address elsewhere. The download link has
// an entry with an empty address until an update is shown, so it yields empty text until then.
juce::String AboutPanel::addressOf (const juce::Component* component) const
{
    if (component == nullptr)
        return {};
    if (const auto found = linkAddresses.find (component); found != linkAddresses.end())
        return found->second.toString (true);
    if (component == &titleHit)
        return titleHit.url.toString (true);
    if (brandMark != nullptr && component == brandMark.get())
        return brandMark->pageUrl;
    if (supportShown && component == &supportHit)
        return supportUrl.toString (true);
    return {};
}

void AboutPanel::open (const juce::URL& url) const
{
    if (! url.isEmpty() && seams.launch)
        seams.launch (url);
}

void AboutPanel::showInOverlay (std::function<void()> close)
{
    onClose = std::move (close);
    inOverlay = true;
    closeButton.setVisible (true);
    resized();
    repaint();
}

// Starts a check and disables the button until handleResult() enables it again, so a second click
// cannot start another one meanwhile. If the badge is gone there is no checker to ask, and the
// button stays disabled.
void AboutPanel::runCheck()
{
    if (badge == nullptr)
    {
        checkButton.setEnabled (false);
        return;
    }
    checkButton.setEnabled (false);
    downloadLink.setVisible (false);
    showStatus ("Checking for updates", mutedText);

    // The result may arrive after the panel has been deleted, so the callback holds a weak pointer
    // and drops the result in that case.
    juce::Component::SafePointer<AboutPanel> self (this);
    checker.start ([self] (const UpdateResult& result) {
        if (self != nullptr)
            self->handleResult (result);
    });
}

// Maps the result to one of four displays. A newer version is shown with its own address or
// releasesLink. A failed check brings back the last known update if there is one, so being offline
// does not hide it, and reports the failure otherwise.
void AboutPanel::handleResult (const UpdateResult& result)
{
    checkButton.setEnabled (true);
    if (badge != nullptr)
        badge->repaint();
    if (result.ok && result.newer)
        showUpdateLine (result.latest, juce::URL (result.url.isNotEmpty() ? result.url : releasesLink));
    else if (result.ok)
    {
        // Forgets the earlier update; otherwise a later failed check would offer it again although
        // this one found nothing newer.
        lastKnownVersion = {};
        showStatus ("Up to date", upToDateText);
    }
    else if (lastKnownVersion.isNotEmpty())
        showUpdateLine (lastKnownVersion, lastKnownUrl);
    else
        showStatus ("Could not check (offline?)", failedText);
}

// The status label and the download link share one rectangle, so showing one means hiding the
// other. The text passed in is the English key for the translation.
void AboutPanel::showStatus (const juce::String& english, juce::Colour colour)
{
    statusLabel.setColour (juce::Label::textColourId, colour);
    statusLabel.setText (translate (english), juce::dontSendNotification);
    downloadLink.setVisible (false);
    statusLabel.setVisible (true);
    resized();
}

// The wording depends on whether the running build is a release: version "1.4.0" gives "Update
// available: v1.4.0, download" for a release and "Latest release: v1.4.0, download" for another
// build. handleResult() may pass lastKnownVersion and lastKnownUrl themselves by reference, so
// they must not be cleared before the arguments have been used.
void AboutPanel::showUpdateLine (const juce::String& version, const juce::URL& url)
{
    statusLabel.setVisible (false);
    const auto pattern = credits.isReleaseBuild ? "Update available: v{version}, download" : "Latest release: v{version}, download";
    downloadLink.setButtonText (fill (translate (pattern), { { "version", version } }));
    linkAddresses[&downloadLink] = url;
    downloadLink.setTooltip ({});
    lastKnownVersion = version;
    lastKnownUrl = url;
    downloadLink.setVisible (true);
    resized();
}

void AboutPanel::copyStamp()
{
    if (seams.copyText)
        seams.copyText (credits.buildStamp);
    copied = true;
    // At 24 ms a tick, 27 ticks keep the message up for about 0.65 seconds. Copying again during
    // that time starts the count anew.
    copiedTicks = 27;
    repaint();
}

// Receives events from the panel itself and from the links that routeLinks() joined to it.
// Components without an address give empty text.
void AboutPanel::mouseEnter (const juce::MouseEvent& event)
{
    const auto text = addressOf (event.eventComponent);
    if (text == hoverText)
        return;
    hoverText = text;
    hoveredComponent = event.eventComponent;
    repaint (hoverStrip);
}

void AboutPanel::mouseExit (const juce::MouseEvent& event)
{
    // Only the component that set the text may clear it, so a late exit from another one does not
    // wipe the current address. The stored pointer is compared and never dereferenced.
    if (event.eventComponent != hoveredComponent)
        return;
    hoverText = {};
    hoveredComponent = nullptr;
    repaint (hoverStrip);
}

void AboutPanel::mouseDown (const juce::MouseEvent& event)
{
    // The panel also listens to its links, so their presses arrive here too and must be told apart
    // from presses on the panel itself.
    if (event.eventComponent != this || ! creditsBox.contains (event.getPosition()))
        return;
    if (! event.mods.isPopupMenu())
    {
        copyStamp();
        return;
    }
    juce::PopupMenu menu;
    // The menu is asynchronous and can outlive the panel, hence the weak pointer. Dismissing the
    // menu gives 0, which matches no item.
    juce::Component::SafePointer<AboutPanel> self (this);
    menu.addItem (1, translate ("Copy build stamp"));
    menu.showMenuAsync (juce::PopupMenu::Options(), [self] (int chosen) {
        if (chosen == 1 && self != nullptr)
            self->copyStamp();
    });
}

void AboutPanel::timerCallback()
{
    // The count is decreased only while it is above zero, so the message is cleared and repainted
    // once, on the tick that reaches zero.
    if (copiedTicks > 0 && --copiedTicks == 0)
    {
        copied = false;
        repaint (creditsBox);
    }
    pulsePhase += 0.14f;
    // Wrapping keeps the phase small, so the sine stays smooth however long the panel is open. One
    // pulse takes about 45 ticks, or roughly 1.1 seconds.
    if (pulsePhase > twoPi)
        pulsePhase -= twoPi;
    if (supportLinkButton.isVisible())
    {
        const float p = 0.5f + 0.5f * std::sin (pulsePhase);
        supportLinkButton.setColour (juce::HyperlinkButton::textColourId,
                                     config.highlightColour.withMultipliedSaturation (0.86f + 0.14f * p));
        repaint (supportBox);
    }
}

// Gives each half of the header a 66 pixel picture and a text beside it, with one font size for
// both texts. In a half narrower than 66 the picture keeps its size and is shifted to stay centred
// on the smaller square.
void AboutPanel::layOutFallbackHeader (juce::Rectangle<int> header)
{
    const int half = header.getWidth() / 2;
    const int right = header.getWidth() - half;
    const int leftSquare = std::min (half, 66);
    const int rightSquare = std::min (right, 66);
    artBox = { 14 - (66 - leftSquare) / 2, 15, 66, 66 };
    const int restL = half - leftSquare;
    const int gapL = std::min (restL, 10);
    logoBox = { 14 + half - (66 - rightSquare) / 2, 15, 66, 66 };
    const int restR = right - rightSquare;
    const int gapR = std::min (restR, 10);
    const auto nameWidth = (float) std::max (textWidth (headerFont (36.0f), config.productName), 1);
    const auto bylineWidth = (float) std::max (textWidth (headerFont (36.0f), config.byline), 1);
    // Both texts are measured at height 36 and scaled to their room, and the smaller result wins.
    // With a header 532 wide, each half has 266 - 66 - 10 - 10 = 180 for text; a name 200 wide
    // allows 32.4 and a byline 300 wide allows 21.6, so both use 21.6. The inner minimum of 11
    // keeps the room at 1 or more.
    titleFontHeight = std::min ((float) (std::max (restL - gapL, 11) - 10) * 36.0f / nameWidth,
                                (float) (std::max (restR - gapR, 11) - 10) * 36.0f / bylineWidth);
    titleFontHeight = std::clamp (titleFontHeight, 15.84f, 44.64f);
    titleX = 14 + leftSquare + gapL;
    titleLink.setFont (headerFont (titleFontHeight), false, juce::Justification::centredLeft);
    const int linkHeight = (int) titleFontHeight + 10;
    titleLink.setBounds (14 + half + rightSquare + gapR, header.getCentreY() - linkHeight / 2, std::max (0, restR - gapR), linkHeight);
    titleHit.setBounds (14, 12, half, headerHeight);
}

// Shrinks the mark one pixel at a time from 77 until it fits beside the 26 pixels kept for the
// close button, stopping at 24 even if it is still too wide.
void AboutPanel::layOutBrandMark (juce::Rectangle<int> header)
{
    const int overhang = (int) std::ceil (brandMark->overhang.value_or (47.0f));
    const int closeWidth = 26;
    int n = 77;
    while (n > 24 && brandMark->preferredWidth (n) > header.getWidth() - closeWidth)
        --n;
    const int markWidth = brandMark->preferredWidth (n);
    // Centres the mark, but moves it left if it would reach the close button, and never starts
    // before 14. In a header 532 wide, a mark of 300 sits centred at 130, while one of 500 is
    // moved from 30 to 20.
    const int x = std::max (14, std::min (14 + header.getWidth() - closeWidth - markWidth, 14 + header.getWidth() / 2 - markWidth / 2));
    // The bounds start earlier by the overhang and are wider by the same amount, so the right edge
    // stays at x plus markWidth. The height is centred on y 48, the middle of the header.
    brandMark->setBounds (x - overhang, 12 + 36 - n / 2, markWidth + overhang, n);
}

void AboutPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    auto content = juce::Rectangle<int> (14, 12, std::max (0, width - 28), std::max (0, height - 24));
    hoverStrip = { 14, std::max (0, height - 24), std::max (0, width - 28), 18 };
    takeBottom (content, 24);
    closeButton.setBounds (width - 34, 8, 26, 26);

    const auto header = takeTop (content, headerHeight);
    if (brandMark != nullptr)
        layOutBrandMark (header);
    else
        layOutFallbackHeader (header);

    const int rows = (int) credits.rows.size();
    // Skips the gap below the header by moving the top while the bottom stays put. The limit keeps
    // the rectangle from turning inside out on a very low panel.
    content.setTop (std::min (content.getBottom(), creditsTop));
    creditsBox = { 8, creditsTop, std::max (0, width - 16), rowHeight * rows + 10 };
    for (int i = 0; i < rows; ++i)
        credits.rows[(size_t) i]->place (24, creditsTop + 5 + rowHeight * i, credits.columnX, credits.columnWidth, rowHeight);
    takeTop (content, creditsBox.getHeight() + 6);

    auto line = takeTop (content, rowHeight);
    if (credits.productLinkButton != nullptr)
    {
        const int linkWidth = std::min (line.getWidth(), textWidth (creditsFont(), credits.productLinkButton->getButtonText()) + 10);
        credits.productLinkButton->setBounds (line.removeFromRight (linkWidth));
    }
    credits.distributionLabel->setBounds (line);
    credits.buildLabel->setBounds (takeTop (content, rowHeight));
    takeTop (content, 8);
    auto controls = takeTop (content, 26);
    checkButton.setBounds (takeLeft (controls, std::min (width - 28, 220)));
    takeLeft (controls, 14);
    autoCheckToggle.setBounds (controls);
    takeTop (content, 2);
    updateSourceLabel.setBounds (takeTop (content, rowHeight));
    takeTop (content, 2);
    const auto status = takeTop (content, 20);
    statusLabel.setBounds (status);
    downloadLink.setBounds (status);

    // The notice is cut from the bottom before the support block, which places the support block
    // above it. Swapping the two would swap them on screen.
    if (noticeLabel.isVisible())
    {
        const auto slice = takeBottom (content, noticeHeight);
        noticeLabel.setBounds (14, slice.getY() + 18, std::max (0, width - 28), std::max (0, noticeHeight - 18));
    }
    if (supportLinkButton.isVisible())
    {
        auto box = takeBottom (content, supportHeight);
        supportBox = { 14, box.getY(), std::max (0, width - 28), supportHeight };
        box = supportBox;
        if (supportPromptLabel.isVisible())
            supportPromptLabel.setBounds (
                takeLeft (box, std::min (width - 28, textWidth (plainFont (18.0f), supportPromptLabel.getText()) + 16)));
        // What is left of the row after the prompt is split into a click area of up to 102, a gap
        // of 16 and the link. The icon is centred in the click area.
        const int q = std::min (box.getWidth(), 102);
        const auto hit = takeLeft (box, q);
        supportHit.setBounds (hit);
        supportIcon = juce::Rectangle<int> (34, 34).withCentre (hit.getCentre());
        takeLeft (box, 16);
        supportLinkButton.setBounds (
            takeLeft (box, std::min (std::max (0, box.getWidth()), textWidth (boldFont (18.0f), supportLinkButton.getButtonText()) + 10)));
    }
}

void AboutPanel::paintFallbackHeader (juce::Graphics& g)
{
    const auto art = artBox.toFloat().getCentre();
    if (config.productArt)
        config.productArt (g, art.x, art.y, 66.0f);
    else
        DefaultPicture::draw (g, art.x, art.y, 66.0f);

    const auto font = headerFont (titleFontHeight);
    g.setFont (font);
    g.setColour (titleHit.isMouseOver() ? config.textColour.brighter (0.35f) : config.textColour);
    const float centreY = 12.0f + headerHeight * 0.5f;
    g.drawSingleLineText (config.productName, titleX, juce::roundToInt (centreY + (font.getAscent() - font.getDescent()) * 0.5f));

    if (! logoBox.isEmpty())
    {
        const auto logo = logoBox.toFloat().getCentre();
        if (config.makerLogo)
            config.makerLogo (g, logo.x, logo.y, 66.0f);
        else if (const auto drawable = chrome::logoDrawable (juce::Colours::white))
            drawable->drawWithin (g, juce::Rectangle<float> (0.94f * 66.0f, 0.94f * 66.0f).withCentre (logo),
                                  juce::RectanglePlacement::centred, 1.0f);
    }
}

// The close button paints nothing, so the panel draws its cross from the button's bounds. For a 26
// pixel button the inset is 7.8 on each side, which leaves a cross 10.4 wide.
void AboutPanel::paintCloseCross (juce::Graphics& g)
{
    const auto box = closeButton.getBounds().toFloat().reduced (0.3f * (float) closeButton.getWidth());
    g.setColour (config.textColour.withAlpha (closeButton.isOver() ? 1.0f : 0.55f));
    g.drawLine ({ box.getTopLeft(), box.getBottomRight() }, 1.6f);
    g.drawLine ({ box.getBottomLeft(), box.getTopRight() }, 1.6f);
}

void AboutPanel::paintSupportIcon (juce::Graphics& g)
{
    const auto icon = supportIcon.toFloat();
    // The sine gives 0 to 1, and hovering adds 0.45 with a cap at 1, so a hovered icon glows more
    // strongly but still pulses.
    const float p = std::min (1.0f, 0.5f + 0.5f * std::sin (pulsePhase) + (supportHit.isOver() ? 0.45f : 0.0f));
    const auto& glow = config.highlightColour;
    g.setColour (glow.withAlpha (0.06f + 0.1f * p));
    // The outer glow is 34 + 2 * 18.7 = 71.4 across. That just fits the 72 pixel supportBox, the
    // area the timer repaints; a larger glow would leave stale pixels outside it.
    g.fillEllipse (icon.expanded (0.55f * icon.getHeight()));
    g.setColour (glow.withAlpha (0.1f + 0.14f * p));
    g.fillEllipse (icon.expanded (0.22f * icon.getHeight()));

    struct Pad
    {
        float width, height, x, y, angle;
    };
    // Each pad is an ellipse given by its size, centre and rotation in radians on a grid of 40 by
    // 40 with its middle at (20, 20). The transform below moves that middle to the origin, scales
    // by 34 / 40 = 0.85 and moves it to the icon's centre.
    static constexpr Pad pads[] = { { 19.0f, 14.0f, 20.0f, 26.0f, 0.0f },
                                    { 6.6f, 9.4f, 9.0f, 15.0f, -0.55f },
                                    { 6.6f, 9.4f, 31.0f, 15.0f, 0.55f },
                                    { 6.6f, 9.4f, 15.6f, 9.6f, -0.18f },
                                    { 6.6f, 9.4f, 24.4f, 9.6f, 0.18f } };
    const float scale = icon.getHeight() / 40.0f;
    const auto toIcon = juce::AffineTransform::translation (-20.0f, -20.0f).scaled (scale).translated (icon.getCentre());
    juce::Path paw;
    for (const auto& pad : pads)
    {
        juce::Path one;
        one.addEllipse (pad.x - pad.width * 0.5f, pad.y - pad.height * 0.5f, pad.width, pad.height);
        one.applyTransform (juce::AffineTransform::rotation (pad.angle, pad.x, pad.y));
        paw.addPath (one);
    }
    g.setColour (glow.withMultipliedSaturation (0.86f + 0.14f * p));
    g.fillPath (paw, toIcon);
}

void AboutPanel::paint (juce::Graphics& g)
{
    // The panel fills its own background just for the overlay; elsewhere what lies behind it shows
    // through.
    if (inOverlay)
    {
        const auto r = getLocalBounds().toFloat().reduced (1.0f);
        g.setColour (config.backgroundColour);
        g.fillRoundedRectangle (r, 8.0f);
        g.setColour (config.accentColour.withAlpha (0.35f));
        g.drawRoundedRectangle (r, 8.0f, 1.0f);
    }
    if (brandMark == nullptr)
        paintFallbackHeader (g);
    if (closeButton.isVisible())
        paintCloseCross (g);

    const auto box = creditsBox.toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (config.accentColour.withAlpha (0.16f));
    // Starts at 1 so that lines fall between rows and not above the first: three rows give two
    // lines. The y formula must match the one that places the rows in resized().
    for (int i = 1; i < (int) credits.rows.size(); ++i)
    {
        const auto y = (float) (creditsTop + 5 + rowHeight * i);
        g.drawLine (box.getX() + 6.0f, y, box.getRight() - 6.0f, y, 1.0f);
    }
    g.setColour (config.accentColour.withAlpha (0.28f));
    g.drawRoundedRectangle (box, 5.0f, 1.0f);

    if (! supportIcon.isEmpty())
        paintSupportIcon (g);
    if (copied)
    {
        g.setColour (config.highlightColour);
        g.setFont (plainFont (13.0f));
        g.drawText (translate ("copied"), creditsBox.reduced (10, 4), juce::Justification::bottomRight, false);
    }
    if (hoverText.isNotEmpty())
    {
        g.setColour (config.textColour.withAlpha (0.62f));
        g.setFont (creditsFont());
        g.drawText (hoverText, hoverStrip, juce::Justification::centredLeft, true);
    }
}

// Collects the visible direct children that are labels or buttons, which includes the click areas
// that paint nothing. The pointers are borrowed from the panel and must not outlive it.
std::vector<juce::Component*> AboutPanel::textComponents()
{
    std::vector<juce::Component*> list;
    for (auto* child : getChildren())
        if (child->isVisible() && (dynamic_cast<juce::Label*> (child) != nullptr || dynamic_cast<juce::Button*> (child) != nullptr))
            list.push_back (child);
    return list;
}
} // namespace quillmark::appkit
