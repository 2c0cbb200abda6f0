/*
 * Builds the application's main window around a holder it owns and ties the editor's life to the
 * holder's processor. The editor is created from the processor and wrapped in content that the
 * window deletes, so the paths that destroy the processor clear that content first. Settings may
 * be null, in which case the window position is neither restored nor saved.
 */
#include "app/StandaloneWindow.h"

#include "app/StandaloneContent.h"

namespace meridian
{
StandaloneWindow::StandaloneWindow (const juce::String& title, juce::Colour background,
                                    std::unique_ptr<StandaloneHolder> holderIn)
    : juce::DocumentWindow (title, background, DocumentWindow::minimiseButton | DocumentWindow::closeButton),
      holder (std::move (holderIn))
{
    setTitleBarButtonsRequired (DocumentWindow::minimiseButton | DocumentWindow::closeButton, false);
    Component::addAndMakeVisible (optionsButton);
    optionsButton.setTriggeredOnMouseDown (true);
    optionsButton.onClick = [this] { showOptionsMenu(); };

    showEditor();

    // Marks a coordinate with no stored value. If either one is missing, or was stored as exactly
    // -100, the window is centred instead; other negative values are used as they are.
    constexpr int unset = -100;
    const auto* settings = holder->settings;
    const int x = settings != nullptr ? settings->getIntValue ("windowX", unset) : unset;
    const int y = settings != nullptr ? settings->getIntValue ("windowY", unset) : unset;
    if (x != unset && y != unset)
        setTopLeftPosition (x, y);
    else
        centreWithSize (getWidth(), getHeight());
}

StandaloneWindow::~StandaloneWindow()
{
    if (auto* settings = holder->settings)
    {
        settings->setValue ("windowX", getX());
        settings->setValue ("windowY", getY());
    }
    // The editor refers to the processor inside the holder, so it must be deleted while the holder
    // is still alive.
    clearContentComponent();
    holder.reset();
}

void StandaloneWindow::showEditor()
{
    auto* processor = holder->processor.get();
    juce::AudioProcessorEditor* editor = processor != nullptr ? processor->createEditorIfNeeded() : nullptr;
    if (editor == nullptr)
        return;
    const bool isResizable = editor->isResizable();
    setContentOwned (new StandaloneContent (*holder, editor), true);
    setResizable (isResizable, false);
}

void StandaloneWindow::resized()
{
    DocumentWindow::resized();
    optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
}

void StandaloneWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void StandaloneWindow::showOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem ("Audio/MIDI Settings...", [this] { holder->showAudioSettingsDialog(); });
    menu.addSeparator();
    menu.addItem ("Save current state...", [this] { holder->askUserToSaveState(); });
    menu.addItem ("Load a saved state...", [this] { holder->askUserToLoadState(); });
    menu.addSeparator();
    menu.addItem ("Reset to default state", [this] { resetToDefaultState(); });
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton));
}

void StandaloneWindow::resetToDefaultState()
{
    // Playback stops and the editor goes before the processor they use is deleted. The stored
    // state is removed before the new processor is made, so it is no longer there to be loaded.
    holder->stopPlaying();
    clearContentComponent();
    holder->deletePlugin();
    if (auto* settings = holder->settings)
        settings->removeValue ("filterState");
    holder->createPlugin();
    showEditor();
    holder->startPlaying();
}
} // namespace meridian
