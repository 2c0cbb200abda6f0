#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face
{
/** A transparent area that reports the pointer entering and leaving it; nothing while its slot
    is empty. The console lays one over each tone knob's label. */
class ConsoleHoverSpot : public juce::Component
{
public:
    std::function<void (bool)> onHover;

    void mouseEnter (const juce::MouseEvent&) override
    {
        if (onHover)
            onHover (true);
    }
    void mouseExit (const juce::MouseEvent&) override
    {
        if (onHover)
            onHover (false);
    }
};
} // namespace meridian::face
