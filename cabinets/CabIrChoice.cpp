/*
 * Turns the saved cabinet properties into a response the slot can play, and an audio file the
 * player picks into those properties. describeCabIr resolves the state to a CabIrChoice, which
 * installCabIrChoice loads and cabIrLabel names; the last two test a missing response first, then
 * user bytes, then the factory index. A choice points at bytes the store owns, so it has to be
 * used while the store still holds them. addCabIrFile works the other way: it checks the file,
 * puts its bytes in the store and then writes the keys that the next describeCabIr reads.
 */
#include "cabinets/CabIrChoice.h"

#include "cabinets/CabIrInstall.h"
#include "cabinets/IrReader.h"
#include "cabinets/UserIrFolder.h"
#include "resources/BoundedFile.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/ChoiceLists.h"
#include "resources/ParameterIds.h"
#include "resources/UserFolders.h"

namespace meridian
{
namespace
{
/** Why a factory file that is there gave the cache no bytes; empty when it is not there. */
CabIrRefusal unreadFactoryFile (FactoryIrCache& factory, const juce::String& productKey, const FactoryIrRow* row)
{
    if (row == nullptr)
        return {};
    const auto file = factory.fileOf (productKey, *row);
    const auto found = BoundedFile::inspect (file, static_cast<std::int64_t> (UserIrStore::maxBytes));
    // The cache had no bytes, so the file is inspected again to find the reason. An inspection
    // that succeeds leaves two cases: a file of size 0, or one whose bytes could not be read.
    const auto why = found != BoundedFile::Outcome::read ? BoundedFile::refusalOf (found, "larger than 8 MB (8,388,608 bytes)")
                     : file.getSize() == 0                ? juce::String ("empty file")
                                                          : juce::String ("the file could not be read");
    return { FactoryIrCache::nameOf (*row), why.isEmpty() ? juce::File() : file, why };
}

/** The user response file a choice came from, while it is still where "cab_ir_from" says. */
juce::File userFileOf (const CabIrChoice& choice, const juce::String& productKey)
{
    if (choice.from.isEmpty() || choice.from.containsAnyOf ("\r\n"))
        return {}; // no file, or the text of a drawn cabinet
    const auto file = userIrFolder (productKey).getChildFile (choice.from);
    return file.existsAsFile() ? file : juce::File();
}
} // namespace

CabIrChoice describeCabIr (juce::AudioProcessorValueTreeState& parameters, const UserIrStore& store,
                           const juce::String& productKey, EditionKind kind, bool channelsCarryCabinets,
                           FactoryIrCache& factory)
{
    CabIrChoice choice;
    // Without the parameter the index stays at defaultFactoryIr.
    if (const auto* raw = parameters.getRawParameterValue (ids::cabIr))
        choice.index = choiceIndex (raw->load(), factoryIrNames.size());

    const auto& state = parameters.state;
    const auto key = state.getProperty (keys::cabIrUser).toString();
    // A user key outranks the factory index, even when its bytes are gone: the choice is then
    // missing and does not fall back to the factory response.
    if (key.isNotEmpty())
    {
        if (const auto* bytes = store.find (key))
        {
            choice.userData = bytes;
            choice.userKey = key;
            choice.name = state.getProperty (keys::cabIrName).toString();
            choice.from = state.getProperty (keys::cabIrFrom).toString();
        }
        else
        {
            const auto name = state.getProperty (keys::cabIrName).toString();
            choice.missing = name.isNotEmpty() ? name : key;
        }
        return choice;
    }

    if (! channelsCarryCabinets)
    {
        const auto found = factory.find (productKey, kind, choice.index);
        // An index above 30 without bytes is not marked missing here, so installCabIrChoice leaves
        // the slot's response in place for it instead of silencing it.
        if (choice.index <= 30 && kind != EditionKind::bass && found.data == nullptr && found.wanted && found.row != nullptr)
        {
            choice.missing = FactoryIrCache::nameOf (*found.row);
            choice.missingFromFactory = true;
        }
    }
    return choice;
}

CabIrRefusal installCabIrChoice (CabIrSlot& slot, const CabIrChoice& choice, const juce::String& productKey, EditionKind kind,
                                 FactoryIrCache& factory)
{
    if (choice.missing.isNotEmpty())
    {
        installSilentCabIr (slot);
        // The choice carries no row, so it is looked up again from the index. A missing user
        // response is silenced without a refusal.
        return choice.missingFromFactory ? unreadFactoryFile (factory, productKey, factoryIrRow (choice.index)) : CabIrRefusal {};
    }
    if (choice.userData != nullptr)
    {
        try
        {
            installCabIrBytesOrThrow (slot, choice.userData->getData(), choice.userData->getSize());
            return {};
        }
        catch (const IrFileError& e)
        {
            // Refused user bytes end the load here; the factory response is not tried in their
            // place.
            return { choice.name.isNotEmpty() ? choice.name : choice.userKey, userFileOf (choice, productKey), e.what() };
        }
    }
    const auto found = factory.find (productKey, kind, choice.index);
    if (found.data != nullptr && found.row != nullptr)
    {
        try
        {
            installCabIrBytesOrThrow (slot, found.data, static_cast<std::size_t> (found.size));
            return {};
        }
        catch (const IrFileError& e)
        {
            return { FactoryIrCache::nameOf (*found.row), factory.fileOf (productKey, *found.row), e.what() };
        }
    }
    if (kind == EditionKind::bass)
    {
        installSilentCabIr (slot);
        return {};
    }
    // Reached by a guitar edition without factory bytes, for example when the channels carry their
    // own cabinets and describeCabIr skipped the factory check. The slot is not touched.
    return found.wanted ? unreadFactoryFile (factory, productKey, found.row) : CabIrRefusal {};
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
    tree.setProperty (keys::cabIrName, file.getFileNameWithoutExtension(), nullptr);
    // Forward slashes let a path saved on Windows resolve on the other platforms too.
    tree.setProperty (keys::cabIrFrom, file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'), nullptr);
    // The key goes in last, so a tree listener that reacts to it already finds the matching name
    // and path.
    tree.setProperty (keys::cabIrUser, key, nullptr);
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
    // The limit applies again while reading, because the file can grow after the size check above.
    if (! readFileWithin (file, UserIrStore::maxBytes, bytes))
        return refuse ("could not be read whole, or is larger than 8 MB (8,388,608 bytes)");
    try
    {
        (void) openIrReaderOrThrow (bytes.getData(), bytes.getSize());
    }
    catch (const IrFileError& e)
    {
        return refuse ("not a WAV or AIFF impulse response (" + juce::String (e.what()) + ")");
    }
    // The store and the state are changed after the checks on the file, so a refused file leaves
    // both as they were.
    const auto key = store.add (bytes);
    if (key.isEmpty())
        return refuse ("empty");
    writeUserIrKeys (state, file, irFolder, key);
    return true;
}
} // namespace meridian
