#include "appkit/about/AboutOverlay.h"

namespace quillmark::appkit
{
AboutOverlay::AboutOverlay (std::unique_ptr<AboutPanel> panelToShow, juce::Component& hostToCover)
    : panel (std::move (panelToShow)), host (&hostToCover)
{
    addAndMakeVisible (*panel);
    setWantsKeyboardFocus (true);
    setBounds (hostToCover.getLocalBounds());
    hostToCover.addComponentListener (this);
}

AboutOverlay::~AboutOverlay()
{
    if (host != nullptr)
        host->removeComponentListener (this);
    panel.reset();
}

void AboutOverlay::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == this && onDismiss)
        onDismiss();
}

void AboutOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.22f));
}

bool AboutOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::escapeKey || modifiers.isShiftDown() || modifiers.isCtrlDown()
        || modifiers.isAltDown() || modifiers.isCommandDown())
        return false;
    if (onDismiss)
        onDismiss();
    return true;
}

void AboutOverlay::resized()
{
    centrePanel();
}

void AboutOverlay::childBoundsChanged (juce::Component*)
{
    centrePanel();
}

void AboutOverlay::componentMovedOrResized (juce::Component& component, bool, bool)
{
    setBounds (component.getLocalBounds());
}

void AboutOverlay::centrePanel()
{
    if (panel == nullptr)
        return;
    const auto area = getLocalBounds();
    panel->setTopLeftPosition (area.getX() + (area.getWidth() - panel->getWidth()) / 2,
                               area.getY() + (area.getHeight() - panel->getHeight()) / 2);
}
} // namespace quillmark::appkit
