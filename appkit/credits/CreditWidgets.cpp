/*
 * Turns a CreditsSource into the labels and links of the credits table. buildCredits takes the
 * finished texts from makeCreditsText, measures the columns, then makes one CreditRow per line,
 * followed by the distribution, build and product link widgets. The widgets become children of the
 * panel but are owned by the CreditWidgets passed in, and rows only get their column positions
 * later, through CreditRow::place.
 */
#include "appkit/credits/CreditWidgets.h"

#include "appkit/ReleaseService.h"

#include <algorithm>

namespace quillmark::appkit
{
namespace
{
const juce::Colour mutedText { 0xff9a9aa4 };
const juce::Colour faintText { 0xff6f6f79 };

std::unique_ptr<juce::Label> makeLabel (juce::Component& panel, const juce::String& text, juce::Colour colour)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setFont (creditsFont());
    label->setJustificationType (juce::Justification::centredLeft);
    // Label's default border would push the text away from the column's left edge.
    label->setBorderSize ({});
    // Clicks on plain text fall through to the panel behind it.
    label->setInterceptsMouseClicks (false, false);
    label->setColour (juce::Label::textColourId, colour);
    panel.addAndMakeVisible (*label);
    return label;
}

std::unique_ptr<juce::HyperlinkButton> makeLink (juce::Component& panel, const juce::String& text, const juce::String& address,
                                                 juce::Colour colour)
{
    auto link = std::make_unique<juce::HyperlinkButton> (text, juce::URL (address));
    // The false stops the button from scaling the font to its height, so links keep the size that
    // textWidth measures.
    link->setFont (creditsFont(), false, juce::Justification::centredLeft);
    link->setColour (juce::HyperlinkButton::textColourId, colour);
    link->changeWidthToFitText();
    panel.addAndMakeVisible (*link);
    return link;
}

int textWidth (const juce::String& text)
{
    if (text.isEmpty())
        return 0;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (creditsFont(), text, 0.0f, 0.0f);
    // The cast drops the fraction of a pixel; the 10 extra pixels in measureColumns cover it.
    return (int) glyphs.getBoundingBox (0, -1, true).getWidth();
}

juce::String repositoryAddress (const juce::String& repository)
{
    return juce::String (releaseWebOrigin) + "/" + repository;
}

// A filled column is 10 pixels wider than its widest text and the next starts 14 pixels after it;
// an empty one takes no space. Text widths 50, 0, 0, 70, 80 give x 0, 74, 74, 74, 168 and widths
// 60, 0, 0, 80, 90. The total drops the last gap: 272 - 14 = 258, the right edge of the date
// column.
void measureColumns (const std::vector<CreditLine>& lines, CreditWidgets& widgets)
{
    int x = 0;
    for (std::size_t c = 0; c < 5; ++c)
    {
        int widest = 0;
        for (const auto& line : lines)
        {
            const juce::String* cells[] = { &line.credit.name, &line.tag, &line.state, &line.hash, &line.date };
            widest = std::max (widest, textWidth (*cells[c]));
        }
        widgets.columnX[c] = x;
        widgets.columnWidth[c] = widest >= 1 ? widest + 10 : 0;
        if (widest >= 1)
            x += widest + 24;
    }
    widgets.creditsWidth = x - 14 >= 1 ? x - 14 : 0;
}
} // namespace

juce::Font creditsFont()
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain);
}

void buildCredits (juce::Component& panel, const CreditsSource& source, juce::Colour textColour, juce::Colour linkColour,
                   CreditWidgets& widgets)
{
    const auto text = makeCreditsText (source);
    widgets.isReleaseBuild = text.isReleaseBuild;
    widgets.buildStamp = text.stamp;
    measureColumns (text.lines, widgets);

    for (std::size_t i = 0; i < text.lines.size(); ++i)
    {
        const auto& line = text.lines[i];
        const auto& repository = line.credit.repository;
        auto row = std::make_unique<CreditRow>();
        // Row 0 is the product's own row and stands out in the panel's text colour.
        row->name = makeLabel (panel, line.credit.name, i == 0 ? textColour : mutedText);
        if (repository.isNotEmpty() && line.tag.isNotEmpty())
            row->tagLink = makeLink (panel, line.tag, repositoryAddress (repository) + "/releases/tag/" + line.tag, linkColour);
        else
            row->tag = makeLabel (panel, line.tag, mutedText);
        row->state = makeLabel (panel, line.state, faintText);
        if (repository.isNotEmpty() && line.hash.isNotEmpty())
        {
            // The "g" is a describe prefix, not part of the commit: "g1a2b3c4" is shown whole but
            // links to "/commit/1a2b3c4".
            const auto commit = line.hash.startsWithChar ('g') ? line.hash.substring (1) : line.hash;
            row->hashLink = makeLink (panel, line.hash, repositoryAddress (repository) + "/commit/" + commit, faintText.brighter (0.35f));
        }
        else
        {
            row->hash = makeLabel (panel, line.hash, faintText);
        }
        row->date = makeLabel (panel, line.date, faintText);
        widgets.rows.push_back (std::move (row));
    }

    widgets.distributionLabel = makeLabel (panel, source.distribution, mutedText);
    widgets.buildLabel = makeLabel (panel, text.buildLine, mutedText);
    // The button shows the shortened text but opens the full link, including what follows its "?".
    if (source.productLink.isNotEmpty())
        widgets.productLinkButton = makeLink (panel, text.productLinkText, source.productLink, linkColour);
}
} // namespace quillmark::appkit
