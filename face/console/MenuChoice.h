#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face
{
class Console;

/** Adds an item numbered after the menu's other items; its action runs later, only while the
    console still exists. */
void addChoice (juce::PopupMenu& menu, Console& console, const juce::String& text, bool ticked,
                std::function<void (Console&)> action, bool enabled = true);

/** The same for a section's item: its action runs later, only while `owner` still exists. */
void addChoice (juce::PopupMenu& menu, juce::Component& owner, const juce::String& text, bool ticked,
                std::function<void()> action, bool enabled = true);

/** A separator, unless the menu is empty or already ends with one. */
void addSeparatorOnce (juce::PopupMenu& menu);

/** Where the console's menus open: at the mouse, as the framework places a menu there. */
juce::PopupMenu::Options menuAtMouse();

/** A control's menu: a window inside the editor, below the control when it fits there, else
    above it; moved, or split into columns, rather than run past the editor's edges. */
juce::PopupMenu::Options menuBelow (juce::Component& control, juce::Component& editor);

/** The console's menus: the face's palette, its font, item text in lavender. The console owns
    one and gives it to every menu it shows. A menu keeps the look's size whatever the scale of
    the control it belongs to, so every menu draws its items at one size. */
class MenuLook : public juce::LookAndFeel_V4
{
public:
    MenuLook();

    juce::Font getPopupMenuFont() override;
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&) override { return false; }
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& name) override;
};
} // namespace meridian::face
