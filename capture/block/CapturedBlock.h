#pragma once

#include "capture/block/ModelLoading.h"
#include "capture/block/RigLoadState.h"
#include "capture/devices/DeviceLibrary.h"
#include "capture/rig/AlignmentPlan.h"
#include "capture/rig/RigPlayer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace meridian::core
{
/** The processor's capture block: the device table, the selected device's package, the rig player
    that plays it (holding the rig's description, controls and capture choice), and the two
    background activities that feed the player: model loading and clean-match fitting, each one
    job at a time on the processor's capture pool.

    What the processor calls, and when:
    - Constructor: move the device scan into `devices`, then `select (findDeviceIndex (default))`.
    - prepareToPlay (message thread, audio stopped): `prepare (rate, maxBlock, channels)`, then
      `loadingStep (pool)` once (and, in an amp-blend edition, `refreshAmpBlend` under captureMutex).
    - processBlock (audio thread): `process (channels, numChannels, numSamples)` on the chain's
      channels, in place. It never allocates, locks or frees.
    - Timer (message thread), in this order: `select (index)` when "preamp_device" differs from
      `selectedIndex`; the control pushes through the player's `setControlValue` / `setControlText`;
      `loadingStep (pool)` (frees what the audio thread released, installs finished loads, requests
      the next one); `serveFit (pool)`; `refreshAmpBlend`. An owner that prepares off the message
      thread sets `changeLock` and holds it around `prepare` and its own control pushes.
    - `latencySamples()` after each installed load (`onInstalled`) for the latency report.
    - Before destruction: stop audio and the timer, shut the pool down; the block's destructor then
      frees everything on the message thread. Results of jobs still posted are ignored.
    Every member is message-thread only except those marked "audio". A capture that cannot be read
    or built is refused: the slot stays silent (or keeps its old model), the file and the reason
    wait in `refusedCaptures` for the owner, and the device is listed in `unavailableDevices`
    until one of its captures loads. */
class CapturedBlock
{
public:
    using Pack = device::DeviceLibrary::Pack;
    using CleanMatch = quillmark::rigplayer::CleanMatch;
    using MatchMap = std::map<std::string, CleanMatch>;

    /** A queued clean-match fit: one capture file, with copies of what the fit needs. Move-only. */
    struct FitAsk
    {
        std::shared_ptr<const Pack> pack; ///< keeps the package alive while the fit runs
        Pack::CaptureSet captures;        ///< the player's set, holding only the file to fit
        double stageInputDb = 0.0;
        quillmark::rigplayer::AlignmentPlan alignment;

        FitAsk() = default;
        FitAsk (FitAsk&&) noexcept = default;
        FitAsk& operator= (FitAsk&&) noexcept = default;
        FitAsk (const FitAsk&) = delete;
        FitAsk& operator= (const FitAsk&) = delete;
        ~FitAsk() = default;
    };

    struct SwitchControl
    {
        juce::String name;
        juce::StringArray options;
        int current = 0;
    };

    CapturedBlock();
    ~CapturedBlock();

    CapturedBlock (const CapturedBlock&) = delete;
    CapturedBlock& operator= (const CapturedBlock&) = delete;

    // Selection (message thread).
    /** Makes device `index` the selected one and sets its rig up; an index outside the table selects
        device 0, an empty table or a missing device leaves the player unloaded. */
    void select (int index);
    /** Index of the first device whose display name, else whose non-empty rig id, equals `text`; -1. */
    [[nodiscard]] int findDeviceIndex (const juce::String& text) const;
    /** Whether device `index` was found unplayable: no capture to play, or its selected capture
        could not be read or built. An editor shows such devices as unavailable. */
    [[nodiscard]] bool isUnavailable (int index) const;
    /** The first device not found unplayable, or -1 when there is none. */
    [[nodiscard]] int firstAvailableDevice() const;
    [[nodiscard]] std::vector<SwitchControl> switchControls() const;
    void resetToneControls();
    [[nodiscard]] bool detectToneControls() const;
    void refreshSlotLevels();
    /** Steps 3 to 5 of the amp blend refresh; the processor reads wet and hz and holds captureMutex. */
    void refreshAmpBlend (float wet, float hz);

    // Audio (prepare on the message thread with audio stopped; process on the audio thread).
    void prepare (double sampleRate, int maxBlock, int numChannels);
    void process (float* const* channels, int numChannels, int numSamples) noexcept;
    /** Larger latency of the two slots' stages, in host samples. */
    [[nodiscard]] int latencySamples() const noexcept;

    // Loading side (message thread, once per timer tick).
    /** collectGarbage, pending rig responses, slot levels, then pump. */
    void loadingStep (juce::ThreadPool& pool);
    /** Frees the models and tables the audio thread has let go of. */
    void collectGarbage();
    void pump (juce::ThreadPool& pool);
    void installLoaded (quillmark::rigplayer::Loaded& loaded, std::uint32_t serial);

    // Clean-match fitting (message thread, except fitOne).
    void serveFit (juce::ThreadPool& pool);
    void deliverFit (std::uint32_t generation, const MatchMap& result);
    void rebuildFitQueue();
    void applyFittedMatches (const MatchMap& matches);
    /** Any thread but the audio thread: measures the capture of `ask` in private stages. Empty when
        the capture cannot be read, built or run, or its stated alignment is already the best. */
    [[nodiscard]] static MatchMap fitOne (const FitAsk& ask);

    /** A capture of the selected device that a load refused: the file it came from (the capture
        file, the folder package's member, or the archive) and the reason, naming the archive's
        member. */
    struct RefusedCapture
    {
        juce::String device; ///< the device's display name
        juce::File file;
        juce::String why;
    };

    std::function<void()> onInstalled; ///< run after each installed load result
    std::vector<RefusedCapture> refusedCaptures; ///< added by installLoaded; the owner takes them
    std::mutex* changeLock = nullptr;  ///< when set, held while a load result is installed
    quillmark::rigplayer::RigPlayer player;
    quillmark::rigplayer::RigLoadState rig;

    float blendDryApplied = 0.0f;
    float blendHzApplied = 150.0f;
    bool fittingEnabled = false;

    juce::Array<Pack> devices; ///< the device table; never changed after construction
    std::shared_ptr<const Pack> pack;

    std::vector<FitAsk> fitQueue;
    bool fitBusy = false;
    MatchMap fittedMatches, statedMatches;
    juce::String deviceKey;
    std::map<juce::String, MatchMap> cleanMatchCache;
    std::uint32_t fitGeneration = 0;

    juce::String missingDevice;
    std::atomic<bool> missingShown { false }; ///< audio reads
    bool clearMissingOnLoad = false;

    std::string slotCapture[2];
    std::atomic<float> slotLevel[2] { 1.0f, 1.0f }; ///< audio reads once per block
    std::uint32_t selectSerial = 0;
    float appliedMeasures[6] { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
    int appliedSelectors[2] { -1, -1 };
    float appliedGain = -1.0f;
    bool appliedBoost = false; ///< the boost flag the last gain push used
    bool smoothSweep = true;
    int selectedIndex = -1;
    juce::String selectedName;
    juce::StringArray unavailableDevices; ///< display names of the devices found unplayable
    bool hasToneControls = false;
    bool toneAtReference = false;
    std::atomic<float> preampLevel { 1.0f }; ///< audio reads: digital gain of a rig without a gain control

    std::shared_ptr<std::uint32_t> lifeToken;

private:
    void clearSelection();
    void loadRig (const Pack& entry, meridian::device::BytesByName source);

    float levelNow = 1.0f; ///< audio: slot level applied at the end of the last block
};
} // namespace meridian::core
