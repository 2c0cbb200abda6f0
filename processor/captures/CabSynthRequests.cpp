/*
 * Queues cabinet renders on a one-thread pool and applies their results to the processor when they
 * come back. A numbered request carries its serial and the owner's restore generation along, and
 * the completion compares them with the present values to decide whether the result still counts.
 * Quick results go into the cabinet slot only, full ones through storeDrawnCabinet into the state
 * tree.
 */
#include "processor/captures/CabSynthRequests.h"

#include "cabinets/CabIrChoice.h"
#include "cabinets/CabIrInstall.h"
#include "cabinets/document/CabinetWriter.h"
#include "processor/AmpProcessor.h"
#include "resources/ChannelTreeKeys.h"

namespace meridian
{
using cabir::synth::CabSynthResult;

namespace
{
bool hasBytes (const CabSynthResult& result) { return result.wav != nullptr && result.wav->getSize() > 0; }
} // namespace

CabSynthRequests::CabSynthRequests (AmpProcessor& ownerIn, cabir::synth::PostCompletion postIn)
    : owner (ownerIn), post (std::move (postIn))
{
}

CabSynthRequests::~CabSynthRequests()
{
    // The token goes first, so a completion already posted finds its weak pointer expired and
    // leaves this object alone. The pool is waited for next, because a running job reads
    // cabRequestSerial through this object.
    aliveToken.reset();
    cabinetPool.removeAllJobs (true, -1);   // a render cannot be interrupted; it ends on its own
}

void CabSynthRequests::requestCabSynth (const cabir::State& state, bool quick)
{
    const std::int32_t serial = ++cabRequestSerial;
    queueRequest (state, quick, serial, serial);
}

void CabSynthRequests::requestCabSynthWithPreview (const cabir::State& state)
{
    // From serial 4, the preview gets 5 and the full render 6. Both jobs test for 6, so the
    // preview still renders although 5 is no longer the newest.
    const std::int32_t preview = ++cabRequestSerial;
    const std::int32_t full = ++cabRequestSerial;
    queueRequest (state, true, preview, full);
    queueRequest (state, false, full, full);
}

// The job renders only while no request newer than `newestOfPick` was made.
void CabSynthRequests::queueRequest (const cabir::State& state, bool quick, std::int32_t serial, std::int32_t newestOfPick)
{
    // Read now, not in the completion, so that a restore during the render shows up as a different
    // number.
    const int generation = owner.getRestoreGeneration();
    std::weak_ptr<int> alive = aliveToken;
    cabir::synth::queueCabSynth (
        cabinetPool, renderCache, state, quick, [this, newestOfPick] { return cabRequestSerial.load() == newestOfPick; },
        [this, alive, serial, quick, generation] (CabSynthResult result, cabir::State request)
        {
            if (alive.lock() != nullptr)
                completeCabSynth (serial, request, result, quick, generation);
        },
        post);
}

// Takes no serial, so it neither outdates a numbered request nor is outdated by one;
// completeDrawnOnce decides by what the tree holds when the result arrives.
void CabSynthRequests::requestDrawnOnce (const cabir::State& state, const juce::String& text)
{
    std::weak_ptr<int> alive = aliveToken;
    cabir::synth::queueDrawnOnce (
        cabinetPool, renderCache, state, text,
        [this, alive] (CabSynthResult result, cabir::State request, juce::String name)
        {
            if (alive.lock() != nullptr)
                completeDrawnOnce (request, name, result);
        },
        post);
}

void CabSynthRequests::completeCabSynth (std::int32_t serial, const cabir::State& state, const CabSynthResult& result, bool quick,
                                         int generation)
{
    if (! hasBytes (result))
        return;

    if (quick)
    {
        // A preview: straight into the slot, the tree still names the response to go back to.
        if (serial <= cabAppliedSerial || generation != owner.getRestoreGeneration())
            return;
        // Once 6 is applied, a preview numbered 5 that arrives later fails the test above.
        cabAppliedSerial = serial;
        (void) installCabIrBytes (owner.cabinetSlot, result.wav->getData(), result.wav->getSize());
        owner.synthInstalled = true;
        return;
    }

    if (serial != cabRequestSerial.load())
        return;   // a newer request is on its way

    // A ValueTree copy refers to the same data, so writes through it reach the processor's state.
    auto tree = owner.parameters.state;
    bool accepted = generation == owner.getRestoreGeneration();
    if (! accepted)
    {
        // After a restore the result is still taken if the engine uses cabinet slots and the new
        // state names no user response and reports none missing.
        const bool slots = owner.engine != nullptr && owner.engine->usesCabinetSlots();
        accepted = slots && tree.getProperty (keys::cabIrUser).toString().isEmpty()
                   && describeCabIr (owner.parameters, owner.irStore, owner.product.keyText(), owner.product.kind, slots).missing.isEmpty();
    }
    if (! accepted)
    {
        if (owner.engine != nullptr)
            owner.engine->forgetCabinetRequest();
        return;
    }
    cabAppliedSerial = serial;
    storeDrawnCabinet (tree, state, *result.wav);
    notifyHost();
}

void CabSynthRequests::completeDrawnOnce (const cabir::State& state, const juce::String& text, const CabSynthResult& result)
{
    auto tree = owner.parameters.state;
    if (! hasBytes (result) || tree.getProperty (keys::cabIrUser).toString().isNotEmpty()
        || tree.getProperty (keys::cabIrFrom).toString() != text)
        return;

    auto& history = owner.history;
    // Read before the transaction, which can raise the revision. With both numbers at 7 and the
    // transaction ending at 8, the baseline moves to 8 and the workspace still counts as unedited.
    const bool wasUnedited = history.revision == history.baselineRevision;
    history.beginTransaction();
    storeDrawnCabinet (tree, state, *result.wav);
    history.endTransaction();
    if (wasUnedited && ! history.busy)
        history.baselineRevision = history.revision;
    notifyHost();
}

void CabSynthRequests::storeDrawnCabinet (juce::ValueTree tree, const cabir::State& state, const juce::MemoryBlock& bytes)
{
    owner.cabinetReloadRequested.store (true);
    const auto key = owner.irStore.add (bytes);
    if (key.isEmpty())
        return;
    tree.setProperty (keys::cabIrUser, key, nullptr);
    tree.setProperty (keys::cabIrName, juce::String (state.box), nullptr);
    // A state that cannot be written keeps the text it had rather than an empty one.
    if (const auto text = cabir::toText (state))
        tree.setProperty (keys::cabIrFrom, juce::String (*text), nullptr);
}

void CabSynthRequests::notifyHost()
{
    owner.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}
} // namespace meridian
