/*
 * Turns the preset store into menu data and a chosen id into a store action. The constructor reads
 * the file list and the loaded name once, and choose() works on that snapshot. Init, loading and
 * saving a known preset act immediately; a new name, a rename or a deletion returns a Next whose
 * callback finishes the work after the user answers. Those callbacks capture the store and not the
 * model, so the store must outlive them while the model need not.
 */
#include "face/console/PresetMenuModel.h"

#include "processor/channels/Presets.h"

namespace meridian::face
{
namespace
{
using Next = PresetMenuModel::Next;

Next notice (const juce::String& title, const juce::String& message) { return { Next::notice, title, message, {}, {}, {} }; }

Next saveNamed (channels::Presets& store, const juce::String& name)
{
    const auto saved = store.save (name);
    return saved.ok ? Next {} : notice ("Not saved", saved.message);
}
} // namespace

// `known` is worked out from `current`, so the header must keep declaring `current` before it. It
// is false when the store has no preset under the loaded name.
PresetMenuModel::PresetMenuModel (channels::Presets& presetsIn)
    : presets (presetsIn), listed (presetsIn.files().list()), current (presetsIn.loadedName()), known (presetsIn.exists (current))
{
    model.addHeader (headerText (presets));
    // Ids follow list position: the third preset gets 102, and choose() turns 102 back into index
    // 2.
    for (std::size_t i = 0; i < listed.size(); ++i)
        model.addChoice (firstPresetId + static_cast<int> (i), listed[i].name, listed[i].name == current);
    model.addSeparator();
    model.addChoice (saveId, "Save");
    model.addChoice (saveAsId, juce::String::fromUTF8 ("Save as\xe2\x80\xa6"));
    model.addChoice (renameId, juce::String::fromUTF8 ("Rename\xe2\x80\xa6"), false, known);
    model.addChoice (deleteId, "Delete", false, known);
    model.addSeparator();
    model.addChoice (initId, "Init");
}

juce::String PresetMenuModel::headerText (const channels::Presets& presets)
{
    const auto name = presets.loadedName();
    if (name.isEmpty())
        return "No preset";
    return presets.isModified() ? name + "  (changed)" : name;
}

Next PresetMenuModel::choose (int id)
{
    if (id <= 0)
        return {};
    // An id past the end of the list goes on to the switch, whose default does nothing.
    if (id >= firstPresetId && static_cast<std::size_t> (id - firstPresetId) < listed.size())
        return load (static_cast<std::size_t> (id - firstPresetId));
    switch (id)
    {
        case saveId: return known ? saveUnder (current) : saveAs();
        case saveAsId: return saveAs();
        // `known` is tested here as well as in the item's enabled flag, because choose() accepts
        // an id without looking at the item.
        case renameId: return known ? rename() : Next {};
        case deleteId: return known ? confirmDelete() : Next {};
        case initId: presets.init(); return {};
        default: return {};
    }
}

Next PresetMenuModel::saveUnder (const juce::String& name) { return saveNamed (presets, name); }

Next PresetMenuModel::askName (const juce::String& title, const juce::String& failTitle, NameStep then)
{
    Next next { Next::prompt, title, current, {}, {}, {} };
    auto* store = &presets;
    // Fixed when the prompt opens, so the name check and the step after it compare with the same
    // loaded name.
    const auto loaded = current;
    next.onAnswer = [store, loaded, failTitle, then = std::move (then)] (const juce::String& answer) -> Next
    {
        if (answer.trim().isEmpty())
            return {};
        const auto check = store->files().checkName (answer, loaded);
        if (check.verdict == channels::PresetFile::NameCheck::refused)
            return notice (failTitle, check.message);
        return then (*store, check, loaded);
    };
    return next;
}

Next PresetMenuModel::saveAs()
{
    using Check = channels::PresetFile::NameCheck;
    return askName ("Save preset", "Not saved", [] (channels::Presets& store, const Check& check, const juce::String&) -> Next
    {
        if (check.verdict == Check::usable)
            return saveNamed (store, check.name);
        // Refused names ended in askName, so this name belongs to an existing preset. The write
        // waits for a second answer and goes to the stored name `existing`, not to the text typed.
        Next confirm { Next::confirm, "Replace preset", check.message, "Replace", {}, {} };
        confirm.onConfirm = [target = &store, existing = check.existing] { return saveNamed (*target, existing); };
        return confirm;
    });
}

Next PresetMenuModel::rename()
{
    using Check = channels::PresetFile::NameCheck;
    return askName ("Rename preset", "Not renamed", [] (channels::Presets& store, const Check& check, const juce::String& loaded) -> Next
    {
        // A clash with the loaded preset itself is let through; only another preset's name stops
        // here. An unchanged name then ends without touching the store.
        if (check.verdict == Check::replaces && check.existing != loaded)
            return notice ("Not renamed", "A preset named \"" + check.existing + "\" exists already.");
        if (check.name == loaded)
            return {};
        const auto renamed = store.rename (check.name);
        return renamed.ok ? Next {} : notice ("Not renamed", renamed.message);
    });
}

Next PresetMenuModel::confirmDelete()
{
    Next next { Next::confirm, "Delete preset", "Delete \"" + current + "\"? Its file is removed for good.", "Delete", {}, {} };
    auto* store = &presets;
    next.onConfirm = [store]() -> Next
    {
        // The loaded preset is read again: it may have changed since the menu opened.
        const auto name = store->loadedName();
        // markLoaded runs only once the file is gone, so a failed removal does not clear the
        // loaded name.
        if (store->exists (name) && store->files().fileFor (name).deleteFile())
            store->markLoaded ({});
        return {};
    };
    return next;
}

Next PresetMenuModel::load (std::size_t index)
{
    const auto& preset = listed[index];
    const auto loaded = presets.load (preset.file);
    if (loaded.ok)
        return {};
    return notice ("Not loaded", preset.name + "\n\nThis preset is another amp's, or no preset at all.");
}
} // namespace meridian::face
