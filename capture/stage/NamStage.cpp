/*
 * Runs one mono model per channel at the model's own rate, resampling around it when the host rate
 * differs, and swaps models while audio is running. prepareModel builds and warms a Runtime,
 * install makes it pending, and publish exchanges it with the active one. The replaced Runtime is
 * parked with the current epoch and deleted once process has started a later call. prepare and
 * reset work directly on the active Runtime's buffers, so they must not overlap process.
 */
#include "capture/stage/NamStage.h"

#include "capture/stage/CaptureModels.h"
#include "capture/stage/SincResampler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace quillmark::nam
{
namespace
{
constexpr double modelRateHz = 48000.0;
// The largest model block for which 2 * modelBlock + 16, passed to the output resampler, still
// fits in 32 bits: 2 * 1073741815 + 16 = 2147483646.
constexpr int largestBlock = 1073741815;

using ModelPtr = std::unique_ptr<DSP>;

bool isMono (const DSP& model)
{
    return model.NumInputChannels() == 1 && model.NumOutputChannels() == 1;
}

/** Rounded with halves away from zero, held inside the 32-bit range (absurd host rates). */
std::int64_t roundHalfAway (double value)
{
    // NaN would pass through the clamp and make the integer cast undefined, so non-finite values
    // leave here as 0.
    if (! std::isfinite (value))
        return 0;
    return (std::int64_t) std::round (std::clamp (value, -2147483647.0, 2147483647.0));
}
} // namespace

/** One stream of a runtime: the two resamplers around the model and its model-rate buffers. */
struct Stream
{
    SincResampler input;
    SincResampler output;
    std::vector<float> modelIn;
    std::vector<float> modelOut;
};

// All that is needed to run one capture. Ownership moves from Prepared to pending, to active and
// then to the parked list, one holder at a time.
struct NamStage::Runtime
{
    std::array<ModelPtr, 2> models;
    // Kept while there is a single model, so that prepareSteps can build the second one if two
    // channels are asked for later.
    std::shared_ptr<const std::vector<std::byte>> keptBytes;
    // This and the counter below point into the stage's Impl once attach has run. Before that they
    // are null: the level counts as on and drained samples are not counted.
    const std::atomic<bool>* levelFlag = nullptr;
    std::atomic<std::int64_t>* drainedCounter = nullptr;
    // Set at the end of a successful preparation; process refuses to run while it is false.
    bool ready = false;
    float gain = 1.0f;
    double modelRate = 0.0;
    std::int32_t prewarm = 0;
    double hostRate = 48000.0;
    std::int32_t block = 512;
    bool resample = false;
    double rate = 48000.0;
    RateMatch match;
    std::int32_t modelBlock = 1024;
    // Samples of silence, at the host rate, that flush a stream after its last input.
    std::int32_t tail = 0;
    std::int32_t extraTail = 0;
    bool recurrent = false;
    // What is still owed of the tail for each stream: refilled by run, counted down by drain and
    // cleared by settle.
    std::array<std::int32_t, 2> tailLeft {};
    // Marks streams that have carried signal. For a recurrent model it stays set once true, so
    // later settles flush it again.
    std::array<bool, 2> active {};
    std::vector<float> scratch;
    std::array<Stream, 2> streams;

    [[nodiscard]] int modelCount() const noexcept { return (models[0] ? 1 : 0) + (models[1] ? 1 : 0); }

    void prepareFor (int newBlock, int numChannels, double newHostRate);
    void settle() noexcept;
    void runStream (int index, float* buffer, int numSamples, float streamGain) noexcept;
    void drain (int index, int maxSamples) noexcept;
    void run (float* const* channels, int numChannels, int numSamples, float streamGain) noexcept;

private:
    void prepareSteps (int newBlock, int numChannels, double newHostRate);
};

// Exceptions stop here, so callers learn of a failure from ready alone.
void NamStage::Runtime::prepareFor (int newBlock, int numChannels, double newHostRate)
{
    ready = false;
    try
    {
        prepareSteps (newBlock, numChannels, newHostRate);
    }
    catch (...)
    {
        if (ready)
            settle();
    }
}

void NamStage::Runtime::prepareSteps (int newBlock, int numChannels, double newHostRate)
{
    // Each channel needs a model with its own state, so the second is built on demand. A return
    // from this function before its end leaves ready false.
    if (numChannels >= 2 && ! models[1])
    {
        if (! keptBytes)
            return;
        auto built = detail::buildCaptureModels (keptBytes->data(), keptBytes->size(), 1);
        if (built.count != 1 || ! built.models[0] || ! isMono (*built.models[0]))
            return;
        models[1] = std::move (built.models[0]);
        keptBytes.reset();
    }

    hostRate = newHostRate;
    block = std::max (1, newBlock);
    match = rateMatch (hostRate, modelRate);
    rate = match.rate;
    resample = match.resample;

    double samplesPerCall = (double) block;
    if (resample)
    {
        if (! (hostRate > 0.0))
            return;
        // The most model samples one host block can need: 512 samples at 44100 Hz for a 48000 Hz
        // model give 557.3, rounded up to 558, and 574 with the margin added below.
        samplesPerCall = std::ceil (rate / hostRate * (double) block);
    }
    // Written as a negation so that NaN is refused along with values that are too large.
    if (! (samplesPerCall <= (double) largestBlock))
        return;
    samplesPerCall += 16.0;
    if (samplesPerCall < 1.0 || samplesPerCall > (double) largestBlock)
        return;
    modelBlock = (std::int32_t) samplesPerCall;

    for (auto& stream : streams)
    {
        stream.input.setUp (2 * block + 16, hostRate, rate);
        stream.output.setUp (2 * modelBlock + 16, rate, hostRate);
        stream.modelIn.assign ((size_t) modelBlock, 0.0f);
        stream.modelOut.assign ((size_t) modelBlock, 0.0f);
    }

    // The tail starts as a model-rate figure and is turned into host samples when resampling, with
    // 64 samples added on both sides of the conversion. A prewarm of 8191 at a 44100 Hz host gives
    // ceil(0.91875 * 8255) + 64 = 7649. A recurrent model gets at least half a second.
    double base = (double) prewarm;
    if (recurrent)
        base = std::max (base, 0.5 * rate);
    double t = (double) extraTail + base;
    if (resample)
        t = std::ceil (hostRate / rate * (t + 64.0)) + 64.0;
    tail = t < 1.0 ? 0 : (std::int32_t) std::min (t, 2147483646.0);
    // A stream that has carried signal owes the whole new tail, which the settle at the end then
    // pays.
    for (size_t i = 0; i < 2; ++i)
        tailLeft[i] = active[i] ? tail : 0;

    scratch.assign ((size_t) block, 0.0f);

    for (auto& model : models)
        if (model)
            model->Reset (rate, modelBlock);

    // A model with no prewarm samples, or with prewarm on reset switched off, runs one silent
    // block instead. Both models can borrow the first stream's buffers because they run one after
    // the other.
    for (auto& model : models)
        if (model && ! (model->GetPrewarmSamples() > 0 && model->GetPrewarmOnReset()))
        {
            std::fill (streams[0].modelIn.begin(), streams[0].modelIn.end(), 0.0f);
            const float* in = streams[0].modelIn.data();
            float* out = streams[0].modelOut.data();
            model->process (&in, &out, modelBlock);
        }

    // Must come before settle, which returns at once while ready is false.
    ready = true;
    settle();
}

// Works in place on at most block samples, the size its buffers were prepared for. The gain is
// applied after the model, so it does not change what the model is driven with.
void NamStage::Runtime::runStream (int index, float* buffer, int numSamples, float streamGain) noexcept
{
    Stream& stream = streams[(size_t) index];
    DSP& model = *models[(size_t) index];
    const float* in = stream.modelIn.data();
    float* out = stream.modelOut.data();

    if (! resample)
    {
        std::copy (buffer, buffer + numSamples, stream.modelIn.begin());
        model.process (&in, &out, numSamples);
        for (int i = 0; i < numSamples; ++i)
            buffer[i] = stream.modelOut[(size_t) i] * streamGain;
        return;
    }

    stream.input.push (buffer, numSamples);
    const int produced = stream.input.read (stream.modelIn.data(), modelBlock);
    // The input resampler may have nothing to give yet; the model is then skipped, and whatever
    // the output resampler cannot deliver becomes silence at the end of the buffer.
    if (produced > 0)
    {
        model.process (&in, &out, produced);
        stream.output.push (out, produced);
    }
    const int delivered = stream.output.read (buffer, numSamples);
    std::fill (buffer + delivered, buffer + numSamples, 0.0f);
    for (int i = 0; i < numSamples; ++i)
        buffer[i] *= streamGain;
}

// Flushes at once what drain would spread over many calls. A tail of 7649 with a block of 512
// takes 14 full runs and one of 481 samples.
void NamStage::Runtime::settle() noexcept
{
    if (! ready)
        return;
    for (size_t i = 0; i < 2; ++i)
    {
        if (! models[i])
            continue;
        // A recurrent stream that was ever used pays the full tail, even if part has been drained;
        // others pay what is left.
        std::int32_t owed = recurrent ? (active[i] ? tail : 0) : tailLeft[i];
        while (owed > 0)
        {
            const int n = std::min (owed, block);
            std::fill (scratch.begin(), scratch.begin() + n, 0.0f);
            runStream ((int) i, scratch.data(), n, 1.0f);
            owed -= n;
        }
        streams[i].input.clear();
        streams[i].output.clear();
        tailLeft[i] = 0;
        if (! recurrent)
            active[i] = false;
    }
}

// Feeds an idle stream a slice of silence and discards the output, so its old signal is gone when
// the channel returns. maxSamples must not exceed block, the size of scratch.
void NamStage::Runtime::drain (int index, int maxSamples) noexcept
{
    auto& left = tailLeft[(size_t) index];
    if (left <= 0 || ! models[(size_t) index])
        return;
    const int n = std::min (left, maxSamples);
    std::fill (scratch.begin(), scratch.begin() + n, 0.0f);
    runStream (index, scratch.data(), n, 1.0f);
    left -= n;
    if (drainedCounter != nullptr)
        drainedCounter->fetch_add (n);
    if (left == 0 && ! recurrent)
        active[(size_t) index] = false;
}

void NamStage::Runtime::run (float* const* channels, int numChannels, int numSamples, float streamGain) noexcept
{
    // The buffers hold one prepared block, so longer calls are cut up: 1200 samples with a block
    // of 512 run as 512, 512 and 176.
    for (int start = 0; start < numSamples; start += block)
    {
        const int m = std::min (block, numSamples - start);
        if (numChannels == 1)
        {
            runStream (0, channels[0] + start, m, streamGain);
            tailLeft[0] = tail;
            active[0] = true;
            // While one channel plays, the second stream goes on paying off its tail; with no
            // channels both do.
            drain (1, m);
        }
        else if (numChannels == 2)
        {
            runStream (0, channels[0] + start, m, streamGain);
            runStream (1, channels[1] + start, m, streamGain);
            tailLeft[0] = tailLeft[1] = tail;
            active[0] = active[1] = true;
        }
        else
        {
            drain (0, m);
            drain (1, m);
        }
    }
}

// Frees the Runtime too, so install must clear that pointer before it lets the wrapper go.
void NamStage::PreparedDeleter::operator() (Prepared* prepared) const noexcept
{
    if (prepared == nullptr)
        return;
    delete prepared->runtime;
    delete prepared;
}

struct NamStage::Impl
{
    struct Parked
    {
        Runtime* runtime = nullptr;
        std::uint64_t stamp = 0;
    };

    std::atomic<std::int32_t> publishedPrewarm { 0 };
    std::atomic<double> publishedModelRate { 0.0 };
    std::atomic<bool> applyLevel { true };
    std::atomic<std::int64_t> drained { 0 };
    double hostRate = 48000.0;
    int maxBlock = 512;
    int channels = 2;
    std::atomic<Runtime*> active { nullptr };
    // Advanced by process before it loads active, so a stamp tells whether a call may still be
    // using a parked Runtime.
    std::atomic<std::uint64_t> epoch { 0 };
    std::atomic<std::int32_t> latency { 0 };
    std::array<Parked, parkCapacity> parked {};
    int parkedCount = 0;
    // Kept apart from pending because a request with no pending Runtime is valid: it clears the
    // model.
    bool publicationRequested = false;
    std::unique_ptr<Runtime> pending;

    static_assert (std::atomic<Runtime*>::is_always_lock_free);
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
    static_assert (std::atomic<std::int64_t>::is_always_lock_free);

    ~Impl()
    {
        pending.reset();
        delete active.exchange (nullptr);
        for (int i = 0; i < parkedCount; ++i)
            delete parked[(size_t) i].runtime;
    }

    static std::int32_t latencyOf (const Runtime* runtime)
    {
        return runtime != nullptr && runtime->ready ? runtime->match.latency : 0;
    }

    // An entry stamped 7 stays while the epoch is 7 and is deleted once it reads 8, since the call
    // that could hold it has then ended. This relies on process calls not overlapping one another.
    // Survivors move to the front and the vacated slots are emptied.
    void sweep()
    {
        const std::uint64_t now = epoch.load();
        int kept = 0;
        for (int i = 0; i < parkedCount; ++i)
        {
            auto& entry = parked[(size_t) i];
            if (entry.stamp < now)
                delete entry.runtime;
            else
                parked[(size_t) kept++] = entry;
        }
        for (int i = kept; i < parkedCount; ++i)
            parked[(size_t) i] = {};
        parkedCount = kept;
    }

    bool publish()
    {
        sweep();
        if (! publicationRequested)
            return false;
        // The replaced Runtime needs a parking slot, so a full list postpones the swap. The
        // request stays set, and a later publish tries again.
        if (active.load() != nullptr && parkedCount == parkCapacity)
            return false;

        Runtime* next = pending.release();
        Runtime* previous = active.exchange (next);
        latency.store (latencyOf (next), std::memory_order_relaxed);
        // The epoch is read after the exchange: a process call that loaded the old pointer has
        // already advanced it, so its number is not above the stamp.
        if (previous != nullptr)
            parked[(size_t) parkedCount++] = { previous, epoch.load() };

        publicationRequested = false;
        publishedPrewarm.store (next != nullptr ? next->prewarm : 0, std::memory_order_relaxed);
        publishedModelRate.store (next != nullptr ? next->modelRate : 0.0, std::memory_order_relaxed);
        return true;
    }

    void attach (Runtime& runtime)
    {
        runtime.levelFlag = &applyLevel;
        runtime.drainedCounter = &drained;
    }
};

NamStage::NamStage() : impl (std::make_unique<Impl>()) {}

NamStage::~NamStage() = default;

bool NamStage::prepare (double sampleRate, int maxBlock)
{
    return prepare (sampleRate, maxBlock, 2);
}

// Prepares the pending Runtime as well as the active one, so that whichever plays next matches the
// new settings. Returns whether a swap took place.
bool NamStage::prepare (double sampleRate, int maxBlock, int numChannels)
{
    impl->hostRate = sampleRate;
    impl->maxBlock = std::max (1, maxBlock);
    impl->channels = numChannels == 1 ? 1 : 2;

    if (impl->pending)
        impl->pending->prepareFor (impl->maxBlock, impl->channels, impl->hostRate);
    Runtime* current = impl->active.load();
    if (current != nullptr)
        current->prepareFor (impl->maxBlock, impl->channels, impl->hostRate);
    // Stored here because publish updates the latency only when it swaps.
    impl->latency.store (Impl::latencyOf (current), std::memory_order_relaxed);
    return impl->publish();
}

void NamStage::reset() noexcept
{
    if (Runtime* current = impl->active.load())
        current->settle();
}

// Processes in place. Without a model it returns true and leaves the samples as they are; calls
// that return false do not change them either.
bool NamStage::process (float* const* channels, int numChannels, int numSamples, bool applyLevel) noexcept
{
    if (numSamples > 0 && numChannels > 0 && channels == nullptr)
        return false;
    impl->applyLevel.store (applyLevel, std::memory_order_relaxed);
    if (numChannels < 0 || numSamples < 0 || numChannels > impl->channels)
        return false;

    // The epoch must advance before active is loaded, or publish could free a Runtime this call is
    // about to use. Empty calls advance it too, which lets parked Runtimes be released.
    impl->epoch.fetch_add (1);
    Runtime* runtime = impl->active.load();
    if (runtime == nullptr)
        return true;
    if (! runtime->ready || (numChannels == 2 && ! runtime->models[1]))
        return false;
    if (numSamples == 0)
        return true;

    const bool levelOn = runtime->levelFlag == nullptr || runtime->levelFlag->load (std::memory_order_relaxed);
    runtime->run (channels, numChannels, numSamples, levelOn ? runtime->gain : 1.0f);
    return true;
}

// Does all the slow work without touching the stage's state, and returns an empty pointer with the
// reason in refusal when the capture cannot be used.
NamStage::PreparedPtr NamStage::prepareModel (std::shared_ptr<const std::vector<std::byte>> bytes, double hostRate,
                                              int maxBlock, float levelDb, int numChannels, Warm warm,
                                              std::string* refusal)
{
    // Copying the reason may itself throw; that is swallowed, and the caller still gets the empty
    // result.
    const auto refuse = [refusal] (const char* why) noexcept -> PreparedPtr
    {
        try
        {
            if (refusal != nullptr)
                *refusal = why;
        }
        catch (...)
        {
        }
        return {};
    };
    try
    {
        if (! bytes || bytes->empty())
            return refuse ("empty file");
        const int wanted = numChannels == 1 ? 1 : 2;
        auto built = detail::buildCaptureModels (bytes->data(), bytes->size(), wanted);

        auto& first = built.models[0];
        if (! first || (built.count == 2 && ! built.models[1]))
            return refuse ("the capture builds no model");
        if (! isMono (*first))
            return refuse ("the capture has more than one input or output channel");
        const double declared = first->GetExpectedSampleRate();
        // An undeclared rate, zero or below, passes and is later treated as 48000 Hz by rateMatch.
        if (declared > 0.0 && std::abs (declared - modelRateHz) > 0.5)
            return refuse ("the capture declares a sample rate other than 48000 Hz");

        auto runtime = std::make_unique<Runtime>();
        if (built.count == 1)
            runtime->keptBytes = std::move (bytes);
        runtime->models = std::move (built.models);
        runtime->modelRate = declared;
        runtime->extraTail = built.info.extraTail;
        runtime->recurrent = built.info.recurrent;
        runtime->prewarm = std::max (built.info.prewarmEstimate, (std::int32_t) runtime->models[0]->GetPrewarmSamples());

        float levelCorrectionDb = levelDb;
        if (runtime->models[0]->HasLoudness())
        {
            // No real capture is anywhere near this far from full scale: a declared loudness beyond
            // it is a damaged or crafted file, and its correction would turn the output into
            // infinities (or silence), so it is left out.
            constexpr double plausibleLoudnessDb = 120.0;
            const double loudness = runtime->models[0]->GetLoudness();
            if (std::isfinite (loudness) && std::abs (loudness) <= plausibleLoudnessDb)
                levelCorrectionDb += (float) (-18.0 - loudness);
        }
        // With levelDb 0 and a loudness of -24 the correction is +6 dB, a gain of about 2.
        runtime->gain = std::pow (10.0f, levelCorrectionDb * 0.05f);

        // A light warm-up switches prewarm on reset off for this one preparation and back on
        // afterwards, so later resets run it again. Recurrent models are always warmed in full.
        const bool light = warm == Warm::light && ! runtime->recurrent;
        if (light)
            for (auto& model : runtime->models)
                if (model)
                    model->SetPrewarmOnReset (false);
        runtime->prepareFor (std::max (1, maxBlock), built.count, hostRate);
        if (light)
            for (auto& model : runtime->models)
                if (model)
                    model->SetPrewarmOnReset (true);

        if (! runtime->ready)
            return refuse ("the capture's model could not be prepared");
        PreparedPtr prepared (new Prepared);
        // Released after the wrapper has been allocated, so a failed allocation still frees the
        // Runtime.
        prepared->runtime = runtime.release();
        return prepared;
    }
    catch (const std::exception& e)
    {
        return refuse (e.what());
    }
    catch (...)
    {
        return refuse ("the capture could not be read");
    }
}

// True means the Runtime was accepted, not that it is already playing: with a full parking list it
// waits as pending. A Runtime still pending from an earlier install is destroyed.
bool NamStage::install (PreparedPtr prepared)
{
    if (! prepared || prepared->runtime == nullptr)
        return false;
    std::unique_ptr<Runtime> runtime (prepared->runtime);
    prepared->runtime = nullptr;
    prepared.reset();

    impl->attach (*runtime);
    // Preparation is repeated only if the stage's settings differ from those used in prepareModel,
    // or if it now needs a second model.
    if (runtime->hostRate != impl->hostRate || runtime->block != impl->maxBlock || runtime->modelCount() < impl->channels)
        runtime->prepareFor (impl->maxBlock, impl->channels, impl->hostRate);
    if (! runtime->ready)
        return false;

    impl->pending = std::move (runtime);
    impl->publicationRequested = true;
    impl->publish();
    return true;
}

// Null data with size 0 becomes an empty vector, which prepareModel refuses, so the result is
// false.
bool NamStage::loadModelFromMemory (const void* data, std::size_t size, float levelDb)
{
    if (data == nullptr && size > 0)
        return false;
    const auto* begin = static_cast<const std::byte*> (data);
    auto bytes = std::make_shared<const std::vector<std::byte>> (begin, begin + size);
    return install (prepareModel (std::move (bytes), impl->hostRate, impl->maxBlock, levelDb, impl->channels, Warm::full));
}

// Requests a swap to no model. False means the parking list is full and the old model keeps
// playing until a later publish.
bool NamStage::clearModel()
{
    impl->pending.reset();
    impl->publicationRequested = true;
    return impl->publish();
}

// Deletes parked Runtimes that are no longer in use and retries a postponed swap. The parked list
// is not atomic, so this must not overlap install, clearModel or prepare.
bool NamStage::collectGarbage()
{
    return impl->publish();
}

double NamStage::modelSampleRate() const noexcept { return impl->publishedModelRate.load (std::memory_order_relaxed); }

// Rates within 0.5 Hz count as equal. The latency is 32 model samples expressed at the host rate
// plus 32 host samples: at 44100 Hz and 48000 Hz, 29.4 + 32 = 61.4, rounded to 61.
NamStage::RateMatch NamStage::rateMatch (double hostRate, double modelRate) noexcept
{
    RateMatch match;
    match.rate = modelRate > 0.0 ? modelRate : modelRateHz;
    match.resample = std::abs (hostRate - match.rate) > 0.5;
    match.latency = match.resample ? (std::int32_t) roundHalfAway (hostRate * 32.0 / match.rate + 32.0) : 0;
    return match;
}

// Divides by 47999.5, the lowest declared rate prepareModel accepts, which gives the largest
// latency for a host rate.
std::int64_t NamStage::maxLatencySamples (double hostRate) noexcept
{
    return roundHalfAway (hostRate * 32.0 / 47999.5 + 32.0);
}

std::int32_t NamStage::latencySamples() const noexcept { return impl->latency.load (std::memory_order_relaxed); }

std::int32_t NamStage::prewarmSamples() const noexcept { return impl->publishedPrewarm.load (std::memory_order_relaxed); }

std::int64_t NamStage::drainedSamples() const noexcept { return impl->drained.load(); }

int NamStage::parkedCount() const noexcept { return impl->parkedCount; }
} // namespace quillmark::nam
