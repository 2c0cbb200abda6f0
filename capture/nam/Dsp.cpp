/*
 * Runs the life cycle shared by the capture models: buffers are sized, silence is optionally fed
 * through the network, and audio is then processed in blocks no longer than the prepared length.
 * The non-virtual process and SetMaxBufferSize do the checks and hand over to the derived class's
 * processBlock and resizeState. The prepared length links them: while it is zero, process writes
 * silence and never reaches the network.
 */
#include "capture/nam/Dsp.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

namespace quillmark::nam
{
namespace
{
thread_local bool threadPrewarmDefault = true;
constexpr int prewarmBlockWhenNeverReset = 4096;

/** Flushes denormals to zero (and treats denormal inputs as zero) for the time of one call, so that
    decaying signals inside a model never fall onto the slow path. */
class ScopedFlushDenormals
{
public:
#if defined(__SSE__)
    ScopedFlushDenormals() noexcept : saved (_mm_getcsr())
    {
        // The control register is written only if a bit is missing. In a nested process call, as
        // from a container to its submodel, the inner guard finds both bits set and changes
        // nothing, here or in its destructor.
        if ((saved & flushBits) != flushBits)
            _mm_setcsr (saved | flushBits);
    }
    ~ScopedFlushDenormals()
    {
        if ((saved & flushBits) != flushBits)
            _mm_setcsr (saved);
    }

private:
    static constexpr unsigned int flushBits = 0x8040u; // flush-to-zero and denormals-are-zero
    unsigned int saved;
#endif
};
} // namespace

bool defaultPrewarmOnReset() noexcept { return threadPrewarmDefault; }
void setDefaultPrewarmOnReset (bool shouldPrewarm) noexcept { threadPrewarmDefault = shouldPrewarm; }

// The piece arrays are sized before the body's check runs; std::max keeps a negative count from
// becoming a huge size_t, so the caller gets the invalid_argument below.
DSP::DSP (int numInputChannels, int numOutputChannels, double expectedSampleRate)
    : numInputs (numInputChannels),
      numOutputs (numOutputChannels),
      expectedRate (expectedSampleRate),
      inputPieces ((size_t) std::max (numInputChannels, 1)),
      outputPieces ((size_t) std::max (numOutputChannels, 1)),
      prewarmOnReset (defaultPrewarmOnReset())
{
    if (numInputChannels < 1 || numOutputChannels < 1)
        throw std::invalid_argument ("Channel counts must be positive");
}

DSP::~DSP() = default;

void DSP::process (const float* const* input, float* const* output, int numFrames) noexcept
{
    if (numFrames <= 0 || input == nullptr || output == nullptr)
        return;
    const ScopedFlushDenormals flush;
    if (maxBlock <= 0)
    {
        for (int ch = 0; ch < numOutputs; ++ch)
            std::memset (output[ch], 0, sizeof (float) * (size_t) numFrames);
        return;
    }
    if (numFrames <= maxBlock)
    {
        processBlock (input, output, numFrames);
        return;
    }
    // With a prepared length of 512, 1000 frames run as 512 and then 488. The shifted channel
    // pointers go into member arrays sized at construction, so nothing is allocated on the audio
    // thread.
    for (int start = 0; start < numFrames; start += maxBlock)
    {
        for (int ch = 0; ch < numInputs; ++ch)
            inputPieces[(size_t) ch] = input[ch] + start;
        for (int ch = 0; ch < numOutputs; ++ch)
            outputPieces[(size_t) ch] = output[ch] + start;
        processBlock (inputPieces.data(), outputPieces.data(), std::min (maxBlock, numFrames - start));
    }
}

void DSP::SetMaxBufferSize (int maxBufferSize)
{
    // The check comes before any change, so a refused size leaves the old buffers and limit in
    // force.
    if (maxBufferSize < 0 || maxBufferSize > maxSupportedBlock)
        throw std::invalid_argument ("Block size " + std::to_string (maxBufferSize) + " is outside 0 ... "
                                     + std::to_string (maxSupportedBlock));
    maxBlock = maxBufferSize;
    resizeState (maxBufferSize);
}

void DSP::Reset (double sampleRate, int maxBufferSize)
{
    resetRate = sampleRate;
    // Sizing must come before prewarming, which runs the network through process and needs the
    // buffers in place.
    SetMaxBufferSize (maxBufferSize);
    if (prewarmOnReset)
        prewarm();
}

void DSP::prewarm()
{
    // This size stays in force afterwards, so a model that was prewarmed but never reset does
    // process audio. It is set even when the model asks for no prewarm samples.
    if (maxBlock == 0)
        SetMaxBufferSize (prewarmBlockWhenNeverReset);
    const int total = GetPrewarmSamples();
    if (total <= 0)
        return;
    const int block = std::max (maxBlock, 1);
    std::vector<float> zeros ((size_t) block * (size_t) numInputs, 0.0f);
    std::vector<float> discard ((size_t) block * (size_t) numOutputs, 0.0f);
    std::vector<const float*> in ((size_t) numInputs);
    std::vector<float*> out ((size_t) numOutputs);
    for (int ch = 0; ch < numInputs; ++ch)
        in[(size_t) ch] = zeros.data() + (size_t) ch * (size_t) block;
    for (int ch = 0; ch < numOutputs; ++ch)
        out[(size_t) ch] = discard.data() + (size_t) ch * (size_t) block;
    // Whole blocks are run, so 6000 samples at a block of 4096 take two passes, 8192 samples in
    // all. The output is thrown away; what counts is the state left in the model.
    for (int done = 0; done < total; done += block)
        process (in.data(), out.data(), block);
}

double DSP::GetLoudness() const
{
    if (! loudness)
        throw std::runtime_error ("Asked for loudness of a model that doesn't know how loud it is!");
    return *loudness;
}

double DSP::GetInputLevel() const
{
    if (! inputLevel)
        throw std::runtime_error ("Asked for the input level of a model that doesn't declare one");
    return *inputLevel;
}

double DSP::GetOutputLevel() const
{
    if (! outputLevel)
        throw std::runtime_error ("Asked for the output level of a model that doesn't declare one");
    return *outputLevel;
}

void DSP::applyMetadata (const ModelMetadata& metadata)
{
    // The getters throw when a level is unset, so an absent level must stay unset here and not
    // become 0.
    if (metadata.loudness)
        SetLoudness (*metadata.loudness);
    if (metadata.inputLevel)
        SetInputLevel (*metadata.inputLevel);
    if (metadata.outputLevel)
        SetOutputLevel (*metadata.outputLevel);
}
} // namespace quillmark::nam
