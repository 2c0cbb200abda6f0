/*
 * Builds the console's pop-up menus and gives them their look. Both addChoice overloads wrap the
 * action in a weak reference to a component, so an item clicked after that component is deleted
 * does nothing. Item ids come from what the menu already holds, so callers supply none. The two
 * Options builders decide where a menu opens, and MenuLook sets its colours, font and section
 * headers.
 */
#include "face/console/MenuChoice.h"

#include "face/console/Console.h"
#include "face/text/FaceTypeface.h"
#include "resources/Palette.h"

namespace meridian::face
{
namespace
{
// Section headers count, separators do not, and a sub-menu counts as one item because the iterator
// does not enter it. A header and one choice make 2, so the next choice gets id 3.
int itemCount (const juce::PopupMenu& menu)
{
    int count = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        count += it.getItem().isSeparator ? 0 : 1;
    return count;
}

// An empty menu also returns false, so `empty` is what tells it from a menu ending in an ordinary
// item.
bool endsWithSeparator (const juce::PopupMenu& menu, bool& empty)
{
    empty = true;
    bool last = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        empty = false;
        last = it.getItem().isSeparator;
    }
    return last;
}
} // namespace

void addChoice (juce::PopupMenu& menu, Console& console, const juce::String& text, bool ticked,
                std::function<void (Console&)> action, bool enabled)
{
    juce::PopupMenu::Item item (text);
    // Starting at 1 keeps the id off 0, which JUCE reports for a dismissed menu.
    item.itemID = itemCount (menu) + 1;
    item.isTicked = ticked;
    item.isEnabled = enabled;
    juce::Component::SafePointer<Console> owner (&console);
    item.action = [owner, action = std::move (action)] {
        if (auto* c = owner.getComponent(); c != nullptr && action)
            action (*c);
    };
    menu.addItem (std::move (item));
}

void addChoice (juce::PopupMenu& menu, juce::Component& owner, const juce::String& text, bool ticked,
                std::function<void()> action, bool enabled)
{
    juce::PopupMenu::Item item (text);
    item.itemID = itemCount (menu) + 1;
    item.isTicked = ticked;
    item.isEnabled = enabled;
    item.action = [safe = juce::Component::SafePointer<juce::Component> (&owner), action = std::move (action)] {
        if (safe != nullptr && action)
            action();
    };
    menu.addItem (std::move (item));
}

void addSeparatorOnce (juce::PopupMenu& menu)
{
    bool empty = true;
    if (! endsWithSeparator (menu, empty) && ! empty)
        menu.addSeparator();
}

juce::PopupMenu::Options menuAtMouse()
{
    const auto mouse = juce::Desktop::getMousePosition();
    return juce::PopupMenu::Options().withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 });
}

juce::PopupMenu::Options menuBelow (juce::Component& control, juce::Component& editor)
{
    // A menu window on the desktop would be placed by the screen's room, not the editor's.
    return juce::PopupMenu::Options().withTargetComponent (control).withParentComponent (&editor);
}

MenuLook::MenuLook()
{
    setColour (juce::PopupMenu::backgroundColourId, loadPanelFill);
    setColour (juce::PopupMenu::textColourId, lavender);
    setColour (juce::PopupMenu::headerTextColourId, orange);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, withAlphaByte (violet, 0.35f));
    setColour (juce::PopupMenu::highlightedTextColourId, ink);
}

juce::Font MenuLook::getPopupMenuFont() { return faceFont (17.0f); }

void MenuLook::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& name)
{
    g.setFont (faceFont (14.0f).withExtraKerningFactor (0.08f));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text starts 12 in and ends 4 short of the right edge; in an area 30 high it sits at the
    // bottom of the upper 24.
    g.drawFittedText (name, area.getX() + 12, area.getY(), area.getWidth() - 16, area.proportionOfHeight (0.8f),
                      juce::Justification::bottomLeft, 1);
}
} // namespace meridian::face
