#pragma once

#include "appkit/about/AboutPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quillmark::appkit
{
/** Dims the component it covers and holds an about panel centred at its own size (shrunk to fit
    a smaller host). Escape
    (without modifiers) and a press on the dimmed area ask to be dismissed through `onDismiss`;
    it follows the host's size while shown. Message thread only. */
class AboutOverlay : public juce::Component, private juce::ComponentListener
{
public:
    AboutOverlay (std::unique_ptr<AboutPanel> panel, juce::Component& host);
    ~AboutOverlay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;

    AboutPanel& getPanel() noexcept { return *panel; }

    std::function<void()> onDismiss;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void centrePanel();

    static constexpr float fitMargin = 8.0f;

    std::unique_ptr<AboutPanel> panel;
    juce::Component::SafePointer<juce::Component> host;
};
} // namespace quillmark::appkit
