#pragma once

#include "app/StandaloneHolder.h"

#include <functional>

namespace meridian
{
/** The bar at the top of the window's content while the audio input is muted: says so and
    offers a one-click "Unmute". Hidden while the input plays; `onVisibilityChange` tells the
    owner to lay out again. Message thread. */
class InputMuteNotice : public juce::Component, private juce::Value::Listener
{
public:
    static constexpr int heightPixels = 30;

    explicit InputMuteNotice (StandaloneHolder& holder);
    ~InputMuteNotice() override;

    juce::Button& unmuteButton() noexcept { return unmute; }

    std::function<void()> onVisibilityChange;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void valueChanged (juce::Value& value) override;
    void showWhileMuted();

    StandaloneHolder& holder;
    juce::Value muted;
    juce::Label message { "message", "Audio input is muted to avoid feedback." };
    juce::TextButton unmute { "Unmute" };
};
} // namespace meridian
