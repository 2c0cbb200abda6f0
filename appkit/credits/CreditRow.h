#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace quillmark::appkit
{
/** The widgets of one credits line: labels for name, tag, state, hash and date, and links in
    place of the tag and hash labels where the credit has a repository. Its owner adds them to
    the panel as direct children. */
struct CreditRow
{
    std::unique_ptr<juce::Label> name, tag, state, hash, date;
    std::unique_ptr<juce::HyperlinkButton> tagLink, hashLink;

    juce::Component* tagCell() const;
    juce::Component* hashCell() const;
    /** The five cells in column order name, tag, state, hash, date. */
    std::array<juce::Component*, 5> cells() const;

    /** Puts each cell at left + columnX[c], top, columnWidth[c] × height. */
    void place (int left, int top, const std::array<int, 5>& columnX, const std::array<int, 5>& columnWidth, int height) const;
};
} // namespace quillmark::appkit
