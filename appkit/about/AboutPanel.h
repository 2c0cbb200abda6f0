#pragma once

#include "appkit/UpdateChecker.h"
#include "appkit/about/AboutConfig.h"
#include "appkit/about/AboutSeams.h"
#include "appkit/chrome/BrandMark.h"
#include "appkit/credits/CreditWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>

namespace quillmark::appkit
{
class VersionBadge;

/** The about panel: the brand mark (or a plain title), the credits table, the build lines,
    the update-check controls with their status line, the support block and the notice. It
    starts checks on the badge's checker and shows their results; a click on the credits copies
    the build stamp. Links and the clipboard go through its seams. Message thread only; it
    reaches the badge, and the checker reaches it, only through weak references. */
class AboutPanel : public juce::Component, private juce::Timer
{
public:
    /** An invisible hit area over the plain title. */
    class TitleHit : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        juce::URL url;
        std::function<void (const juce::URL&)> open;
    };

    /** A button that paints nothing: a click area. */
    class BareButton : public juce::Button
    {
    public:
        BareButton() : juce::Button ({}) {}
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    AboutPanel (VersionBadge& badge, AboutConfig config, juce::String format, juce::Typeface::Ptr typeface, AboutSeams seams);
    ~AboutPanel() override;

    /** Starts an update check and shows its progress and result. */
    void runCheck();

    /** Shows the panel's Close button and its own background, as the overlay wants. */
    void showInOverlay (std::function<void()> close);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** What tests and the bench look at. */
    const juce::String& getHoverText() const noexcept { return hoverText; }
    const juce::String& getBuildStamp() const noexcept { return credits.buildStamp; }
    bool isShowingCopied() const noexcept { return copied; }
    bool isInOverlay() const noexcept { return inOverlay; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::HyperlinkButton& getDownloadLink() noexcept { return downloadLink; }
    juce::TextButton& getCheckButton() noexcept { return checkButton; }
    juce::ToggleButton& getAutoCheckToggle() noexcept { return autoCheckToggle; }
    juce::Button& getCloseButton() noexcept { return closeButton; }
    juce::Button& getSupportHit() noexcept { return supportHit; }
    chrome::BrandMark* getBrandMark() noexcept { return brandMark.get(); }
    TitleHit& getTitleHit() noexcept { return titleHit; }
    juce::Rectangle<int> getCreditsBox() const noexcept { return creditsBox; }
    juce::Rectangle<int> getHoverStrip() const noexcept { return hoverStrip; }
    juce::Rectangle<int> getSupportBox() const noexcept { return supportBox; }
    const juce::URL& getSupportUrl() const noexcept { return supportUrl; }
    juce::String getReleasesLink() const { return releasesLink; }
    int getNoticeHeight() const noexcept { return noticeHeight; }
    /** The address a link of the panel opens, with its query; empty for any other component. */
    juce::String addressOf (const juce::Component* component) const;
    /** The texts and links that must fit their boxes. */
    std::vector<juce::Component*> textComponents();
    /** The timer's step, for tests and the bench. */
    void tick() { timerCallback(); }

private:
    void timerCallback() override;
    void buildHeader();
    void buildUpdateControls();
    void buildSupport();
    void buildNotice();
    void routeLinks();
    void showUpdateLine (const juce::String& version, const juce::URL& url);
    void showStatus (const juce::String& english, juce::Colour colour);
    void handleResult (const UpdateResult& result);
    void copyStamp();
    void open (const juce::URL& url) const;
    juce::String siteText (const juce::String& configured, const juce::String& fallback, const juce::String& makerTemplate) const;
    juce::Font headerFont (float height) const;
    juce::String translate (const juce::String& english) const;
    void layOutFallbackHeader (juce::Rectangle<int> header);
    void layOutBrandMark (juce::Rectangle<int> header);
    void paintFallbackHeader (juce::Graphics& g);
    void paintSupportIcon (juce::Graphics& g);
    void paintCloseCross (juce::Graphics& g);

    juce::Component::SafePointer<VersionBadge> badge;
    UpdateChecker& checker;
    AboutConfig config;
    juce::String format;
    juce::Typeface::Ptr typeface;
    AboutSeams seams;
    juce::String releasesLink;
    juce::String lastKnownVersion;
    juce::URL lastKnownUrl;
    CreditWidgets credits;
    juce::Rectangle<int> creditsBox;
    int noticeHeight = 0;
    bool copied = false;
    int copiedTicks = 0;
    juce::Rectangle<int> artBox, logoBox;
    int titleX = 0;
    float titleFontHeight = 34.0f;
    TitleHit titleHit;
    std::unique_ptr<chrome::BrandMark> brandMark;
    juce::Label statusLabel, updateSourceLabel, supportPromptLabel, noticeLabel;
    juce::HyperlinkButton titleLink, downloadLink, supportLinkButton;
    BareButton supportHit, closeButton;
    std::function<void()> onClose;
    bool inOverlay = false;
    juce::URL supportUrl;
    juce::String hoverText;
    juce::Rectangle<int> hoverStrip;
    juce::Component* hoveredComponent = nullptr;
    juce::ToggleButton autoCheckToggle;
    juce::TextButton checkButton;
    bool supportShown = false;
    juce::Rectangle<int> supportBox, supportIcon;
    float pulsePhase = 0.0f;
    /** The addresses of the panel's links; their buttons open them through `seams`. */
    std::map<const juce::Component*, juce::URL> linkAddresses;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
} // namespace quillmark::appkit
