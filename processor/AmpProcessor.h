#pragma once

#include "appkit/UpdateChecker.h"
#include "processor/parameters/ParameterGuard.h"
#include "resources/ParameterPointers.h"
#include "processor/edition/ProductEngine.h"
#include "processor/edition/Product.h"
#include "resources/StageTable.h"
#include "resources/EditionFeatures.h"
#include "processor/edition/UpdateStore.h"
#include "processor/history/ParameterValueWatch.h"
#include "processor/history/WorkspaceHistory.h"
#include "processor/captures/CabSynthRequests.h"
#include "processor/captures/PreampChoices.h"
#include "processor/DemoLoopPlayer.h"
#include "processor/DemoLoopTable.h"
#include "cabinets/CabIrSlot.h"
#include "cabinets/UserIrStore.h"
#include "dsp/chain/SignalChain.h"
#include "dsp/tuner/NeedleTracker.h"
#include "dsp/tuner/StrobeTracker.h"
#include "dsp/tuner/TunerFeed.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace meridian::core
{
class CapturedBlock;
}

namespace quillmark::rigplayer
{
class RigPlayer;
}

namespace meridian
{
class ProductEngine;
class CapturedBlockView;

/** The plug-in processor of one edition: parameters, state and the audio path. Built by
    `createPluginFilter` on the message thread; `processBlock` is its only audio-thread code. */
class alignas (64) AmpProcessor : public juce::AudioProcessor, private juce::Timer, private juce::ValueTree::Listener
{
public:
    explicit AmpProcessor (const Product& product);
    ~AmpProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processorLayoutsChanged() override;

    // Saved state: a "Workspace" tree (live tree, register snaps, embedded responses). The blob
    // is built on the message thread and handed out by copy from any thread.
    void refreshStateBlob (bool force);
    void embedCabIrs (juce::ValueTree& workspace) const;
    void restoreState (juce::ValueTree tree);
    void resyncAfterRestore();
    /** Reads a factory response the state asks for but the cache lacks (a file that appeared
        after the cache listed the Factory folder). Message thread. */
    void preloadFactoryIr();
    bool chainMatchesProduct (const juce::ValueTree& tree) const;
    static void dropProductAndChain (juce::ValueTree& tree);
    void restoreEmbeddedIrs (juce::ValueTree& tree);
    void migrateInputZero (juce::ValueTree& tree) const;
    void migrateOpeningCabinet (juce::ValueTree& tree);
    static juce::String deviceNameOf (const juce::ValueTree& state);

    /** Turns parameter values into the settings of the audio path. Message thread, or the
        thread of `prepareToPlay`. */
    void applySettings();

    /** Makes an audio file the user cabinet (its bytes into the IR store, its keys into the
        state); false with nothing changed when the file is refused, and the reason in
        `refusal` when given. Message thread. */
    [[nodiscard]] bool addCabIrFile (const juce::File& file, juce::String* refusal = nullptr);
    bool isCabinetMissing() const noexcept { return cabMissing.load(); }
    /** The name of the cabinet response the state asks for that is not on this computer, else
        empty. Message thread. */
    juce::String missingCabinetName();
    /** The device capture the state selects that the device library lacks, else empty. Message thread. */
    juce::String missingDeviceName() const;
    /** The device the state selects whose file is on this computer but was refused: a package
        the device scan turned down (a missing device while the factory's own packages were
        refused counts as one of them: by that package's name when it is the only one), or the
        selected device while a load of its capture was refused; else empty. Message thread. */
    juce::String refusedDeviceName() const;
    /** The cabinet response last given to the cabinet stage when its file or bytes were refused,
        else empty. Message thread. */
    juce::String refusedCabinetName() const { return refusedCabinet; }

    /** Loads demo loop `index` of the edition's table (beyond the table: the last loop) from
        the demo loops folder; the index is remembered even when the file fails. Empty on
        success, else the reason, with the loop before kept. Message thread. */
    juce::String loadDemoLoop (int index);
    /** The demo loops folder of the settings store ("demo_loops_folder"), relative to the
        user's home folder or absolute; when none is set, the Factory folder's "Demo Loops" as an
        absolute path. */
    juce::String demoLoopsFolder() const;
    /** Stores the demo loops folder in the settings store; false when it could not be written. */
    [[nodiscard]] bool setDemoLoopsFolder (const juce::String& folder);
    int getDemoLoopIndex() const noexcept { return demoLoopIndex; }
    /** Starts and stops playback of the loaded loop in place of the input. */
    DemoLoopPlayer& getDemoPlayer() noexcept { return demoPlayer; }

    WorkspaceHistory& getHistory() noexcept { return history; }
    /** The tempo the host last gave, 0 when it gives none. */
    double getHostTempo() const noexcept { return hostTempo.load (std::memory_order_relaxed); }
    UserIrStore& getIrStore() noexcept { return irStore; }
    const NeedleTracker& getNeedle() const noexcept { return needle; }
    const StrobeTracker& getStrobe() const noexcept { return strobe; }
    const TunerFeed& getTunerFeed() const noexcept { return tunerFeed; }
    /** Display feeds the chain writes on the audio thread; readers walk them by sequence number. */
    const dsp::PeakTrace& getDelayTrace() const noexcept { return delayTrace; }
    const dsp::PeakTrace& getReverbTrace() const noexcept { return reverbTrace; }
    const dsp::ChainLevelHistory& getLevelHistory() const noexcept { return levelHistory; }
    const dsp::BeatClock& getBeatClock() const noexcept { return beatClock; }

    /** The tuner's analysis step, run by the timer; `nowMs` is the millisecond counter. */
    void updateTuner (std::uint32_t nowMs);
    int getInputChannel() const noexcept { return inputChannel.load(); }

    // Input routing chosen in the console.
    /** Makes `choice` (0 left, 1 right, 2 both; clamped) the input the chain plays. When it
        changes, the saved state follows and the host is told; false when it was in force
        already. Message thread. */
    bool setInputChannel (int choice);

    int getRestoreGeneration() const noexcept { return restoreGeneration; }
    bool isRestorePending() const noexcept { return pendingRestores.load() > 0; }

    /** Recomputes the latency reported to the host and stages a longer bypass wire when the
        capture latency grew. Message thread or inside `prepareToPlay`, never the audio thread. */
    void updateLatency();

    /** Takes the latest value of MIDI controller `number` (0 … 127), or −1 when none waits. */
    int takeMidiController (int number) noexcept;
    /** Takes the latest MIDI program number, or −1 when none waits. */
    int takeMidiProgram() noexcept;

    const Product& getProduct() const noexcept { return product; }
    juce::AudioProcessorValueTreeState& parameterState() noexcept { return parameters; }
    const ParameterPointers& parameterPointers() const noexcept { return pointers; }
    int preparedBlockSize() const noexcept { return maxBlock; }
    float inputLevel() const noexcept { return chain.meters.inputLevelDb.load (std::memory_order_relaxed); }
    /** The last block's input peak in dBFS, for the gate learner (audio thread writes). */
    const std::atomic<float>& inputLevelValue() const noexcept { return chain.meters.inputLevelDb; }
    const dsp::ChainMeters& meters() const noexcept { return chain.meters; }
    const dsp::LoadFigures& loadFigures() const noexcept { return chain.load; }
    /** For the load panel's reset (`LoadFigures::clearPeaks`). */
    dsp::LoadFigures& loadFigures() noexcept { return chain.load; }
    const dsp::StageClock& chainTiming() const noexcept { return chain.timing(); }
    /** The bass chain's parameter snapshot of its last call (read while no call runs). */
    const dsp::ParameterSnapshot& lastSnapshot() const noexcept { return chain.lastSnapshot(); }
    dsp::AmpStage& ampStage() noexcept { return chain.amp; }
    /** The octave divider's display traces; fed only while the editor holds the display open. */
    const dsp::OctaveDisplayFeed& octaveDisplay() const noexcept { return chain.octaveFeed; }
    void setOctaveDisplayOpen (bool open) noexcept { chain.octaveDisplayOpen.store (open, std::memory_order_relaxed); }
    /** The envelope filter's corner log; written only while the editor holds the display open. */
    const dsp::EnvelopeDisplayLog& envelopeDisplay() const noexcept { return chain.envelopeLog; }
    void setEnvelopeDisplayOpen (bool open) noexcept { chain.envelopeDisplayOpen.store (open, std::memory_order_relaxed); }
    const dsp::CabinetRunner& cabinetStage() const noexcept { return chain.cabinetStage; }
    /** The response the cabinet stage holds: its length in seconds before shaping, a hash of
        the samples the convolver was given, and whether they still wait for the convolver to
        take them. Takes the cabinet mutex; message thread. */
    struct CabinetResponse
    {
        double seconds = 0.0;
        std::uint64_t samplesHash = 0;
        bool isWaiting = false;
    };
    CabinetResponse cabinetResponse() const;

    /** The captured block's rig player. Message thread. */
    quillmark::rigplayer::RigPlayer& getRigPlayer() noexcept;
    /** Whether the amp stage plays the captured block (it does from construction on). */
    void playRig (bool shouldPlay);
    core::CapturedBlock& getCapturedBlock() noexcept { return *capturedBlock; }
    juce::ThreadPool& getCapturePool() noexcept { return capturePool; }
    PreampChoices& getPreampChoices() noexcept { return preampChoices; }
    /** The edition's channel engine, or null when it has no channels. Message thread. */
    ProductEngine* getEngine() noexcept { return engine.get(); }
    /** Which of the device's first two selectors is its boost (0 or 1), or -1. */
    int boostSelectorIndex() const noexcept { return boostSelector; }
    /** The digital gain of a device without a gain control, and the extra boost in dB. */
    float plainGainFactor() const noexcept;
    float extraBoostDb() const noexcept { return extraBoost.load(); }
    int referenceDevicePosition() const noexcept { return referenceDevice; }
    const quillmark::appkit::UpdateChecker& getUpdateChecker() const noexcept { return updateChecker; }
    quillmark::appkit::UpdateChecker& getUpdateChecker() noexcept { return updateChecker; }
    std::shared_ptr<prefs::UpdateStore> getUpdateStore() const noexcept { return updateStore; }

    // The guitar heard while "Lit by the guitar" is on: the chain's block maxima of the input's
    // level (linear) and brightness, each taken with an exchange against -1 (-1: nothing new).
    float takeHeardLevel() noexcept { return chain.meters.viewLitPeak.exchange (-1.0f); }
    float takeHeardBrightness() noexcept { return chain.meters.viewLitRatio.exchange (-1.0f); }

    /** Whether this processor runs inside the stand-alone application. */
    bool isStandalone() const noexcept { return wrapperType == wrapperType_Standalone; }

private:
    static BusesProperties busesFor (const Product& product);
    int automaticStereoMode() const;
    quillmark::appkit::UpdateChecker::Options updateCheckOptions() const;
    void resolveParameterGuards();
    void processChain (juce::AudioBuffer<float>& view) noexcept;
    void runOnSilence (int numSamples) noexcept;
    void widenThroughWorkBuffer (juce::AudioBuffer<float>& buffer) noexcept;
    void applyCabinetSettings();
    void applyCaptureSettings();
    void noteRefusedCaptures();
    void applyGainAndBoost (bool ownBoost);
    void timerCallback() override;
    void markDirty() noexcept
    {
        stateDirty.exchange (true);
        history.noteTreeChanged();
    }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { markDirty(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { markDirty(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { markDirty(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { markDirty(); }
    void valueTreeRedirected (juce::ValueTree&) override { markDirty(); }

    int maxBlock = 0;
    int workChannels = 0;                  // the bass chain's channel count; 0 in guitar editions
    juce::AudioBuffer<float> workBuffer;   // workChannels x maxBlock, for hosts with fewer channels
    std::vector<ParameterGuard> parameterGuards;
    const Product& product;
    const EditionFeatures edition; // what the pointer table and the chain know of the product
    juce::AudioProcessorValueTreeState parameters;
    WorkspaceHistory history;
    ParameterValueWatch parameterWatch { *this };
    std::shared_ptr<prefs::UpdateStore> updateStore;
    quillmark::appkit::UpdateChecker updateChecker;

    std::atomic<int> midiProgram { -1 };                // audio writes, message takes
    std::array<std::atomic<int>, 128> midiControllers;  // audio writes, message takes
    TunerFeed tunerFeed;                                 // audio writes, timer reads
    NeedleTracker needle;                                // message thread
    StrobeTracker strobe;                                // message thread
    std::atomic<int> inputChannel { 0 };

    CabIrSlot cabinetSlot;                                 // its mutex is the cabinet mutex
    std::atomic<bool> cabinetReloadRequested { true };
    juce::String loadedCabIdentity;                        // message thread
    int lastCabChoice = -1;
    std::atomic<const juce::MemoryBlock*> cabUserBytes { nullptr };
    std::atomic<bool> cabMissing { false };                // the chain mutes the cabinet
    juce::String refusedCabinet;                           // message thread
    std::mutex processorMutex;
    std::mutex latencyMutex;                               // latency update against a prepare on another thread

    ParameterPointers pointers;
    std::atomic<float> hostTempo { 0.0f }; // audio writes, message reads

    // Capture models load on capturePool; results come back to the message thread. The pool
    // is declared after the block, so it stops before the block goes.
    std::unique_ptr<core::CapturedBlock> capturedBlock;
    juce::ThreadPool capturePool { 1 };
    std::unique_ptr<CapturedBlockView> blockView;
    PreampChoices preampChoices;
    int autoDevice = -1; // the device a fresh start chose itself, while nobody chose another
    // Refused devices, by display name (message thread): packages the scan turned down (the
    // factory's apart) and devices a load of whose captures was refused.
    juce::StringArray refusedPackages, refusedFactoryPackages, refusedDevices;
    std::atomic<int> boostSelector { -1 };   // message thread writes, the chain reads
    std::atomic<float> extraBoost { 0.0f };
    dsp::PeakTrace delayTrace;                // audio writes, editors read
    dsp::PeakTrace reverbTrace;
    dsp::ChainLevelHistory levelHistory;
    dsp::BeatClock beatClock;
    dsp::SignalChain chain;                   // audio thread after preparation
    juce::AudioParameterBool* bypassParameter = nullptr;
    int latencyTotal = 0;
    bool bypassWireReported = false;          // the shortfall has been logged (once per processor)
    int referenceDevice = 0;
    bool hostStateSet = false;
    int lastAutoStereoMode = 0;
    std::mutex stateBlobLock;
    juce::MemoryBlock stateBlob;              // guarded by stateBlobLock
    std::atomic<bool> stateDirty { true };
    int savedActiveSnap = -1;
    std::atomic<int> pendingRestores { 0 };
    std::vector<juce::ValueTree> savedSnaps;
    int ticksSinceBlob = 0;
    UserIrStore irStore;
    DemoLoopPlayer demoPlayer;
    int demoLoopIndex = -1;
    int restoreGeneration = 0;
    bool cabChoiceSeen = true;
    bool synthInstalled = false;
    std::atomic<bool>* litByGuitar = nullptr; // the product's flag; the audio thread reads it relaxed
    std::unique_ptr<ProductEngine> engine; // null when the edition has no channels

    // Drawn cabinets. Declared last, so it is destroyed first and waits for its job.
public:
    using CabParts = cabir::synth::CabParts;
    void requestCabSynth (const cabir::State& state, bool quick) { cabSynth.requestCabSynth (state, quick); }
    void requestCabSynthWithPreview (const cabir::State& state) { cabSynth.requestCabSynthWithPreview (state); }
    void requestDrawnOnce (const cabir::State& state, const juce::String& text) { cabSynth.requestDrawnOnce (state, text); }
    [[nodiscard]] bool isRenderingCabinet() const noexcept { return cabSynth.isRendering(); }
private:
    friend class CabSynthRequests;
    CabSynthRequests cabSynth { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (AmpProcessor)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpProcessor)
};
} // namespace meridian
