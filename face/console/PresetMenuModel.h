#pragma once

#include "face/console/MenuModel.h"
#include "processor/channels/PresetFile.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace meridian::channels
{
class Presets;
}

namespace meridian::face
{
/** The PRESET legend's menu as data, and what each choice does below the menu: the saved
    presets to load, then Save, Save as…, Rename…, Delete and Init. Built from a snapshot of
    the folder and the loaded preset; a choice either acts at once or asks the console for a
    prompt, a confirmation or a message box, whose answer it then takes. A failed save keeps
    the earlier name and its changed mark and says which file it could not write. Message
    thread; the console keeps a weak reference around every later answer. */
class PresetMenuModel
{
public:
    enum Ids { saveId = 1, saveAsId = 2, renameId = 3, deleteId = 4, initId = 5, firstPresetId = 100 };

    /** What the console does after a choice or an answer. */
    struct Next
    {
        enum Kind { done, prompt, confirm, notice };
        Kind kind = done;
        juce::String title;
        juce::String text;       // the prompt's initial text, or the box's message
        juce::String actionText; // the confirmation's acting button
        std::function<Next (const juce::String&)> onAnswer; // prompt: the trimmed answer
        std::function<Next()> onConfirm;                    // confirm: result 1
    };

    explicit PresetMenuModel (channels::Presets& presets);

    const MenuModel& menu() const noexcept { return model; }
    /** "No preset", or the loaded name with "  (changed)" when the sound moved since. */
    static juce::String headerText (const channels::Presets& presets);

    /** Acts on the menu's result `id`; nothing for 0 or less or an unknown id. */
    Next choose (int id);

private:
    /** What a name prompt does with a name the folder accepts: the store, the name's check and
        the preset loaded when the prompt opened. */
    using NameStep = std::function<Next (channels::Presets&, const channels::PresetFile::NameCheck&, const juce::String&)>;
    /** A prompt for a preset name: an empty answer does nothing, a refused name is said under
        `failTitle`, any other goes on to `then`. */
    Next askName (const juce::String& title, const juce::String& failTitle, NameStep then);
    Next saveAs();
    Next saveUnder (const juce::String& name);
    Next rename();
    Next confirmDelete();
    Next load (std::size_t index);

    channels::Presets& presets;
    std::vector<channels::PresetFile::Listed> listed;
    juce::String current;
    bool known = false;
    MenuModel model;
};
} // namespace meridian::face
