/*
 * Serialises the workspace into a blob that any thread can copy, and restores it from the host's
 * bytes. Saving builds the blob from the history on the message thread; other threads receive the
 * last one built. Restoring checks the tree, puts the received bytes into the blob at once and
 * runs the real work on the message thread, where old states are migrated before the history or
 * parameters take them. While pendingRestores is above zero the blob is not rebuilt, so a save in
 * between returns what the host just handed over.
 */
#include "processor/AmpProcessor.h"
#include "processor/StateBlob.h"
#include "processor/channels/UserIrPath.h"
#include "resources/ChannelTreeKeys.h"

#include "cabinets/CabIrChoice.h"
#include "cabinets/UserIrFolder.h"
#include "resources/UserFolders.h"

#include "resources/ChoiceLists.h"
#include "resources/FactoryIrTable.h"
#include "resources/ParameterIds.h"

// Saving and restoring the workspace as plug-in state.
namespace meridian
{
namespace
{
bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

// Gives an invalid tree when no such parameter is stored, so callers test isValid before they
// write.
juce::ValueTree paramChild (juce::ValueTree& state, const char* id)
{
    for (auto child : state)
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            return child;
    return {};
}

// Visits the node itself first, so a bare state works as well as a workspace with states deep
// inside. The loop copies are handles to the same nodes, so edits made by visit reach the tree.
template <typename Visit>
void forEachStateNode (juce::ValueTree& node, Visit&& visit)
{
    if (node.hasType ("state"))
        visit (node);
    for (auto child : node)
        forEachStateNode (child, visit);
}
} // namespace

void AmpProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Applying settings and reading the history need the message thread. Otherwise, or with a
    // restore waiting, the existing blob is handed out as it is.
    if (onMessageThread() && pendingRestores.load() <= 0)
    {
        applySettings();
        preampChoices.trackPreampChoices();
        refreshStateBlob (true);
    }
    const std::lock_guard<std::mutex> lock (stateBlobLock);
    destData = stateBlob;
}

void AmpProcessor::refreshStateBlob (bool force)
{
    if (pendingRestores.load() > 0)
        return;
    // Counts up to 10 and stays there: from 0, the tenth call is the first to allow an unforced
    // save. This limits how often a changing workspace is serialised.
    ticksSinceBlob = std::min (ticksSinceBlob, 9) + 1;

    bool workspaceChanged = history.active != savedActiveSnap
                            || static_cast<std::size_t> (history.snapCount) != savedSnaps.size();
    // Comparing two ValueTrees tests whether they share the same node, not whether their contents
    // match. It is cheap and detects a snap that was replaced; edits inside a tree have to arrive
    // through stateDirty.
    for (std::size_t i = 0; ! workspaceChanged && i < savedSnaps.size(); ++i)
        workspaceChanged = history.snaps[i].tree != savedSnaps[i];

    if (! force && ! ((workspaceChanged || stateDirty.load()) && ticksSinceBlob >= 10))
        return;

    auto tree = history.toTree();
    embedCabIrs (tree);
    tree.setProperty ("product", product.keyText(), nullptr);
    tree.setProperty ("chain", product.isBass() ? "bass" : "guitar", nullptr);
    // The channel is saved as its key, which setStateInformation looks up in the same list.
    tree.setProperty ("input", inputChannelKeys[juce::jlimit (0, inputChannelKeys.size() - 1, inputChannel.load())], nullptr);

    // The slow conversion to XML runs outside stateBlobLock, and the lock covers just the move, so
    // a thread that asks for the state waits briefly.
    juce::MemoryBlock fresh;
    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, fresh);

    stateDirty.exchange (false);
    ticksSinceBlob = 0;
    savedActiveSnap = history.active;
    savedSnaps.clear();
    for (const auto& snap : history.snaps)
        savedSnaps.push_back (snap.tree);

    const std::lock_guard<std::mutex> lock (stateBlobLock);
    stateBlob = std::move (fresh);
}

// Adds the bytes of the user responses in use, so the state can be opened where those files do not
// exist. A response used by three states is embedded once, and one that the store does not hold is
// left out.
void AmpProcessor::embedCabIrs (juce::ValueTree& workspace) const
{
    juce::StringArray names;
    std::function<void (const juce::ValueTree&)> collect = [&] (const juce::ValueTree& node)
    {
        if (node.hasType ("state"))
        {
            const auto key = node.getProperty (keys::cabIrUser).toString();
            if (key.isNotEmpty())
                names.addIfNotAlreadyThere (key);
            // The key sits on the state node, so its parameters need no search.
            return;
        }
        for (const auto& child : node)
            collect (child);
    };
    collect (workspace);

    juce::ValueTree embedded ("EmbeddedIRs");
    for (const auto& name : names)
        if (const auto* bytes = irStore.find (name))
        {
            juce::ValueTree ir ("IR");
            ir.setProperty ("data", juce::var (*bytes), nullptr);
            embedded.appendChild (ir, nullptr);
        }
    if (embedded.getNumChildren() > 0)
        workspace.appendChild (embedded, nullptr);
}

void AmpProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Set before the data is checked: even an unreadable state ends the automatic choice of device
    // and stereo mode.
    hostStateSet = true;
    auto tree = StateBlob::read (data, sizeInBytes);
    if (! tree.isValid())
        return;

    // Accepts a workspace whose Live node has content, or a bare state. Anything else leaves the
    // processor as it was.
    const bool isWorkspace = tree.hasType ("Workspace") && tree.getChildWithName ("Live").getNumChildren() > 0;
    if (! (isWorkspace || tree.hasType ("state")))
        return;
    if (! chainMatchesProduct (tree))
        return;

    const int input = inputChannelKeys.indexOf (tree.getProperty ("input").toString());
    // An unknown or absent key gives -1 and keeps the current input channel.
    if (input >= 0)
        inputChannel.store (input);

    // Raised before the blob is replaced, so that a refresh starting afterwards does not overwrite
    // the received bytes with the old live state.
    ++pendingRestores;
    {
        const std::lock_guard<std::mutex> lock (stateBlobLock);
        stateBlob.replaceAll (data, static_cast<std::size_t> (sizeInBytes));
    }

    if (onMessageThread())
    {
        restoreState (tree);
        return;
    }
    const juce::WeakReference<AmpProcessor> weak (this);
    const bool posted = juce::MessageManager::callAsync ([weak, tree]
    {
        if (auto* self = weak.get())
            self->restoreState (tree);
    });
    if (! posted)
    {
        // The restore can never run: stop handing out the received bytes for good and let
        // the next refresh save the live state again.
        --pendingRestores;
        markDirty();
    }
}

// A state without a chain property counts as a guitar state: a guitar product takes it and a bass
// product refuses it.
bool AmpProcessor::chainMatchesProduct (const juce::ValueTree& tree) const
{
    const bool bassChain = tree.getProperty ("chain").toString() == "bass";
    return product.isBass() ? bassChain : ! bassChain;
}

// refreshStateBlob writes both properties anew on each save, so the live tree does not carry them.
void AmpProcessor::dropProductAndChain (juce::ValueTree& tree)
{
    tree.removeProperty ("product", nullptr);
    tree.removeProperty ("chain", nullptr);
}

void AmpProcessor::restoreEmbeddedIrs (juce::ValueTree& tree)
{
    // Runs backwards because removing a child shifts the indexes of those after it.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);
        if (! child.hasType ("EmbeddedIRs"))
            continue;
        for (const auto& ir : child)
            if (const auto* block = ir.getProperty ("data").getBinaryData())
                (void) irStore.add (*block); // refuses empty and oversized data
        tree.removeChild (i, nullptr);
    }
}

// Folds an old input offset into the two levels it affected. With an offset of 6, a trim of 0
// becomes -6 and a gate threshold of -60 becomes -66, each held within its range. Removing the
// property keeps a later load from shifting the values again.
void AmpProcessor::migrateInputZero (juce::ValueTree& tree) const
{
    if (product.inputZeroKey.empty())
        return;
    const juce::Identifier key (juce::String::fromUTF8 (product.inputZeroKey.data(), static_cast<int> (product.inputZeroKey.size())));
    forEachStateNode (tree, [&key] (juce::ValueTree& state)
    {
        if (! state.hasProperty (key))
            return;
        const int z = static_cast<int> (state.getProperty (key));
        auto shift = [&state, z] (const char* id, float lo, float hi)
        {
            auto param = paramChild (state, id);
            if (param.isValid())
                param.setProperty ("value", juce::jlimit (lo, hi, static_cast<float> (param.getProperty ("value")) - static_cast<float> (z)), nullptr);
        };
        shift (ids::inTrim, -24.0f, 24.0f);
        shift (ids::gateThreshold, -80.0f, -10.0f);
        state.removeProperty (key, nullptr);
    });
}

// Moves states that still sit on a former opening cabinet to the present default. If the opening
// was 3 and the default is 0, a stored choice of 3 becomes 0 while a choice of 5 stays.
void AmpProcessor::migrateOpeningCabinet (juce::ValueTree& tree)
{
    forEachStateNode (tree, [] (juce::ValueTree& state)
    {
        // States without the marker are taken to have opened on this named response. If the list
        // lacks the name the index is -1, and the choice stays unchanged.
        const int opening = state.hasProperty ("cab_opening") ? static_cast<int> (state.getProperty ("cab_opening"))
                                                              : factoryIrNames.indexOf ("DARK MATTER");
        if (opening >= 0 && opening != defaultFactoryIr && opening < factoryIrNames.size())
        {
            auto choice = paramChild (state, ids::cabIr);
            if (choice.isValid() && juce::roundToInt (static_cast<float> (choice.getProperty ("value"))) == opening)
                choice.setProperty ("value", defaultFactoryIr, nullptr);
        }
        // With the marker at the present default, the next load finds nothing to move.
        state.setProperty ("cab_opening", defaultFactoryIr, nullptr);
    });
}

juce::String AmpProcessor::deviceNameOf (const juce::ValueTree& state)
{
    return state.getProperty ("preamp_device_dev").toString();
}

// Runs on the message thread and takes a tree that setStateInformation has accepted. The embedded
// responses go into the store first, so the later steps that look up a user response can find its
// bytes.
void AmpProcessor::restoreState (juce::ValueTree tree)
{
    restoreEmbeddedIrs (tree);
    (void) channels::dropUnsafeIrPaths (tree, userIrFolder (product.keyText())); // a path out of the folder reads nothing
    dropProductAndChain (tree);
    migrateInputZero (tree);
    migrateOpeningCabinet (tree);
    // This edition names no default cabinet: the fallback is the user response folder's first file.
    adoptFirstUserIr (product.kind, irStore, tree, userIrFolder (product.keyText()));

    bool restoredWorkspace = false;
    if (! history.busy)
    {
        // Marks the history as busy while it is rebuilt and its callbacks run. A restore that
        // finds it already busy skips the workspace branch.
        history.busy = true;
        const auto live = tree.getChildWithName ("Live");
        if (tree.hasType ("Workspace") && live.isValid() && live.getNumChildren() > 0)
        {
            // A gesture in progress belongs to the workspace being replaced, so its depth and
            // label are dropped.
            history.gestureDepth = 0;
            history.nesting = 0;
            history.gestureLabel.clear();
            const auto snapsNode = tree.getChildWithName ("Snaps");
            // The saved count comes from the property, else from the number of stored snaps, else
            // from the present count, in which case no mismatch is reported.
            const int storedCount = tree.hasProperty ("count") ? static_cast<int> (tree.getProperty ("count"))
                                    : snapsNode.isValid()      ? snapsNode.getNumChildren()
                                                               : history.snapCount;
            history.restoreFrom (tree);
            for (auto& slot : history.slots)
                slot = {};
            history.settle();
            if (history.onEvent)
                history.onEvent (WorkspaceHistory::restored);
            if (history.onChanged)
                history.onChanged();
            if (storedCount != history.snapCount && history.onCountMismatch)
                history.onCountMismatch (storedCount, history.snapCount);
            // The restored workspace becomes the new baseline, taken after the callbacks so that
            // revisions they cause are included.
            history.baselineRevision = history.revision;
            const int schema = static_cast<int> (tree.getProperty ("schema", 0));
            history.busy = false;
            if (schema < 2)
            {
                resyncAfterRestore();
                restoredWorkspace = true;
            }
        }
        else
        {
            history.busy = false;
        }
    }

    if (! restoredWorkspace && tree.hasType (parameters.state.getType()))
    {
        // A bare state has no history of its own, so the history starts again from the replaced
        // parameters.
        parameters.replaceState (tree);
        history.reset();
        resyncAfterRestore();
    }

    preampChoices.watchPreampDevice();
    // Must come before the refresh, which returns at once while a restore is pending. With two
    // restores queued, the first leaves the count at 1 and the blob keeps the bytes of the second.
    --pendingRestores;
    refreshStateBlob (true);
}

// Brings everything derived from the parameters up to date after they were replaced as a whole.
// The missing flag is published here at once, without waiting for the next cabinet pass.
void AmpProcessor::resyncAfterRestore()
{
    preampChoices.resync();
    ++restoreGeneration;
    preloadFactoryIr();
    cabMissing.store (describeCabIr (parameters, irStore, product.keyText(), product.kind, engine != nullptr && engine->usesCabinetSlots())
                          .missing.isNotEmpty());
    if (synthInstalled)
        cabinetReloadRequested.store (true);
    // Makes the next cabinet pass accept the restored choice without treating it as a pick by the
    // player.
    cabChoiceSeen = true;
    if (engine != nullptr)
        engine->stateRestored();
}

void AmpProcessor::preloadFactoryIr()
{
    const auto described = describeCabIr (parameters, irStore, product.keyText(), product.kind, engine != nullptr && engine->usesCabinetSlots());
    // Continues just for a guitar factory response that is described as missing, with no user
    // response named in either place. In the other cases there is no factory data to fetch.
    if (described.missing.isEmpty() || described.userKey.isNotEmpty()
        || parameters.state.getProperty (keys::cabIrUser).toString().isNotEmpty() || product.isBass())
        return;
    FactoryIrCache::shared().preload (product.keyText(), described.index);
}

void AmpProcessor::processorLayoutsChanged()
{
    auto* mode = parameters.getParameter (ids::stereoMode);
    if (hostStateSet || mode == nullptr)
        return;
    const int want = automaticStereoMode();
    const int current = juce::roundToInt (mode->convertFrom0to1 (mode->getValue()));
    // Follows the layout while the parameter still holds the last automatic value. If that was 0
    // and the layout now wants 1, it becomes 1; had the player chosen 2, it would stay 2.
    if (current == lastAutoStereoMode && current != want)
    {
        mode->setValueNotifyingHost (mode->convertTo0to1 (static_cast<float> (want)));
        lastAutoStereoMode = want;
    }
}
} // namespace meridian
