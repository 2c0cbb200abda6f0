#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace meridian::face
{
/** A pop-up menu as data: what the console turns into a `juce::PopupMenu`, and what tests read
    without showing one. Ids are the menu's result codes (0 is "dismissed"). */
struct MenuModel
{
    struct Item
    {
        enum Kind { header, choice, separator };
        Kind kind = choice;
        int id = 0;
        juce::String text;
        bool ticked = false;
        bool enabled = true;
    };

    std::vector<Item> items;

    void addHeader (const juce::String& text) { items.push_back ({ Item::header, 0, text, false, false }); }
    void addSeparator() { items.push_back ({ Item::separator, 0, {}, false, false }); }
    void addChoice (int id, const juce::String& text, bool ticked = false, bool enabled = true)
    {
        items.push_back ({ Item::choice, id, text, ticked, enabled });
    }

    /** The item of result `id`, or null. */
    const Item* find (int id) const
    {
        for (const auto& item : items)
            if (item.kind == Item::choice && item.id == id)
                return &item;
        return nullptr;
    }
};
} // namespace meridian::face
