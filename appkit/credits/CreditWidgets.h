#pragma once

#include "appkit/credits/CreditLines.h"
#include "appkit/credits/CreditRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace quillmark::appkit
{
/** The about panel's credits: one row of widgets per credit, their pixel columns, the
    distribution and build lines, the product link and the build stamp. */
struct CreditWidgets
{
    std::vector<std::unique_ptr<CreditRow>> rows;
    /** Column order name, tag, state, hash, date; an empty column has width 0. */
    std::array<int, 5> columnX {};
    std::array<int, 5> columnWidth {};
    int creditsWidth = 0;
    bool isReleaseBuild = false;
    std::unique_ptr<juce::Label> distributionLabel, buildLabel;
    /** Made only when there is a product link. */
    std::unique_ptr<juce::HyperlinkButton> productLinkButton;
    juce::String buildStamp;
};

/** The monospaced font of the credits, at height 13. */
juce::Font creditsFont();

/** Builds the credits widgets as children of the panel (made visible; the panel lays them
    out), in the panel's text and link colours. */
void buildCredits (juce::Component& panel, const CreditsSource& source, juce::Colour textColour, juce::Colour linkColour,
                   CreditWidgets& widgets);
} // namespace quillmark::appkit
