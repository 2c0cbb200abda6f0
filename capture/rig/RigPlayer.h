#pragma once

#include "capture/rig/AlignDelay.h"
#include "capture/rig/AlignmentPlan.h"
#include "capture/rig/BandCascade.h"
#include "capture/rig/BandExchange.h"
#include "capture/rig/CleanBlend.h"
#include "capture/rig/ControlValues.h"
#include "capture/rig/RigCutFilters.h"
#include "capture/rig/SlotDelay.h"
#include "capture/rig/SweepPlan.h"
#include "capture/stage/NamStage.h"
#include "dsp/convolution/IrStage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::rigplayer
{
/** Per-model delays of the clean signal: raw delay, polarity and two all-pass coefficients.
    Published once, never written again; entry i belongs to model id i + 1. */
struct DelayTable
{
    std::int64_t capacity = 0;
    std::vector<std::int32_t> rawDelay;
    std::vector<std::uint8_t> polarity;
    std::vector<float> allpass; ///< 2 per model; 1.0 = section unused
};

/** Plays a device's rig: up to two capture models in slots A (0) and B (1), crossfaded by a blend
    position, time-aligned to one another, with the dry copy delayed to match; around them the
    rig's cut filters, tone bands, tone filters, dry/wet blend and clean blend.

    Threads: process() on the audio thread only (never allocates or locks); prepare(), installStage()
    and the configuration setters on the message thread; model building on a pool, which never
    touches the player. Targets and hand-over words are atomics: relaxed for values read once per
    block, release/acquire where a hand-over carries further fields (installPending, the band slots,
    the cut-filter generation). The stage and
    table pointers and blockEpoch are sequentially consistent: a retirement stamp read after a
    pointer exchange must not miss a block that still loads the old pointer. Anything the audio
    thread may still hold is freed only after blockEpoch has moved past that stamp. */
class RigPlayer
{
public:
    using NamStage = nam::NamStage;

    struct ModelEntry
    {
        std::string name; ///< capture name, key of the alignment maps
        std::shared_ptr<const std::vector<std::byte>> bytes;
    };

    static constexpr double parkAfterSeconds = 2.0;

    RigPlayer();
    ~RigPlayer();

    RigPlayer (const RigPlayer&) = delete;
    RigPlayer& operator= (const RigPlayer&) = delete;

    /** Message thread, audio stopped. Sizes every buffer for maxBlock samples; allocates. */
    void prepare (double rate, int maxBlock, int numChannels);

    /** Audio thread, in place on the host's channel buffers. */
    void process (float* const* channels, int channelCount, int sampleCount) noexcept;

    /** Message thread: makes `stage` play in `slot` for model id `modelId`; the audio thread takes the
        install over at its next block. The stage must outlive its use (see retireStage). */
    void installStage (int slot, NamStage* stage, std::uint64_t modelId);

    /** Message thread, prepare step: rescales slot timing and wanted delays after a rate change. */
    void prepareSlots();

    /** Message thread, audio stopped: clears delay lines, scratch buffers and channel history. */
    void resetRigState() noexcept;

    // Delays (message thread).
    [[nodiscard]] int delayOfModel (std::uint64_t modelId, const NamStage& stage) const;
    [[nodiscard]] double rateOfCapture (const std::string& name) const;
    [[nodiscard]] double lagDelay (const std::string& name, const std::function<double (const std::string&)>& rateOf,
                                   double hostRate) const;
    [[nodiscard]] int rawDelayOf (std::size_t index) const;
    void rebuildDelayTable();

    // Rig configuration (message thread).
    /** Sets a control by number: the gain control, a numeric capture value, a knob-like tone or
        blend control. True when a control took the value. */
    bool setControlValue (const std::string& name, double value);
    /** Sets a control by value text. True when a control took the value. */
    bool setControlText (const std::string& name, const std::string& text);
    /** Rebuilds what a changed tone control shapes: bands of its placement (both for a frequency
        selector) or its placement's tone curve. */
    void applyToneChange (const meridian::device::Tone& control);
    /** Designs and publishes the tone bands of placement 0 (before the captures) or 1 (after). */
    void rebuildBands (int placement);
    /** The summed measured tone curve of a placement and its minimum-phase filter. */
    void buildToneCurve (int placement);
    /** The dry-path filter of the first blend control and the dry and wet gains. */
    void buildDryCurve();
    /** Chooses the captures of both slots, their blend, gains and delays from the settings. */
    void selectCaptures();
    /** The rig stage's cut filters (a nam stage's high_pass and low_pass; off otherwise). */
    void applyCutFilters();
    /** The effective tone controls: the stage's, each replaced by a same-named override, then the rest. */
    [[nodiscard]] std::vector<meridian::device::Tone> tones() const;

    /** The model id selected for slot s (0 = none), from selectedCapture and captureModel. */
    [[nodiscard]] std::uint64_t selectedModelId (int s) const noexcept;

    // Stage ownership (message thread).
    NamStage* adoptStage (std::unique_ptr<NamStage> stage);
    /** Parks an owned stage no slot plays any more until the audio thread can no longer hold it. */
    void retireStage (NamStage* stage);
    /** Frees retired stages and delay tables whose stamp blockEpoch has passed. */
    void collectGarbage();

    // Rig description (message thread).
    std::vector<ModelEntry> models;
    std::vector<double> modelRates; ///< per model id - 1; NaN = the capture declares none
    AlignmentPlan alignment;
    int carriedLag = 0; ///< lag correction carried across plan changes (samples)
    std::string rigKey; ///< "rig:" + rig id, or "load:" + load counter
    std::string notedRigKey, notedReference;
    double notedLagRate = 0.0;
    std::map<std::string, int> notedLagSamples;
    int selectedCapture[2] { -1, -1 };
    std::vector<int> captureModel;
    bool rigLoaded = false;

    // Rig controls and capture selection (message thread).
    meridian::device::Stage rigStage;
    std::vector<meridian::device::Tone> toneOverrides;
    std::string gainControl;
    std::int32_t gainMax = 0;
    double gainValue = 0.0;
    CaptureSettings captureSettings;
    meridian::device::TextMap toneSettings, blendSettings;
    double levelTrimDb = 0.0;
    std::optional<double> inputDbOverride, outputDbOverride;
    double sweepPivot = 0.5, sweepWidth = 1.0, overshootSlope = 0.05;
    SweepPlan sweepPlan;
    double selectedBlend = 0.0;
    double selectedPosition[2] {};
    double selectedInputDb[2] {};

    // Bands and tone filters (message thread builds; the audio thread takes the results).
    BandExchange bandSlots[2];
    std::vector<BandCoefficients> appliedBands[2];
    std::uint32_t droppedBandSections = 0;
    const std::vector<double> analysisGrid;
    std::vector<double> toneCurves[2];
    std::vector<float> toneTaps[2], dryTaps;
    std::atomic<bool> toneFilterOff[2] { true, true };
    std::atomic<bool> dryFilterOff { true };

    // Filters and clean blend of the audio side; their settings are atomics of their own.
    RigCutFilters cutFilters;
    CleanBlend cleanBlend;

    // Targets (message thread writes; audio thread reads each block).
    std::atomic<std::uint64_t> requestedModel[2] {};
    std::atomic<float> blendTarget { 0.0f };
    std::atomic<float> inputGain { 1.0f };
    std::atomic<float> outputGain { 1.0f };
    std::atomic<float> captureGain { 1.0f };
    std::atomic<float> slotGain[2] { 1.0f, 1.0f };
    std::atomic<bool> slotGainsOn { false };
    std::atomic<bool> applyModelLevel { true };
    std::atomic<bool> hasBlend { false };
    std::atomic<float> dryGain { 0.0f };
    std::atomic<float> wetGain { 1.0f };
    std::atomic<std::uint64_t> slotDelayWanted[2] {}; ///< model id << 32 | delay 0..128

    // Hand-over words.
    std::atomic<std::uint64_t> loadRequest { 0 }; ///< (model id << 1) | slot; set by audio only when 0
    std::atomic<int> loadDone { 0 };              ///< slot + 1 of a refused or failed load
    std::atomic<bool> resetRequest { false };
    std::atomic<std::uint64_t> blockEpoch { 0 };

    // Status.
    std::atomic<float> mixStatus { 0.0f };

    [[nodiscard]] NamStage* stageInSlot (int s) const noexcept { return slotStage[s & 1].load(); }
    [[nodiscard]] bool isPrepared() const noexcept { return prepared; }
    [[nodiscard]] double hostRate() const noexcept { return sampleRate; }
    [[nodiscard]] int delayFadeSamples() const noexcept { return delayFadeLength; }
    [[nodiscard]] std::int64_t parkAfter() const noexcept { return parkAfterSamples; }
    [[nodiscard]] const DelayTable* liveTable() const noexcept { return liveDelayTable.load(); }

    /** Audio-thread state, exposed read-only for the owner's diagnostics and tests (read while
        process is not running). */
    struct SlotState
    {
        std::uint64_t model[2] {};
        std::int64_t played[2] {};
        std::int64_t warmNeed[2] {};
        bool loading[2] {};
        bool parked[2] {};
        std::int64_t idle[2] {};
        std::uint64_t requested[2] {};
        std::uint64_t refused[2] {};
        std::uint64_t lastRequest[2] {};
        double lastBlend = 0.0;
        double mix = 0.0;
        double modelFade = 0.0;
    };
    [[nodiscard]] const SlotState& slots() const noexcept { return slot; }
    [[nodiscard]] const SlotDelay& slotDelayOf (int s) const noexcept { return slotDelay[s & 1]; }
    [[nodiscard]] const BandCascade& bandsOf (int placement) const noexcept { return bands[placement & 1]; }

    nam::NamStage stageA, stageB;
    meridian::dsp::IrStage toneStage[2], dryStage;

private:
    struct Retired
    {
        std::unique_ptr<NamStage> stage;
        std::unique_ptr<DelayTable> table;
        std::uint64_t epoch = 0;
    };

    void processChunk (float* const* host, int channelCount, int offset, int len) noexcept;
    void clearSlotState() noexcept;
    void takeInstall() noexcept;
    void runSlotMachine (int len, bool& runA, bool& runB, int& requestSlot, std::uint64_t& requestModel) noexcept;
    void retargetDelays (double oldMix, double newMix) noexcept;
    [[nodiscard]] std::int64_t warmSamplesOf (const NamStage& stage) const noexcept;
    [[nodiscard]] float stepGain (float& now, float target, int len) const noexcept;
    static void applyRamp (float* const* buffers, int channels, int len, float from, float to) noexcept;
    void smoothAndApply (float& now, float target, float* const* buffers, int channels, int len) noexcept;
    void runStage (meridian::dsp::IrStage& stage, float* const* buffers, int len) noexcept;
    void parkEdge (int s) noexcept;

    // Host settings.
    double sampleRate = 48000.0;
    double preparedRate = 0.0;
    int maxBlock = 0;
    int numChannels = 1;
    std::int64_t parkAfterSamples = 0;
    int delayFadeLength = 480;
    int maxRawDelay = 2048;
    bool prepared = false;

    // Stages.
    std::atomic<NamStage*> slotStage[2];
    std::vector<std::unique_ptr<NamStage>> ownedStages;
    std::vector<Retired> retired;

    // Install hand-over: fields written before installPending (release), read after its exchange (acquire).
    std::atomic<bool> installPending { false };
    std::atomic<int> installSlot { 0 };
    std::atomic<std::uint64_t> installModel { 0 };
    std::atomic<std::int64_t> installWarmSamples { 0 };
    std::atomic<int> installDelay { 0 };

    // Delay tables.
    std::unique_ptr<DelayTable> delayTable;
    std::atomic<const DelayTable*> liveDelayTable { nullptr };

    // Audio-thread state.
    SlotState slot;
    int slotDelaySeen[2] {};
    SlotDelay slotDelay[2];
    AlignDelay dryDelay;
    BandCascade bands[2];
    BandSet bandTake;
    float inputNow = 1.0f, outputNow = 1.0f, captureNow = 1.0f, slotNow[2] { 1.0f, 1.0f }, dryNow = 0.0f, wetNow = 1.0f;
    int lastChannels = 0;
    std::vector<float> slotBInput[2], dryCopy[2], silentInput[2], scratch;
};

/** Message thread: carries carriedLag across the installation of `plan` (before it is moved into
    `alignment`) and records the plan's reference, lag rate and lags and the rig key as noted. A
    different rig key (when checkRigKey) or a lag table that does not match the noted one up to a
    common shift resets carriedLag to 0. */
void noteAlignmentPlan (RigPlayer& player, const AlignmentPlan& plan, bool checkRigKey);
} // namespace quillmark::rigplayer
