#pragma once

#include "app/StandaloneHolder.h"

#include <functional>
#include <vector>

namespace meridian
{
/** The bar at the top of the window's content on a start that kept settings files aside: one
    line saying where they were kept and that the program starts on its defaults, and a
    "Dismiss" button that hides it for the rest of the run. Hidden when nothing was kept;
    `onVisibilityChange` tells the owner to lay out again. Message thread. */
class SettingsKeptNotice : public juce::Component
{
public:
    static constexpr int heightPixels = 30;

    explicit SettingsKeptNotice (StandaloneHolder& holder);

    /** The line for files kept as `keptAs` ("<name>.damaged"); empty when there are none.
        Several in one folder are named once with the folder. */
    [[nodiscard]] static juce::String textFor (const std::vector<juce::File>& keptAs, const juce::String& productName);

    juce::String text() const { return message.getText(); }
    juce::Button& dismissButton() noexcept { return dismiss; }

    std::function<void()> onVisibilityChange;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void dismissForThisRun();

    StandaloneHolder& holder;
    juce::Label message;
    juce::TextButton dismiss { "Dismiss" };
};
} // namespace meridian
