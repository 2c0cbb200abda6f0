#pragma once

#include "cabinets/CabinetState.h"
#include "cabinets/synth/CabSynth.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace meridian
{
class AmpProcessor;

/** The processor's drawn cabinets: a one-thread pool that renders requests one at a time in
    queue order, the request serials that let a late result be recognised and dropped, the
    render cache, and the completions that make a result the user cabinet. Requests and
    completions run on the message thread; a completion whose owner is gone does nothing.
    Destruction drops queued jobs and waits for the one rendering. */
class CabSynthRequests
{
public:
    /** `post` hands a finished job's completion to the message thread. */
    explicit CabSynthRequests (AmpProcessor& owner, cabir::synth::PostCompletion post = cabir::synth::postToMessageThread);
    ~CabSynthRequests();

    /** Renders `state` (8192 samples when quick, else 16384). A full result becomes the user
        cabinet when it is still the newest request and the state was not replaced meanwhile;
        a quick one goes straight into the cabinet slot, leaving the state alone, unless a
        newer result was applied first. */
    void requestCabSynth (const cabir::State& state, bool quick);

    /** A quick render and then a full one of the same pick. The preview is skipped only for
        a newer pick, never for its own full render queued behind it. */
    void requestCabSynthWithPreview (const cabir::State& state);

    /** Renders `state` once per `text` and process (the drawn-cabinet cache) and makes it the
        user cabinet when the state still names `text` in "cab_ir_from" and has no user
        response; an unedited workspace stays unedited. */
    void requestDrawnOnce (const cabir::State& state, const juce::String& text);

    /** Stores the bytes in the IR store and names them in `tree` ("cab_ir_user", "cab_ir_name"
        = the box, "cab_ir_from" = the state's document text); asks the next settings pass to
        reload the cabinet either way. Bytes the store refuses change no key. */
    void storeDrawnCabinet (juce::ValueTree tree, const cabir::State& state, const juce::MemoryBlock& bytes);

    /** Serial of the newest request (any thread) and of the result applied last (message thread). */
    [[nodiscard]] std::int32_t requestSerial() const noexcept { return cabRequestSerial.load(); }
    [[nodiscard]] std::int32_t appliedSerial() const noexcept { return cabAppliedSerial; }
    /** True while a render is queued or running (any thread). */
    [[nodiscard]] bool isRendering() const noexcept { return cabinetPool.getNumJobs() > 0; }

private:
    void queueRequest (const cabir::State& state, bool quick, std::int32_t serial, std::int32_t newestOfPick);
    void completeCabSynth (std::int32_t serial, const cabir::State& state, const cabir::synth::CabSynthResult& result, bool quick,
                           int generation);
    void completeDrawnOnce (const cabir::State& state, const juce::String& text, const cabir::synth::CabSynthResult& result);
    void notifyHost();

    AmpProcessor& owner;
    cabir::synth::PostCompletion post;
    std::shared_ptr<int> aliveToken = std::make_shared<int> (0);
    std::atomic<std::int32_t> cabRequestSerial { 0 };   // message writes, pool reads
    std::int32_t cabAppliedSerial = 0;                   // message thread
    std::shared_ptr<std::unique_ptr<cabir::synth::RenderCache>> renderCache =
        std::make_shared<std::unique_ptr<cabir::synth::RenderCache>>();   // pool thread only
    juce::ThreadPool cabinetPool { 1 };

    JUCE_DECLARE_NON_COPYABLE (CabSynthRequests)
};
} // namespace meridian
