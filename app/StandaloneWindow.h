#pragma once

#include "app/StandaloneHolder.h"

#include <memory>

namespace meridian
{
/** The main window: the processor's editor, below the settings-kept and input-mute bars while
    they show, under a title bar with an "Options" button for the audio settings and the state
    files. Closing it asks the application to quit. */
class StandaloneWindow : public juce::DocumentWindow
{
public:
    StandaloneWindow (const juce::String& title, juce::Colour background, std::unique_ptr<StandaloneHolder> holder);
    ~StandaloneWindow() override;

    StandaloneHolder& getHolder() noexcept { return *holder; }

    void closeButtonPressed() override;
    void resized() override;

private:
    void showOptionsMenu();
    void resetToDefaultState();
    void showEditor();

    std::unique_ptr<StandaloneHolder> holder;
    juce::TextButton optionsButton { "Options" };
};
} // namespace meridian
