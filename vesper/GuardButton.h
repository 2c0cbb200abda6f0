#pragma once

#include "face/art/CockpitArt.h"
#include "face/widgets/Spring.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::vesper
{
/** The turbo switch under a flip-up safety cover. The first click only raises the cover; a click
    below the raised cover flips the switch; a click on the raised cover closes it and turns the
    switch off. Each change is drawn as a spring-driven cross-fade of three pieces of art that
    share the opaque box of "guard-open.webp" (a missing image leaves its layer out). A popup
    click goes to onMenu, even while disabled. Message thread only. */
class GuardButton : public juce::Component, public juce::Timer
{
public:
    explicit GuardButton (const face::CockpitArt& art = face::cockpitArt());
    ~GuardButton() override;

    /** The user turned the switch on or off; never called by showParameter. */
    std::function<void (bool)> onToggle;
    std::function<void()> onMenu;

    bool guardOpen = false;
    bool switchedOn = false;
    face::Spring coverSpring { 0.0f, 0.0f, 0.0f, 700.0f, 40.0f };
    face::Spring switchSpring { 0.0f, 0.0f, 0.0f, 900.0f, 60.0f };

    /** Mirrors the parameter (on above 0.5): on raises the cover and throws the switch together,
        off closes both; animated, without calling onToggle. */
    void showParameter (float normalisedValue);

    /** The upper edge of the lower (switch) part: clicks above it on a raised cover close it. */
    float coverLine() const;

    /** One 1/60 s step of both springs; stops the 60 Hz timer once both rest. */
    void timerCallback() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;

private:
    void animate();

    const face::CockpitArt& art;
};
} // namespace meridian::vesper
