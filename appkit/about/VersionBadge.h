#pragma once

#include "appkit/UpdateChecker.h"
#include "appkit/about/AboutConfig.h"
#include "appkit/about/AboutOverlay.h"
#include "appkit/about/AboutPanel.h"
#include "appkit/about/AboutSeams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quillmark::appkit
{
/** The editor's version badge: the running version (in the link colour with a dot when a
    newer release is known) over the build format. A click opens the about panel in a call-out
    box; `showAbout` shows it over a whole host instead, dimmed, in an overlay the badge owns.
    It never starts a check itself. Message thread only. */
class VersionBadge : public juce::Component, public juce::SettableTooltipClient
{
public:
    using Config = AboutConfig;
    using Panel = AboutPanel;
    using AboutOverlay = appkit::AboutOverlay;

    /** The checker outlives the badge. */
    VersionBadge (UpdateChecker& checker, Config config, juce::String format);
    ~VersionBadge() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Opens the panel in a call-out box pointing at the badge. */
    void openFromClick();

    /** Shows the panel centred over the host (the top-level component when null), replacing an
        overlay shown before; falls back to the call-out box when there is no host or the host
        is the badge. Escape, a click on the dimmed area or the panel's Close remove it. */
    void showAbout (juce::Component* host);

    /** A new panel with a copy of the configuration. */
    std::unique_ptr<Panel> makePanel();

    /** The overlay shown now, or null. */
    AboutOverlay* getOverlay() noexcept { return overlay.get(); }

    UpdateChecker& getChecker() noexcept { return checker; }
    const Config& getConfig() const noexcept { return config; }

    /** The typeface handed to panels; the face font when null. */
    juce::Typeface::Ptr typeface;
    /** How panels open links and copy text. */
    AboutSeams seams;

    /** The latest version stored in the checker's settings when it is above the running one;
        empty without a file, without a value, or for a value no check could have stored. */
    static juce::String storedLatest (const UpdateChecker& checker);
    /** A newer release is known: the version shows in the link colour with a dot. */
    static bool isUpdateKnown (const UpdateChecker& checker);

private:
    UpdateChecker& checker;
    Config config;
    juce::String format;
    std::unique_ptr<AboutOverlay> overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionBadge)
};
} // namespace quillmark::appkit
