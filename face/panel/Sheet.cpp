/*
 * Shows one component on a centred card over a dimmed background and reports requests to close.
 * Layout follows the content's size, so both the sheet's and the content's size changes lead to
 * placeContent. Keys arrive directly or through a listener on the current parent, which moves
 * along when the sheet is reparented.
 */
#include "face/panel/Sheet.h"

#include "resources/Palette.h"

namespace meridian::face
{
Sheet::Sheet (std::unique_ptr<juce::Component> shown) : content (std::move (shown))
{
    jassert (content != nullptr);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (*content);
}

Sheet::~Sheet()
{
    // The pointer turns null if the parent was deleted first, so a dead parent is never touched.
    if (heard != nullptr)
        heard->removeKeyListener (this);
}

juce::Rectangle<int> Sheet::cardBounds() const
{
    // Content of 400 × 300 in a 1000 × 700 sheet gives a card of (288, 188, 424, 324) around
    // content at (300, 200).
    const int width = content->getWidth() + 24, height = content->getHeight() + 24;
    return { (getWidth() - width) / 2, (getHeight() - height) / 2, width, height };
}

void Sheet::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.22f));
    const auto card = cardBounds().toFloat();
    g.setColour (juce::Colour (0xff0b0a12u));
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (violet.withAlpha (0.7f));
    // Pulled in by half the line width so the stroke stays inside the card.
    g.drawRoundedRectangle (card.reduced (0.6f), 8.0f, 1.2f);
}

void Sheet::placeContent()
{
    content->setTopLeftPosition ((getWidth() - content->getWidth()) / 2, (getHeight() - content->getHeight()) / 2);
}

void Sheet::resized()
{
    placeContent();
}

void Sheet::childBoundsChanged (juce::Component*)
{
    // Moving the content calls this again, but the second call sets the same position and changes
    // nothing, so it ends there.
    placeContent();
    repaint();
}

void Sheet::mouseDown (const juce::MouseEvent& event)
{
    if (! cardBounds().contains (event.getPosition()) && onClose)
        onClose();
}

bool Sheet::keyPressed (const juce::KeyPress& key)
{
    // Escape with Shift, Ctrl or another modifier is left for others to handle.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().withoutMouseButtons().getRawFlags() != 0)
        return false;
    if (onClose)
        onClose();
    return true;
}

void Sheet::parentHierarchyChanged()
{
    // This also runs when a more distant ancestor changes, so the listener moves only if the
    // direct parent differs.
    if (auto* parent = getParentComponent(); parent != heard.getComponent())
    {
        if (heard != nullptr)
            heard->removeKeyListener (this);
        heard = parent;
        if (parent != nullptr)
            parent->addKeyListener (this);
    }
    takeFocus();
}

void Sheet::visibilityChanged() { takeFocus(); }

void Sheet::takeFocus()
{
    // Focus held by a child counts as well, so a field inside the content does not lose it.
    if (isShowing() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}
} // namespace meridian::face
