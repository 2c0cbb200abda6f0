/*
 * Drives the periodic work of the processor: a timer tick updates the history, applies capture and
 * cabinet settings, feeds the tuner and refreshes the saved state. The cabinet pass on the message
 * thread works out the wanted response, publishes its bytes and missing flag in atomics, and
 * installs it when its identity changes or a reload was requested. A call from another thread
 * serves just that reload from the published values.
 */
#include "processor/AmpProcessor.h"

#include "appkit/SettingsStore.h"
#include "cabinets/CabIrChoice.h"
#include "cabinets/CabIrInstall.h"
#include "cabinets/UserIrFolder.h"
#include "dsp/tuner/TunerSettings.h"
#include "processor/edition/SettingsStoreReader.h"
#include "dsp/tuner/TunerUpdate.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/ParameterIds.h"
#include "resources/RefusalLog.h"

// The message-thread timer: history, settings of the audio path and the state blob.
namespace meridian
{
// The order matters: the history and device watch run before the settings are applied, and the
// state blob comes last so that it sees the results of this tick.
void AmpProcessor::timerCallback()
{
    if (engine != nullptr)
        engine->poll();
    history.tick();
    preampChoices.watchPreampDevice();
    applySettings();
    updateTuner (juce::Time::getMillisecondCounter());
    preampChoices.trackPreampChoices();
    refreshStateBlob (false);
}

namespace
{
bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
} // namespace

void AmpProcessor::applySettings()
{
    applyCaptureSettings();
    updateLatency(); // the bypass wire follows the capture latency
    applyCabinetSettings();
}

void AmpProcessor::applyCabinetSettings()
{
    (void) applyCabIrShaping (cabinetSlot, cabIrShapingFrom (parameters, product.isBass()));

    if (! onMessageThread())
    {
        // Off the message thread only a requested reload is served, from what the message
        // thread last published; the state's cabinet keys are not touched here.
        if (! cabinetReloadRequested.exchange (false))
            return;
        // A missing response is checked first and gives silence, then user bytes, and the factory
        // response comes last.
        if (cabMissing.load())
            installSilentCabIr (cabinetSlot);
        else if (const auto* bytes = cabUserBytes.load())
            (void) installCabIrBytes (cabinetSlot, bytes->getData(), bytes->getSize());
        else if (const auto factory = factoryIrFor (product.keyText(), product.kind, juce::roundToInt (pointers.cabIr->load()));
                 factory.data != nullptr && factory.size > 0)
            (void) installCabIrBytes (cabinetSlot, factory.data, static_cast<std::size_t> (factory.size));
        return;
    }

    auto* choiceParameter = parameters.getParameter (ids::cabIr);
    const int choice = juce::roundToInt (choiceParameter->convertFrom0to1 (choiceParameter->getValue()));
    // cabChoiceSeen is set after a restore, which also changes the choice; without it the restored
    // user response would be removed as if the player had picked a factory one.
    if (! cabChoiceSeen && choice != lastCabChoice && parameters.state.hasProperty (keys::cabIrUser))
    {
        // The player picked a factory response: the user response gives way.
        parameters.state.removeProperty (keys::cabIrUser, nullptr);
        parameters.state.removeProperty (keys::cabIrName, nullptr);
        parameters.state.removeProperty (keys::cabIrFrom, nullptr);
        adoptFirstUserIr (product.kind, irStore, parameters.state, userIrFolder (product.keyText()));
    }
    cabChoiceSeen = false;
    lastCabChoice = choice;

    const auto described = describeCabIr (parameters, irStore, product.keyText(), product.kind, engine != nullptr && engine->usesCabinetSlots());
    // Published on each pass, even if nothing is installed, so that an off-thread reload finds the
    // current choice.
    cabUserBytes.store (described.userData);
    cabMissing.store (described.missing.isNotEmpty());

    const bool reload = cabinetReloadRequested.exchange (false);
    const auto identity = cabIrLabel (described);
    // The label stands for what is loaded, so an unchanged cabinet is not installed again on each
    // tick. A reload request installs it regardless.
    if (reload || identity != loadedCabIdentity)
    {
        loadedCabIdentity = identity;
        synthInstalled = false;
        const auto refusal = installCabIrChoice (cabinetSlot, described, product.keyText(), product.kind);
        refusedCabinet = refusal.isRefused() ? refusal.name : juce::String();
        // A refusal without a file has nothing to name in the log; its name is still kept in
        // refusedCabinet.
        if (refusal.isRefused() && refusal.file != juce::File())
            (void) RefusalLog::note (product.keyText(), refusal.file, refusal.why);
    }
    (void) retryCabIrInstall (cabinetSlot);
}

// Returns false with the reason in refusal, which may be null. The qualified call reaches the free
// function of the same name; unqualified, it would find this member.
bool AmpProcessor::addCabIrFile (const juce::File& file, juce::String* refusal)
{
    juce::String refused;
    if (! meridian::addCabIrFile (file, irStore, parameters.state, userIrFolder (product.keyText()), &refused))
    {
        // The refusal starts with the file's name, which the log line has already.
        const auto prefix = file.getFileName() + ": ";
        // For a file amp.wav, "amp.wav: too long" is logged as "too long". The caller still gets
        // the full text.
        if (file.exists())
            (void) RefusalLog::note (product.keyText(), file, refused.startsWith (prefix) ? refused.substring (prefix.length()) : refused);
        if (refusal != nullptr)
            *refusal = refused;
        return false;
    }
    // No parameter moved, so the host has to be told that there is a new state to save.
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
    return true;
}
// Collects the settings and pointers afresh on each tick, so changed tuner settings take effect
// without a notification. The reading and display happen in the free function, which keeps its
// results in the feed, needle and strobe passed to it.
void AmpProcessor::updateTuner (std::uint32_t nowMs)
{
    const auto key = product.keyText();
    const auto read = settingsReadForProduct (key);
    TunerTick tick;
    tick.sampleRate = getSampleRate();
    tick.isEditorOpen = getActiveEditor() != nullptr;
    tick.tunerOn = pointers.stageSwitches[stageTuner];
    tick.presence = pointers.stagePresence[stageTuner];
    tick.productLowestHz = product.tunerLowestHz;
    tick.displayMode = tunerDisplayMode (key, read);
    tick.referenceHz = tunerReferenceHz (key, read);
    tick.floorDb = tunerFloorDb (key, read);
    tick.nowMs = nowMs;
    meridian::updateTuner (tick, tunerFeed, needle, strobe);
}
} // namespace meridian
