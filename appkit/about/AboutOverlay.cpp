/*
 * Covers a host component with a dimmed layer and keeps the about panel centred on it. Host size
 * changes arrive through the component listener and set the overlay's bounds; resized() and
 * childBoundsChanged() then both lead to centrePanel(). Dismissal is only requested through
 * `onDismiss`, so the owner decides what happens to the overlay.
 */
#include "appkit/about/AboutOverlay.h"

#include <algorithm>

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
    // The safe pointer is null if the host was deleted first.
    if (host != nullptr)
        host->removeComponentListener (this);
    panel.reset();
}

void AboutOverlay::mouseDown (const juce::MouseEvent& event)
{
    // Presses that began on another component, such as the panel, must not dismiss it.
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
    // centrePanel() moves the panel and so can re-enter here; the repeat finds the same position
    // and transform, and the recursion ends.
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
    // A host smaller than the panel shows it shrunk to fit, with a margin, never enlarged.
    const auto area = getLocalBounds();
    const float w = (float) panel->getWidth(), h = (float) panel->getHeight();
    float scale = 1.0f;
    // A 400 by 300 panel in a 300 by 300 host gets min(284 / 400, 284 / 300) = 0.71. The 0.1 floor
    // keeps the scale positive when the host is smaller than the two margins.
    if (w > 0.0f && h > 0.0f && ((float) area.getWidth() < w || (float) area.getHeight() < h))
        scale = std::max (0.1f, std::min (((float) area.getWidth() - 2.0f * fitMargin) / w,
                                          ((float) area.getHeight() - 2.0f * fitMargin) / h));
    if (scale >= 1.0f)
    {
        panel->setTransform ({});
        panel->setTopLeftPosition (area.getX() + (area.getWidth() - panel->getWidth()) / 2,
                                   area.getY() + (area.getHeight() - panel->getHeight()) / 2);
        return;
    }
    // The transform applies on top of the panel's position, so the position is zeroed and the
    // translation alone does the centring.
    panel->setTopLeftPosition (0, 0);
    panel->setTransform (juce::AffineTransform::scale (scale)
                             .translated ((float) area.getX() + ((float) area.getWidth() - w * scale) * 0.5f,
                                          (float) area.getY() + ((float) area.getHeight() - h * scale) * 0.5f));
}
} // namespace quillmark::appkit
