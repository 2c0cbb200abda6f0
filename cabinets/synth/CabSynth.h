#pragma once

#include "cabinets/CabinetState.h"
#include "cabinets/synth/CabRender.h"
#include "cabinets/synth/SectionTable.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace cabir::synth
{
/** Each microphone's share of a pair's mix after gains, equaliser and scaling; they sum to the mix. */
struct CabParts
{
    std::vector<float> partA;
    std::vector<float> partB;
};

/** One synthesis: the 24-bit mono 48 kHz WAV image and, for a pair, the two parts (else null). */
struct CabSynthResult
{
    std::shared_ptr<const juce::MemoryBlock> wav;
    std::shared_ptr<const CabParts> parts;
};

/** Which embedded text a request draws from. */
enum class CabText
{
    none,
    bass,
    guitar,
};

/** A processor's last two renders and the text they came from. Touched only by its one
    synthesis thread, so it takes no lock. */
struct RenderCache
{
    RenderSlot slotA;
    RenderSlot slotB;
    CabText text = CabText::none;
};

/** The parsed embedded texts, built once on first use (any thread). */
[[nodiscard]] const SectionTable& bassSections();
[[nodiscard]] const SectionTable& guitarSections();

/** Bass for a bass box, guitar for a guitar box, bass for an unknown one. */
[[nodiscard]] CabText textForBox (const std::string& box);

/** Draws a request: picks the text, renders one microphone or mixes a pair, applies the request's
    equaliser and writes the WAV image. Creates `cache` when null. short renders 8192 samples, else
    16384. Exceptions of the render leave it. Synthesis thread. */
[[nodiscard]] CabSynthResult synthesizeCabWav (std::unique_ptr<RenderCache>& cache, const State& request, bool isShort,
                                               unsigned workers = 0);

/** A request from its document text, or the default request and false when it does not parse. */
[[nodiscard]] std::pair<State, bool> stateFromText (const juce::String& text);

/** With an entry, stores it under `name` and returns it; with null, returns what is stored
    (two nulls for an unknown name). Process-wide, under its own mutex; any thread. */
CabSynthResult drawnCabCache (const juce::String& name, const CabSynthResult* entry);

/** 24-bit mono 48 kHz PCM WAV image of the samples (pad byte after an odd data size); a
    non-finite sample is written as 0. */
[[nodiscard]] juce::MemoryBlock writeWav24 (const std::vector<float>& samples);

/** Applies the request's equaliser to the mix and both parts and rescales them to a 0.5 peak of
    the mix; does nothing when the equaliser is off or flat. */
void applyRequestEq (const Eq& eq, std::vector<float>& mix, std::vector<float>& partA, std::vector<float>& partB);

/** Hands a completion to the thread that should run it; the default posts to the message thread. */
using PostCompletion = std::function<void (std::function<void()>)>;
void postToMessageThread (std::function<void()> completion);

/** Synthesis jobs for a processor's one-thread pool. `isCurrent` is asked when the job starts
    (a stale request does nothing); `done` gets the result through `post`. A render that throws
    posts an empty result. A drawn-once job renders at full length. */
void queueCabSynth (juce::ThreadPool& pool, std::shared_ptr<std::unique_ptr<RenderCache>> cache, State request, bool isShort,
                    std::function<bool()> isCurrent, std::function<void (CabSynthResult, State)> done,
                    PostCompletion post = postToMessageThread);
void queueDrawnOnce (juce::ThreadPool& pool, std::shared_ptr<std::unique_ptr<RenderCache>> cache, State request, juce::String name,
                     std::function<void (CabSynthResult, State, juce::String)> done, PostCompletion post = postToMessageThread);
} // namespace cabir::synth
