#pragma once

#include "dsp/chain/AmpStage.h"
#include "dsp/chain/BeatClock.h"
#include "dsp/chain/CabinetRunner.h"
#include "dsp/chain/ChainLevelHistory.h"
#include "dsp/chain/ChainMeters.h"
#include "dsp/chain/InputRouter.h"
#include "dsp/chain/LoadFigures.h"
#include "dsp/chain/PeakTrace.h"
#include "dsp/chain/StageFade.h"
#include "dsp/effects/plumbing/BypassWire.h"
#include "dsp/effects/dynamics/Compressor.h"
#include "dsp/effects/filters/CutFilters.h"
#include "dsp/effects/drive/DriveModule.h"
#include "dsp/effects/filters/Equaliser.h"
#include "dsp/effects/dynamics/LimiterModule.h"
#include "dsp/effects/dynamics/NoiseGate.h"
#include "dsp/effects/filters/EnvelopeDisplayLog.h"
#include "dsp/effects/filters/EnvelopeFilter.h"
#include "dsp/effects/modulation/ChorusModule.h"
#include "dsp/effects/plumbing/ParameterSnapshot.h"
#include "dsp/effects/pitch/OctaveDisplayFeed.h"
#include "dsp/effects/pitch/OctaveDivider.h"
#include "dsp/effects/modulation/PhaserModule.h"
#include "dsp/effects/time/ReverbModule.h"
#include "dsp/effects/time/TempoDelay.h"
#include "dsp/effects/time/WetStage.h"
#include "resources/EditionFeatures.h"
#include "resources/ParameterPointers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

namespace meridian
{
struct CabIrSlot;
class TunerFeed;
} // namespace meridian

namespace meridian::dsp
{
/** The processor's display feeds that the chain writes; a null feed is skipped. */
struct DisplayFeeds
{
    PeakTrace* delayTrace = nullptr;
    PeakTrace* reverbTrace = nullptr;
    ChainLevelHistory* levelHistory = nullptr;
    BeatClock* beatClock = nullptr;
};

/** What one chain call needs to know of its processor besides the buffer. */
struct ChainCall
{
    int inputChannels = 2;  // the processor's input channel count
    int outputChannels = 2; // the processor's output channel count
    double hostBpm = 0.0;   // the host's tempo, 0 when it gives none
    int inputChoice = 0;    // 0 first input, 1 second, 2 both together
    bool bypassed = false;  // the host bypass parameter
    bool cabinetMissing = false;
    bool viewLitByGuitar = false; // the product setting "view_lit_by_guitar"
    int boostSlot = -1;           // the device's selector (0 or 1) that is its boost, or -1
    DisplayFeeds feeds;
};

/** The processor's whole sound path for one sub-block: input routing and trim, tuner feed,
    input cut and gate, the stages before the amp (compressor, octave, drive where the
    edition has them), the amp stage with the captures and the amp EQ, phaser, delay and
    reverb before or after the cabinet, boost, output trim, limiter, bypass and tuner mute,
    with meters and per-stage timing for the load report. A bass edition reads one
    parameter snapshot per call and runs its own path: gate, compressor, octave divider and
    envelope filter on the first channel with cut-filter pairs between them, the amp, the
    widening to its channels, the chorus, delay and reverb as wet stages and the cabinet. Every stage switches with a
    15 ms fade and keeps the chain's latency. Modules are held by value; `prepare` sizes
    everything with audio stopped, `process` (audio thread) never allocates or locks. */
class SignalChain
{
public:
    static constexpr int limiterChannelsMax = 16;
    static constexpr int driveLatency = 63;

    /** Every parameter is read through `pointers`, which must be resolved before `prepare`. */
    SignalChain (const EditionFeatures& edition, const ParameterPointers& pointers, CabIrSlot& cabinet, TunerFeed& tuner);

    /** Message thread, audio stopped. `rate` not positive counts as 48000; `channels` is the
        larger of the processor's input and output counts. */
    void prepare (double sampleRate, int maxBlock, int channels, bool bypassed);

    /** Audio thread: processes the buffer in place; at most the prepared block size. */
    void process (juce::AudioBuffer<float>& buffer, const ChainCall& call) noexcept;

    /** The parameter snapshot of the last bass call (read while no call runs). */
    [[nodiscard]] const ParameterSnapshot& lastSnapshot() const noexcept { return snapshot; }

    /** Latency of the limiter with its oversampling, 0 when not prepared (any thread). */
    [[nodiscard]] int limiterLatency() const noexcept { return limiterLatencySamples.load(); }
    /** Whether the drive stage exists and is present, which adds its 63 samples. */
    [[nodiscard]] bool driveActive() const noexcept;
    /** The delay of the bypass's dry path: the processor's reported latency (message thread). */
    void setDryWireDelay (int samples) noexcept { dryWireDelay.store (samples, std::memory_order_relaxed); }

    /** The delay's and the reverb's tails, as of the last block (any thread). */
    [[nodiscard]] double tailSeconds() const noexcept { return effectTailSeconds.load (std::memory_order_relaxed); }
    /** The last call's timing slots (read while no call runs). */
    [[nodiscard]] const StageClock& timing() const noexcept { return clock; }

    AmpStage amp;
    CabinetRunner cabinetStage;
    SpectrumFeed reverbInput, reverbOutput; // the reverb's input and wet part, 2048-sample snapshots
    ChainMeters meters;
    LoadFigures load;
    inputRouter router;
    OctaveDisplayFeed octaveFeed;                 // the first channel around the octave divider
    std::atomic<bool> octaveDisplayOpen { false }; // set by the editor while it shows the feed
    EnvelopeDisplayLog envelopeLog;                  // the envelope filter's corner, every 5 ms
    std::atomic<bool> envelopeDisplayOpen { false }; // set by the editor while it shows the log

private:
    struct Widths
    {
        int chain = 0, effect = 0;
    };

    [[nodiscard]] bool stageOn (int stage) const noexcept { return pointers.stageOn (stage); }
    [[nodiscard]] static float raw (const std::atomic<float>* p, float fallback) noexcept
    {
        return p != nullptr ? p->load (std::memory_order_relaxed) : fallback;
    }
    [[nodiscard]] Widths channelPlan (int numChannels) const noexcept;

    void mixInputs (juce::AudioBuffer<float>& buffer, const ChainCall& call) noexcept;
    void writeDryWire (const juce::AudioBuffer<float>& buffer, int inputsUsed, int n) noexcept;
    void meterInput (float* const* ch, int width, int n, bool clear) noexcept;
    void followGuitarLight (const float* x, int n, float peak) noexcept;
    void runGate (float* const* ch, int width, int n, bool& gateAtEnd) noexcept;
    void runGateWith (float* const* ch, int width, int n, int decay, bool on, float threshold, bool atStart,
                      bool& gateAtEnd) noexcept;
    void applyGateCurve (float* const* ch, int width, int n) noexcept;
    void runCompressor (float* const* ch, int width, int n) noexcept;
    void runOctave (float* const* ch, int width, int n) noexcept;
    void runDrive (float* const* ch, int width, int n) noexcept;
    // The effects around the cabinet count their time from `from` and return where it ended (`from`
    // when they did not run), so that the next one needs no clock read of its own.
    StageClock::Ticks runPhaser (float* const* ch, int width, int n, StageClock::Ticks from) noexcept;
    StageClock::Ticks runDelay (float* const* ch, int width, int n, StageClock::Ticks from) noexcept;
    StageClock::Ticks runReverb (float* const* ch, int width, int n, StageClock::Ticks from) noexcept;
    // The bass path (SignalChainBass.cpp).
    void prepareBass (const StageSpec& spec);
    void takeSnapshot (double hostBpm) noexcept;
    [[nodiscard]] bool runBassStages (float* const* ch, Widths widths, int n, bool clear, bool missingCabinet) noexcept;
    void runBassCompressor (float* const* ch, int n) noexcept;
    void runBassOctave (float* const* ch, int n) noexcept;
    /** Runs `divider` over `width` channels; while the octave display is open and the octave
        is active, in pieces of at most 256 samples that feed it. */
    void runOctaveDivider (octaveDivider& divider, float* const* ch, int width, int n, bool active) noexcept;
    void runEnvelopeFilter (float* const* ch, int n) noexcept;
    void runChorus (float* const* ch, int width, int n) noexcept;
    void runBassDelay (float* const* ch, int width, int n) noexcept;
    void runBassReverb (float* const* ch, int width, int n) noexcept;
    /** Which bass pedals sound, for the editor. */
    void publishPedalFlags() noexcept;
    template <typename Engine>
    void runBassWet (WetStage& stage, Engine& engine, WetMeterRing& meter, PeakTrace* trace, bool present, bool on, float mix,
                     int slot, float* const* ch, int width, int n) noexcept;

    void runBoost (float* const* ch, int numChannels, int n, int boostSlot) noexcept;
    void runLimiter (float* const* ch, int numChannels, int n) noexcept;
    void runBypass (float* const* ch, int numChannels, int inputsUsed, int n, bool bypassed) noexcept;
    /** Boost, output trim, limiter, widening, bypass, tuner mute, meters and load figures. */
    void finishBlock (juce::AudioBuffer<float>& buffer, const ChainCall& call, Widths widths, int inputsUsed) noexcept;

    const EditionFeatures edition;
    const ParameterPointers& pointers;
    CabIrSlot& cabinet;
    TunerFeed& tuner;
    DisplayFeeds displays; // this call's feeds (audio)
    // The modules' views of the pointer table, taken in prepare.
    EqParameterSources eqSources;
    DelayParameterSources delaySources;
    ReverbParameterSources reverbSources;
    StageClock clock;

    double sampleRate = 48000.0;
    int maxBlock = 0;
    int chainChannels = 1;
    bool routerReady = false;
    std::vector<float> routerRow;

    // Dry wire for the bypass: input delayed by the reported latency.
    std::array<std::vector<float>, 2> dryWire;
    std::array<std::vector<float>, 2> dryWireOut;
    int dryWireLength = 2, dryWireWrite = 0;
    std::atomic<int> dryWireDelay { 0 }; // message thread writes

    float inputGain = 1.0f, outputGain = 1.0f, tunerMuteGain = 1.0f;

    // View lit by guitar: a 3 kHz high-pass and a fast and a slow power follower.
    float litPole = 0.0f, litFast = 0.0f, litSlow = 0.0f;
    float litY = 0.0f, litPrevious = 0.0f, litFastPower = 0.0f, litSlowPower = 0.0f;
    StageFade bypassFade;

    Equaliser equaliser;
    cutFilters inputCut;
    noiseGate gate;
    int gateDecayApplied = -1;

    std::array<compressor, 2> compressors;
    StageFade compressorFade;
    bool compressorReady = false, secondCompressorUsed = false;

    octaveDivider octave;
    bool octaveReady = false;
    std::array<float, 256> octaveDryPiece {};

    std::array<driveModule, 2> drives;
    BypassWire driveLine;
    StageFade driveFade;
    std::array<std::vector<float>, 2> stageDry;

    phaserModule phaser;
    StageFade phaserFade;
    bool phaserPrimed = false;

    tempoDelay delay;
    reverbModule reverb;
    bool delayReady = false, reverbReady = false;
    std::atomic<double> effectTailSeconds { 0.0 };

    float boostCurrent = 1.0f, boostTarget = 1.0f, boostStep = 0.0f;
    int boostRemaining = 0, boostLength = 720;

    limiterModule limiter;
    LimiterBypassRing limiterLine;
    std::array<std::vector<float>, limiterChannelsMax> limiterDry;
    StageFade limiterFade;
    float limiterCeilingApplied = 0.0f;
    std::atomic<int> limiterLatencySamples { 0 };

    // Bass path: one snapshot per call, the cut-filter pairs after the compressor, the
    // octave, the amp and the cabinet, its own octave divider, the envelope filter with its
    // side chain, the chorus and the delay and reverb as wet stages.
    SnapshotSources snapshotSources;
    ParameterSnapshot snapshot;
    int bassChannels = 1;
    enum BassCut
    {
        cutAfterCompressor,
        cutAfterOctave,
        cutAfterAmp,
        cutAfterCabinet,
        bassCutCount
    };
    std::array<cutFilters, bassCutCount> bassCuts;
    octaveDivider bassOctave;
    bool bassOctaveReady = false;
    envelopeFilter envelope;
    std::vector<float> envelopeSide;
    bool envelopeReady = false, envelopeSideValid = false, envelopeLogging = false;
    chorusModule chorus;
    chorusModule::Parameters chorusHanded;
    bool chorusReady = false, chorusHandedOnce = false;
    WetStage delayStage, reverbStage;
    WetRack wetRack;
    WetMeterRing delayMeter, reverbMeter;
};
} // namespace meridian::dsp
