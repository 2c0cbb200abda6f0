#pragma once

#include "cabinets/CabIrSlot.h"
#include "cabinets/FactoryIrCache.h"
#include "cabinets/UserIrStore.h"
#include "resources/EditionKind.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace meridian
{
/** Which cabinet response the state asks for: the factory choice, the user response found
    in the store (bytes owned by the store), or the name of one that should be there but
    is not. Built fresh on every evaluation. */
struct CabIrChoice
{
    int index = defaultFactoryIr;
    const juce::MemoryBlock* userData = nullptr;
    juce::String userKey;
    juce::String name;
    juce::String from;
    juce::String missing;
    bool missingFromFactory = false; ///< `missing` names a factory file rather than a user response
};

/** A response `installCabIrChoice` could not use: its name as the face shows it, the file it
    came from (empty for bytes only the state carries) and the reader's reason. `why` is empty
    when nothing was refused. */
struct CabIrRefusal
{
    juce::String name;
    juce::File file;
    juce::String why;

    [[nodiscard]] bool isRefused() const noexcept { return why.isNotEmpty(); }
};

/** Reads the `cab_ir` parameter and the "cab_ir_user", "cab_ir_name" and "cab_ir_from"
    properties of the parameter state. A user key absent from the store is missing (by its
    name, else the key); without a user key, a factory file the guitar edition wants but
    does not have is missing, unless the channels carry their own cabinets
    (`channelsCarryCabinets`: the engine's usesCabinetSlots). Message thread. */
[[nodiscard]] CabIrChoice describeCabIr (juce::AudioProcessorValueTreeState& parameters, const UserIrStore& store,
                                         const juce::String& productKey, EditionKind kind, bool channelsCarryCabinets,
                                         FactoryIrCache& factory = FactoryIrCache::shared());

/** The timer's load of a described choice: silence when it is missing, else the user bytes,
    else the factory bytes of its index; a factory index without bytes silences a bass
    edition and leaves a guitar edition's response as it is. Takes the slot's mutex. Bytes
    the reader refuses leave the slot as it was; they, and a factory file that is there but
    could not be read (so counts as missing or has no bytes), come back as the refusal. */
CabIrRefusal installCabIrChoice (CabIrSlot& slot, const CabIrChoice& choice, const juce::String& productKey, EditionKind kind,
                                 FactoryIrCache& factory = FactoryIrCache::shared());

/** "missing:<name>", "factory:<index>" or "user:<key>". */
[[nodiscard]] juce::String cabIrLabel (const CabIrChoice& choice);

/** Sets "cab_ir_name" (file name without extension), "cab_ir_from" (path relative to
    `folder`, "/" separated) and "cab_ir_user" on the tree, without undo. */
void writeUserIrKeys (juce::ValueTree tree, const juce::File& file, const juce::File& folder, const juce::String& key);

/** Makes an audio file the user cabinet: the file must be a file of at most 8 MiB that
    reads whole and opens as a response; its bytes go into the store and its keys into
    `state` (relative to `irFolder`). False, with nothing changed, otherwise. The owner then
    tells the host that non-parameter state changed. A refusal's reason, for the player,
    goes to `refusal` when given. Message thread. */
[[nodiscard]] bool addCabIrFile (const juce::File& file, UserIrStore& store, juce::ValueTree state, const juce::File& irFolder,
                                 juce::String* refusal = nullptr);

/** The response installed last (message thread only, no lock). `Parts` is the processor's
    record of a synthesised cabinet's microphone parts. */
template <typename Parts>
struct PublishedCabIr
{
    std::shared_ptr<const juce::MemoryBlock> bytes;
    int generation = 0;
    bool published = false;
    std::shared_ptr<const Parts> parts;
    juce::String label;

    /** Takes over bytes, parts and label and counts a generation, unless the same label is
        already published (then the arguments stay with the caller). */
    void publish (std::shared_ptr<const juce::MemoryBlock>& newBytes, const juce::String& newLabel,
                  std::shared_ptr<const Parts>& newParts)
    {
        if (published && label == newLabel)
            return;
        bytes = std::move (newBytes);
        ++generation;
        published = true;
        parts = std::move (newParts);
        label = newLabel;
    }
};
} // namespace meridian
