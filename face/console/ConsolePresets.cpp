// The PRESET legend and its menu.
#include "face/console/Console.h"

#include "face/console/MenuChoice.h"
#include "processor/AmpProcessor.h"

namespace meridian::face
{
void Console::refreshPresetLegend()
{
    // Without a preset store the legend keeps what it shows.
    if (presets == nullptr)
        return;
    const auto name = places.presetTwoLines ? presets->loadedName() : juce::String ("PRESET");
    const bool changed = presets->isModified();
    // Repaints only when the name or the modified dot differs, so calling this repeatedly costs no
    // drawing.
    if (presetLegend.value == name && presetLegend.dot == changed)
        return;
    presetLegend.value = name;
    presetLegend.dot = changed;
    presetLegend.repaint();
}

void Console::fillPresetMenu (juce::PopupMenu& menu)
{
    if (presets == nullptr)
        return;
    // Shared because each choice's action captures the model and may run after this function has
    // returned; item ids are handed back to the same model that issued them.
    auto model = std::make_shared<PresetMenuModel> (*presets);
    for (const auto& item : model->menu().items)
    {
        if (item.kind == MenuModel::Item::header)
            menu.addSectionHeader (item.text);
        else if (item.kind == MenuModel::Item::separator)
            addSeparatorOnce (menu);
        else
            addChoice (menu, *this, item.text, item.ticked, [model, id = item.id] (Console& c)
            {
                // A running tap sequence is ended before the preset choice takes effect.
                c.endTapRun();
                c.followPreset (model->choose (id));
            }, item.enabled);
    }
}

void Console::showPresetMenu()
{
    juce::PopupMenu menu;
    fillPresetMenu (menu);
    // The menu stays empty when there is no preset store, and then nothing is opened.
    if (menu.getNumItems() > 0)
        showMenu (std::move (menu), menuBelow (presetLegend, *this));
}

// Carries out one step of a preset action. A prompt or confirmation yields another step when
// answered, which comes back through this method, so a chain such as name, then confirm, then
// notice runs until a step asks nothing more.
void Console::followPreset (PresetMenuModel::Next next)
{
    // The legend and the tick's readings are brought up to date first, whatever the step is, since
    // the choice that led here may already have changed the preset.
    refreshPresetLegend();
    timerCallback();
    // The dialogs answer asynchronously, possibly after the console is gone; the callbacks test
    // this pointer before using it.
    const juce::Component::SafePointer<Console> safe (this);
    switch (next.kind)
    {
        case PresetMenuModel::Next::done: return;
        case PresetMenuModel::Next::prompt:
            // The answer function is copied into the callback because next is gone by the time the
            // user replies.
            quillmark::appkit::TextPrompt::show (next.title, next.text, [safe, answer = next.onAnswer] (const juce::String& text)
            {
                if (safe != nullptr && answer)
                    safe->followPreset (answer (text));
            }, promptPresenter);
            return;
        case PresetMenuModel::Next::confirm:
        {
            // Both confirmation routes below share this callback, so they continue the chain in
            // the same way.
            auto confirmed = [safe, onConfirm = next.onConfirm]
            {
                if (safe != nullptr && onConfirm)
                    safe->followPreset (onConfirm());
            };
            // The askToConfirm slot takes precedence when set. In the alert window used otherwise,
            // only result 1, the first button, runs the action; Cancel ends the chain without a
            // further step.
            if (askToConfirm)
                askToConfirm (next.title, next.text, next.actionText, std::move (confirmed));
            else
                juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                                  .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                                  .withTitle (next.title)
                                                  .withMessage (next.text)
                                                  .withButton (next.actionText)
                                                  .withButton ("Cancel")
                                                  .withAssociatedComponent (this),
                                              [confirmed] (int result) { if (result == 1) confirmed(); });
            return;
        }
        // A notice has no follow-up, so the chain ends here.
        case PresetMenuModel::Next::notice:
            if (showNotice)
                showNotice (next.title, next.text);
            else
                juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                                  .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                  .withTitle (next.title)
                                                  .withMessage (next.text)
                                                  .withButton ("OK")
                                                  .withAssociatedComponent (this),
                                              nullptr);
            return;
    }
}
} // namespace meridian::face
