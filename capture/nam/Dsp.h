#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillmark::nam
{
/** What a capture file says about itself besides its network: format version, the rate it was
    trained at (-1 when unknown) and the three optional levels. */
struct ModelMetadata
{
    std::string version;
    double expectedSampleRate = -1.0;
    std::optional<double> loudness;
    std::optional<double> inputLevel;
    std::optional<double> outputLevel;
};

/** One loaded capture model. Reset (any thread but the audio one) sizes every buffer for the
    largest block and, with the prewarm-on-reset flag, feeds the model silence until it has settled;
    process (audio thread) then runs blocks of any length, allocating nothing. A model that was
    never reset outputs silence; a block longer than the prepared one is run in pieces. */
class DSP
{
public:
    DSP (int numInputChannels, int numOutputChannels, double expectedSampleRate);
    virtual ~DSP();

    DSP (const DSP&) = delete;
    DSP& operator= (const DSP&) = delete;

    /** input[channel][frame] and output[channel][frame]; audio thread. */
    void process (const float* const* input, float* const* output, int numFrames) noexcept;

    /** Records the rate (not used by the maths), sizes buffers for maxBufferSize frames, clears the
        state where the architecture does, then prewarms when the flag is set. Allocates. */
    virtual void Reset (double sampleRate, int maxBufferSize);

    /** Feeds ceil(P / B) * B samples of silence in blocks of B, the largest block (4096 when the
        model was never reset), P = GetPrewarmSamples(). */
    virtual void prewarm();

    [[nodiscard]] virtual int GetPrewarmSamples() const { return 0; }

    virtual void SetPrewarmOnReset (bool shouldPrewarm) { prewarmOnReset = shouldPrewarm; }
    [[nodiscard]] bool GetPrewarmOnReset() const noexcept { return prewarmOnReset; }

    [[nodiscard]] double GetExpectedSampleRate() const noexcept { return expectedRate; }
    [[nodiscard]] int NumInputChannels() const noexcept { return numInputs; }
    [[nodiscard]] int NumOutputChannels() const noexcept { return numOutputs; }
    [[nodiscard]] int GetMaxBufferSize() const noexcept { return maxBlock; }

    [[nodiscard]] bool HasLoudness() const noexcept { return loudness.has_value(); }
    /** Throws std::runtime_error when the capture declares no loudness. */
    [[nodiscard]] double GetLoudness() const;
    void SetLoudness (double loudnessDb) { loudness = loudnessDb; }

    [[nodiscard]] bool HasInputLevel() const noexcept { return inputLevel.has_value(); }
    [[nodiscard]] double GetInputLevel() const;
    void SetInputLevel (double levelDbu) { inputLevel = levelDbu; }

    [[nodiscard]] bool HasOutputLevel() const noexcept { return outputLevel.has_value(); }
    [[nodiscard]] double GetOutputLevel() const;
    void SetOutputLevel (double levelDbu) { outputLevel = levelDbu; }

    /** Sizes buffers and clears state as Reset does, without prewarming. Allocates; throws when
        maxBufferSize is negative or above maxSupportedBlock. */
    void SetMaxBufferSize (int maxBufferSize);

    /** Applies the levels of a capture's metadata (absent ones are left as they are). */
    void applyMetadata (const ModelMetadata& metadata);

    /** Largest block a model accepts in Reset; larger requests are refused. */
    static constexpr int maxSupportedBlock = 65536;

protected:
    /** Sizes the work buffers for maxBufferSize and clears what the architecture clears on reset. */
    virtual void resizeState (int maxBufferSize) = 0;

    /** Runs numFrames <= GetMaxBufferSize() frames; audio thread. */
    virtual void processBlock (const float* const* input, float* const* output, int numFrames) noexcept = 0;

    double resetRate = -1.0;

private:
    int numInputs;
    int numOutputs;
    double expectedRate;
    int maxBlock = 0;
    std::vector<const float*> inputPieces;
    std::vector<float*> outputPieces;
    bool prewarmOnReset;
    std::optional<double> loudness;
    std::optional<double> inputLevel;
    std::optional<double> outputLevel;
};

/** The prewarm-on-reset flag that new models of the calling thread start with (true unless a
    loader option overrides it for the time of one load). */
[[nodiscard]] bool defaultPrewarmOnReset() noexcept;
void setDefaultPrewarmOnReset (bool shouldPrewarm) noexcept;

/** A model whose size can be chosen (slimmable WaveNet, container of submodels). Selecting a size
    builds or resets models: not for the audio thread, and not while process runs. */
class SlimmableModel
{
public:
    virtual ~SlimmableModel() = default;
    /** size in 0 ... 1; 1 is the full model. */
    virtual void SetSlimmableSize (double size) = 0;
};
} // namespace quillmark::nam
