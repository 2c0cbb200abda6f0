#include "cabinets/CabIrChoice.h"

#include "cabinets/CabIrInstall.h"
#include "cabinets/IrReader.h"
#include "resources/ChoiceLists.h"
#include "resources/ParameterIds.h"

namespace meridian
{
CabIrChoice describeCabIr (juce::AudioProcessorValueTreeState& parameters, const UserIrStore& store,
                           const juce::String& productKey, EditionKind kind, bool channelsCarryCabinets,
                           FactoryIrCache& factory)
{
    CabIrChoice choice;
    if (const auto* raw = parameters.getRawParameterValue (ids::cabIr))
        choice.index = choiceIndex (raw->load(), factoryIrNames.size());

    const auto& state = parameters.state;
    const auto key = state.getProperty ("cab_ir_user").toString();
    if (key.isNotEmpty())
    {
        if (const auto* bytes = store.find (key))
        {
            choice.userData = bytes;
            choice.userKey = key;
            choice.name = state.getProperty ("cab_ir_name").toString();
            choice.from = state.getProperty ("cab_ir_from").toString();
        }
        else
        {
            const auto name = state.getProperty ("cab_ir_name").toString();
            choice.missing = name.isNotEmpty() ? name : key;
        }
        return choice;
    }

    if (! channelsCarryCabinets)
    {
        const auto found = factory.find (productKey, kind, choice.index);
        if (choice.index <= 30 && kind != EditionKind::bass && found.data == nullptr && found.wanted && found.row != nullptr)
            choice.missing = juce::String::fromUTF8 (found.row->fileName.data(), static_cast<int> (found.row->fileName.size()));
    }
    return choice;
}

void installCabIrChoice (CabIrSlot& slot, const CabIrChoice& choice, const juce::String& productKey, EditionKind kind,
                         FactoryIrCache& factory)
{
    if (choice.missing.isNotEmpty())
    {
        installSilentCabIr (slot);
        return;
    }
    if (choice.userData != nullptr)
    {
        installCabIrBytes (slot, choice.userData->getData(), choice.userData->getSize());
        return;
    }
    const auto found = factory.find (productKey, kind, choice.index);
    if (found.data != nullptr)
        installCabIrBytes (slot, found.data, static_cast<std::size_t> (found.size));
    else if (kind == EditionKind::bass)
        installSilentCabIr (slot);
}

juce::String cabIrLabel (const CabIrChoice& choice)
{
    if (choice.missing.isNotEmpty())
        return "missing:" + choice.missing;
    if (choice.userData == nullptr)
        return "factory:" + juce::String (choice.index);
    return "user:" + choice.userKey;
}

void writeUserIrKeys (juce::ValueTree tree, const juce::File& file, const juce::File& folder, const juce::String& key)
{
    tree.setProperty ("cab_ir_name", file.getFileNameWithoutExtension(), nullptr);
    tree.setProperty ("cab_ir_from", file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'), nullptr);
    tree.setProperty ("cab_ir_user", key, nullptr);
}

bool addCabIrFile (const juce::File& file, UserIrStore& store, juce::ValueTree state, const juce::File& irFolder,
                   juce::String* refusal)
{
    const auto refuse = [&] (const juce::String& why)
    {
        if (refusal != nullptr)
            *refusal = file.getFileName() + ": " + why;
        return false;
    };
    if (! file.existsAsFile())
        return refuse ("not a file");
    if (file.getSize() > static_cast<juce::int64> (UserIrStore::maxBytes))
        return refuse ("larger than 8 MB (8,388,608 bytes)");
    juce::MemoryBlock bytes;
    if (! readFileWithin (file, UserIrStore::maxBytes, bytes))
        return refuse ("could not be read whole, or is larger than 8 MB (8,388,608 bytes)");
    if (openIrReader (bytes.getData(), bytes.getSize()) == nullptr)
        return refuse ("not a WAV or AIFF impulse response");
    const auto key = store.add (bytes);
    if (key.isEmpty())
        return refuse ("empty");
    writeUserIrKeys (state, file, irFolder, key);
    return true;
}
} // namespace meridian
