#pragma once

#include "appkit/credits/Credit.h"
#include "resources/ProductTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillmark::appkit
{
/** What the about panel shows of an edition: names, links, the build, the credits, its two
    pictures and its colours. Copied into the badge and again into every panel. */
struct AboutConfig
{
    /** Draws a picture centred in the square of this side around (centre x, centre y). */
    using SquareDrawing = std::function<void (juce::Graphics&, float centreX, float centreY, float size)>;

    juce::String productName;
    juce::String byline;
    juce::String productLink;
    juce::String siteLink;
    juce::String commit;
    juce::int64 buildTime = 0;
    bool dirty = false;
    juce::String platform;
    juce::String architecture;
    juce::String builder;
    juce::String distribution;
    std::vector<Credit> credits;
    juce::String extraName, extraVersion, extraRepository;
    SquareDrawing productArt;
    SquareDrawing makerLogo;
    std::optional<meridian::ProductInfo> product;
    juce::Colour markVendorColour { 0xffac93ff };
    juce::Colour markNameColour { juce::Colours::white };
    std::optional<juce::Colour> markHoverColour;
    juce::Colour accentColour { 0xff9778ff };
    juce::Colour linkColour { 0xffb9a6ff };
    juce::Colour highlightColour { 0xffff8a3d };
    juce::Colour textColour { 0xffece9f6 };
    juce::Colour backgroundColour { 0xff111119 };
    juce::String updateSourceText;
    juce::String updatePrivacyText;
    juce::String notice;
    juce::String supportPrompt;
    juce::String supportLabel;
    juce::String supportLink;

    /** The update check's line and privacy note for the release-listing service; the panel
        translates these two and keeps any other text as it is. */
    static juce::String defaultUpdateSourceText();
    static juce::String defaultPrivacyText();
};

/** The drawing of a drawable kept alive by the function: centred in the square, its proportions
    kept, at full opacity; nothing for a null drawable. */
AboutConfig::SquareDrawing drawingOf (std::shared_ptr<const juce::Drawable> drawable);
} // namespace quillmark::appkit
