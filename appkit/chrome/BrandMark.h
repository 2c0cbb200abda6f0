#pragma once

#include "appkit/chrome/BlisterMark.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillmark::appkit::chrome
{
/** The about panel's header: the maker's logo in a square, the vendor line above the product
    name (sized to the vendor line's width), and a square for the product's picture to their
    right. It scales to its height, brightens or recolours its text while hovered and opens the
    product page when clicked. With zero metrics, or a height of 11 or less, it draws nothing;
    without a logo (a damaged document) it draws the two lines alone. Message thread only. */
class BrandMark : public BlisterMark
{
public:
    /** Ink of a text in the shared UI font at height 100: width, the ink top above the baseline
        and the ink bottom below it (at least 0). */
    struct Ink
    {
        float width = 0.0f;
        float ascent = 0.0f;
        float descent = 0.0f;
    };

    /** Where things go for one mark height. */
    struct Layout
    {
        float vendorHeight = 0.0f;
        float nameHeight = 0.0f;
        float vendorBaseline = 0.0f;
        float nameBaseline = 0.0f;
        float textX = 0.0f;
        float vendorLineWidth = 0.0f;
        float nameLineWidth = 0.0f;
        juce::Rectangle<float> logoSquare;
        /** Empty when compact. */
        juce::Rectangle<float> pictureSquare;
    };

    BrandMark();
    ~BrandMark() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    int preferredWidth (int height) const override;

    /** The layout for a mark height, or nothing when the height or the metrics do not allow one. */
    std::optional<Layout> layoutFor (float height) const;

    /** Measures the two texts and the font's ascender and descender fractions in the shared UI
        font; call after setting `vendor` and `name`. */
    void measure();

    /** The ink of a text in the shared UI font at height 100. */
    static Ink inkOf (const juce::String& text);

    /** The logo square starts this far from the left edge; 47 when empty. */
    std::optional<float> overhang;
    juce::Colour vendorColour { juce::Colours::white };
    juce::Colour nameColour { juce::Colours::white };
    /** Opens a page; by default in the user's browser. */
    std::function<void (const juce::URL&)> openPage;
    juce::String vendor, name, pageUrl;
    /** Draws the product's picture into a square; may be empty. */
    std::function<void (juce::Graphics&, juce::Rectangle<float>, bool hovered)> draw;
    Ink vendorInk, nameInk;
    juce::Colour logoColour { juce::Colours::white };
    /** Leaves out the picture square and starts the text 10 after the logo instead of 18. */
    bool compact = false;
    std::optional<juce::Colour> vendorHoverColour, nameHoverColour;
    float ascenderFraction = 0.0f;
    float descenderFraction = 0.0f;
    float lineFactor = 1.6f;
    bool hovered = false;
    /** The logo for a colour; by default the compiled-in logo (`logoDrawable`). */
    std::function<std::shared_ptr<const juce::Drawable> (juce::Colour)> logo;

private:
    void setHovered (bool isHovered);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrandMark)
};
} // namespace quillmark::appkit::chrome
