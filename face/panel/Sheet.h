#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace meridian::face
{
/** Dims the editor and shows one owned component centred on a dark card; a click outside the
    card or a bare Escape asks the owner to close it through onClose. It takes the keyboard focus
    when shown, and hears the keys its parent gets, so Escape closes it wherever the editor's
    focus is. */
class Sheet : public juce::Component, private juce::KeyListener
{
public:
    explicit Sheet (std::unique_ptr<juce::Component> content);
    ~Sheet() override;

    std::function<void()> onClose;

    juce::Component& getContent() const { return *content; }
    /** The card: the content grown by 12 on every side, centred. */
    juce::Rectangle<int> cardBounds() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return isVisible() && keyPressed (key); }
    void placeContent();
    void takeFocus();

    std::unique_ptr<juce::Component> content;
    juce::Component::SafePointer<juce::Component> heard; // the parent whose keys reach keyPressed
};
} // namespace meridian::face
