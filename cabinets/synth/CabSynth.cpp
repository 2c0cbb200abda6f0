/*
 * Turns a cabinet request into a 24-bit WAV image, and runs that work as thread pool jobs.
 * synthesizeCabWav picks the bass or guitar section table, renders one microphone view or mixes
 * two through the cache slots, scales to a 0.5 peak, applies the request's equaliser and packs the
 * samples. queueCabSynth wraps this for the current request, and queueDrawnOnce puts a
 * process-wide store keyed by name in front of it. Both hand their result on through the given
 * post function.
 */
#include "cabinets/synth/CabSynth.h"

#include "cabinets/AudioChunks.h"
#include "cabinets/document/CabinetText.h"
#include "cabinets/catalogue/CabProfile.h"
#include "cabinets/synth/FilterSections.h"
#include "cabinets/synth/PairRenderer.h"
#include "cabinets/synth/SectionMerge.h"
#include "resources/CabinetResources.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <cmath>
#include <map>
#include <mutex>

namespace cabir::synth
{
const SectionTable& bassSections()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // the others wait for it. The size is passed explicitly, so the text needs no terminating
    // zero.
    static const SectionTable table = parseTable (std::string (BassCabData::cabinets_txt, static_cast<std::size_t> (BassCabData::cabinets_txtSize)), {});
    return table;
}

const SectionTable& guitarSections()
{
    static const SectionTable table =
        parseTable (std::string (GuitarCabData::guitarcabinets_txt, static_cast<std::size_t> (GuitarCabData::guitarcabinets_txtSize)), {});
    return table;
}

CabText textForBox (const std::string& box)
{
    // Bass is asked first, so a box present in both profiles counts as bass.
    if (hasBox (bassCabProfile(), box))
        return CabText::bass;
    if (hasBox (guitarCabProfile(), box))
        return CabText::guitar;
    return CabText::bass;
}

namespace
{
    // The peak comes from the mix alone and one gain serves all three lists, so the parts still
    // add up to the mix: a peak of 0.8 gives a gain of 0.625. The 1e-12 start avoids dividing by
    // zero on silence. A NaN fails the comparison in std::max and does not become the peak.
    void scaleToHalfPeak (std::vector<float>& mix, std::vector<float>& partA, std::vector<float>& partB)
    {
        double peak = 1e-12;
        for (const float v : mix)
            peak = std::max (peak, std::abs (static_cast<double> (v)));
        const double gain = 0.5 / peak;
        for (auto* list : { &mix, &partA, &partB })
            for (auto& v : *list)
                v = static_cast<float> (static_cast<double> (v) * gain);
    }

    // Filters a double copy, so rounding to float happens once, after the last section.
    void filterFloats (const BiquadList& sections, std::vector<float>& samples)
    {
        std::vector<double> work (samples.begin(), samples.end());
        filterInPlace (sections, work);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float> (work[i]);
    }
} // namespace

void applyRequestEq (const Eq& eq, std::vector<float>& mix, std::vector<float>& partA, std::vector<float>& partB)
{
    if (! eq.on)
        return;
    BiquadList sections;
    // 21600 Hz is 0.9 of half the sample rate. A high-pass above it is pulled down to it and still
    // cuts, while a low-pass at or above it is left out.
    if (eq.highPass > 0.0)
        appendCutSections (sections, true, eq.highPassSlope, std::min (eq.highPass, 21600.0));
    if (eq.lowPass > 0.0 && eq.lowPass < 21600.0)
        appendCutSections (sections, false, eq.lowPassSlope, eq.lowPass);
    for (const auto& bell : eq.bells)
        if (std::abs (bell.db) >= 0.05 && bell.hz < 21600.0)
            sections.push_back (designBiquad ("peak", bell.hz, bell.q, bell.db, 48000.0));
    if (sections.empty())
        return;
    // The same linear sections run over the mix and both parts, which keeps the parts summing to
    // the mix. With one microphone the parts are empty and pass through unchanged.
    filterFloats (sections, mix);
    filterFloats (sections, partA);
    filterFloats (sections, partB);
    scaleToHalfPeak (mix, partA, partB);
}

juce::MemoryBlock writeWav24 (const std::vector<float>& samples)
{
    const std::size_t dataBytes = 3 * samples.size();
    // RIFF chunks are padded to an even length. Three samples make 9 data bytes and 1 pad byte, 54
    // bytes in all; the RIFF size of 46 counts the pad, the data size of 9 does not. The block
    // starts zeroed, so the pad byte is 0.
    const std::size_t pad = dataBytes % 2;
    juce::MemoryBlock block (44 + dataBytes + pad, true);
    auto* out = static_cast<char*> (block.getData());
    meridian::writeRiffChunkHeader (out, "RIFF", static_cast<std::uint32_t> (block.getSize() - 8));
    std::memcpy (out + 8, "WAVE", 4);
    meridian::writeRiffChunkHeader (out + 12, "fmt ", 16);
    meridian::writeLittle (out + 20, 1, 2);
    meridian::writeLittle (out + 22, 1, 2);
    meridian::writeLittle (out + 24, 48000, 4);
    meridian::writeLittle (out + 28, 144000, 4);
    meridian::writeLittle (out + 32, 3, 2);
    meridian::writeLittle (out + 34, 24, 2);
    meridian::writeRiffChunkHeader (out + 36, "data", static_cast<std::uint32_t> (dataBytes));
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const double v = std::isfinite (samples[i]) ? static_cast<double> (samples[i]) : 0.0;   // never cast a NaN
        // Values below -1 keep this lowest code. The upper clamp is one step short of 1, as 24
        // bits end at 8388607: 0.5 becomes 4194304 and 1.0 becomes 8388607.
        std::int32_t value = -8388608;
        if (! (v < -1.0))
            value = static_cast<std::int32_t> (std::round (std::min (v, 8388607.0 / 8388608.0) * 8388608.0));
        meridian::writeLittle (out + 44 + 3 * i, static_cast<std::uint32_t> (value), 3);
    }
    return block;
}

CabSynthResult synthesizeCabWav (std::unique_ptr<RenderCache>& cache, const State& request, bool isShort, unsigned workers)
{
    const CabText text = textForBox (request.box);
    const SectionTable& sections = text == CabText::guitar ? guitarSections() : bassSections();
    if (cache == nullptr)
        cache = std::make_unique<RenderCache>();
    // Renders made from the other text are dropped. A new cache starts at none, so its first
    // request passes here too.
    if (cache->text != text)
    {
        cache->slotA = {};
        cache->slotB = {};
        cache->text = text;
    }

    Pair views { makeMicView (request, request.micA), makeMicView (request, request.micB) };
    double blend = request.blend;
    // A switched-off microphone turns the pair into a single render. If only B is on, its view
    // takes A's place, because the single path reads views.a and slotA.
    if (! request.micB.on)
        blend = 0.0;
    else if (! request.micA.on)
    {
        views.a = views.b;
        blend = 0.0;
    }
    const std::size_t n = isShort ? 8192 : 16384;

    std::vector<float> mix, partA, partB;
    if (blend <= 0.0)
    {
        Cab cab;
        // The merge has to come before the key, which reads arrivalOriginS from the merged model.
        mergeCabSections (cab, sections, request, views.a);
        const auto key = cabCacheKey (request, views.a, n, cab.arrivalOriginS);
        const auto& response = renderCached (cache->slotA, key, cab, n, workers);
        // Scaled to the same 0.5 peak that applyRequestEq restores after filtering, so the
        // equaliser does not change the peak level.
        double peak = 1e-12;
        for (const double v : response)
            peak = std::max (peak, std::abs (v));
        mix.resize (response.size());
        for (std::size_t i = 0; i < response.size(); ++i)
            mix[i] = static_cast<float> (response[i] * 0.5 / peak);
    }
    else
    {
        State working = request;
        working.blend = blend;
        auto pair = PairRenderer::mixed (sections, working, views, n, cache->slotA, cache->slotB, workers);
        mix = std::move (pair.mix);
        partA = std::move (pair.partA);
        partB = std::move (pair.partB);
    }

    applyRequestEq (request.eq, mix, partA, partB);

    CabSynthResult result;
    result.wav = std::make_shared<const juce::MemoryBlock> (writeWav24 (mix));
    // Only the pair path fills the parts, so a single microphone leaves this pointer null.
    if (! partA.empty())
        result.parts = std::make_shared<const CabParts> (CabParts { std::move (partA), std::move (partB) });
    return result;
}

std::pair<State, bool> stateFromText (const juce::String& text)
{
    if (auto state = fromText (text.toStdString()))
        return { std::move (*state), true };
    return { State {}, false };
}

CabSynthResult drawnCabCache (const juce::String& name, const CabSynthResult* entry)
{
    static std::mutex mutex;
    static std::map<juce::String, CabSynthResult> entries;
    const std::lock_guard<std::mutex> lock (mutex);
    if (entry != nullptr)
    {
        // An existing entry of that name is replaced. Results are returned by value, so the
        // caller's shared pointers keep the data alive after the lock is released.
        entries[name] = *entry;
        return entries[name];
    }
    const auto found = entries.find (name);
    return found == entries.end() ? CabSynthResult {} : found->second;
}

void postToMessageThread (std::function<void()> completion)
{
    juce::MessageManager::callAsync (std::move (completion));
}

void queueCabSynth (juce::ThreadPool& pool, std::shared_ptr<std::unique_ptr<RenderCache>> cache, State request, bool isShort,
                    std::function<bool()> isCurrent, std::function<void (CabSynthResult, State)> done, PostCompletion post)
{
    // The job shares ownership of the cache holder, so it stays valid until the job is done, and
    // synthesizeCabWav can create the cache inside it.
    pool.addJob ([cache = std::move (cache), request = std::move (request), isShort, isCurrent = std::move (isCurrent), done = std::move (done),
                  post = std::move (post)] {
        // Asked only here: a request that goes stale during its render still posts, and done
        // receives the request along with the result.
        if (isCurrent != nullptr && ! isCurrent())
            return;
        CabSynthResult result;
        try
        {
            result = synthesizeCabWav (*cache, request, isShort);
        }
        catch (const std::exception&)
        {
            result = {};   // a failed render posts an empty result instead of ending the process
        }
        post ([done, result, request] {
            if (done != nullptr)
                done (result, request);
        });
    });
}

void queueDrawnOnce (juce::ThreadPool& pool, std::shared_ptr<std::unique_ptr<RenderCache>> cache, State request, juce::String name,
                     std::function<void (CabSynthResult, State, juce::String)> done, PostCompletion post)
{
    pool.addJob ([cache = std::move (cache), request = std::move (request), name = std::move (name), done = std::move (done),
                  post = std::move (post)] {
        // The name alone decides: when it is stored, the request has no effect on the sound. The
        // lock is not held while rendering, so a slow draw does not block other users of the
        // store.
        auto result = drawnCabCache (name, nullptr);
        if (result.wav == nullptr)
        {
            try
            {
                result = synthesizeCabWav (*cache, request, false);
            }
            catch (const std::exception&)
            {
                result = {};
            }
            // A failed draw is not stored, so the next job for this name tries again.
            if (result.wav != nullptr && result.wav->getSize() > 0)
                drawnCabCache (name, &result);
        }
        post ([done, result, request, name] {
            if (done != nullptr)
                done (result, request, name);
        });
    });
}
} // namespace cabir::synth
