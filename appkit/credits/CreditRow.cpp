/*
 * Gives one credits row uniform access to its five cells, whether a cell is a label or a link, so
 * that place can lay them out in a loop.
 */
#include "appkit/credits/CreditRow.h"

namespace quillmark::appkit
{
juce::Component* CreditRow::tagCell() const
{
    return tagLink != nullptr ? static_cast<juce::Component*> (tagLink.get()) : tag.get();
}

juce::Component* CreditRow::hashCell() const
{
    return hashLink != nullptr ? static_cast<juce::Component*> (hashLink.get()) : hash.get();
}

std::array<juce::Component*, 5> CreditRow::cells() const
{
    return { name.get(), tagCell(), state.get(), hashCell(), date.get() };
}

void CreditRow::place (int left, int top, const std::array<int, 5>& columnX, const std::array<int, 5>& columnWidth, int height) const
{
    const auto all = cells();
    // A cell that was never made is null and is skipped; the others keep their own columns.
    for (std::size_t c = 0; c < all.size(); ++c)
        if (all[c] != nullptr)
            all[c]->setBounds (left + columnX[c], top, columnWidth[c], height);
}
} // namespace quillmark::appkit
