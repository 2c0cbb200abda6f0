#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillmark::nam
{
/** Runs one neural capture on the audio thread at the model's rate of 48 kHz whatever the host rate
    (resampling both ways when they differ), with the capture's level correction, and brings a model
    to rest on silence when its audio stops. Models are built off the audio thread (prepareModel),
    handed over by one atomic exchange (install) and the replaced one is parked until collectGarbage
    frees it on the message thread. A capture that fails to build gives no model and plays nothing. */
class NamStage
{
public:
    struct Runtime;

    /** A ready model record; a holder may free it on any thread but the audio thread. */
    struct Prepared
    {
        Runtime* runtime = nullptr;
    };

    struct PreparedDeleter
    {
        void operator() (Prepared* prepared) const noexcept;
    };

    using PreparedPtr = std::unique_ptr<Prepared, PreparedDeleter>;

    struct RateMatch
    {
        double rate = 48000.0;
        bool resample = false;
        std::int32_t latency = 0;
    };

    /** full: the kit prewarms while the runtime is prepared; light: one model block of silence instead
        (recurrent captures are always prepared as full). */
    enum class Warm : std::int32_t
    {
        full = 0,
        light = 1
    };

    static constexpr int parkCapacity = 64;

    NamStage();
    ~NamStage();

    NamStage (const NamStage&) = delete;
    NamStage& operator= (const NamStage&) = delete;

    /** Message thread, audio stopped. Re-prepares the pending and active models for the host settings;
        true when a publication took place. */
    bool prepare (double sampleRate, int maxBlock);
    bool prepare (double sampleRate, int maxBlock, int numChannels);

    /** Settles the active model (feeds its owed tail of silence, clears resampler histories). On the
        thread that runs process, or while nothing runs it. */
    void reset() noexcept;

    /** Audio thread: runs the active model in place on 0, 1 or 2 channels; no model leaves the audio
        untouched. False (audio untouched) on bad arguments or a model that is not ready. */
    bool process (float* const* channels, int numChannels, int numSamples, bool applyLevel) noexcept;

    /** Any thread (pool jobs); touches no stage. Null on any failure of the capture bytes (JSON or
        "NAMZ"), with the reason in `refusal` when given. levelDb is added to the capture's own
        loudness correction. */
    [[nodiscard]] static PreparedPtr prepareModel (std::shared_ptr<const std::vector<std::byte>> bytes, double hostRate,
                                                   int maxBlock, float levelDb, int numChannels, Warm warm,
                                                   std::string* refusal = nullptr);

    /** Message thread: queues the model and publishes; false when it is null or not ready. */
    bool install (PreparedPtr prepared);

    /** Message thread: prepareModel for this stage's settings from a copy of the bytes, then install. */
    bool loadModelFromMemory (const void* data, std::size_t size, float levelDb);

    /** Message thread: publishes no model. */
    bool clearModel();

    /** Message thread (timer): frees parked models the audio thread can no longer hold and retries a
        deferred publication. */
    bool collectGarbage();

    [[nodiscard]] double modelSampleRate() const noexcept;
    [[nodiscard]] static RateMatch rateMatch (double hostRate, double modelRate) noexcept;
    [[nodiscard]] static std::int64_t maxLatencySamples (double hostRate) noexcept;
    [[nodiscard]] std::int32_t latencySamples() const noexcept;
    [[nodiscard]] std::int32_t prewarmSamples() const noexcept;
    [[nodiscard]] std::int64_t drainedSamples() const noexcept;

    /** Models waiting in the park ring (message thread). */
    [[nodiscard]] int parkedCount() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace quillmark::nam
