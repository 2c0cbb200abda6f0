#pragma once

#include "capture/nam/Dsp.h"
#include "capture/nam/detail/DenseConv.h"
#include "capture/nam/detail/History.h"
#include "capture/nam/detail/Signal.h"
#include "capture/nam/kernels/Kernels.h"
#include "capture/nam/models/WaveNetConfig.h"

#include <array>
#include <memory>
#include <vector>

namespace quillmark::nam
{
/** Layer arrays of gated or plain dilated convolutions with residual and summed skip paths, an
    optional condition model and post-stack head. Signals run planar, a whole block per step; Reset
    clears every history and the condition model's (an LSTM condition model keeps its state). */
class WaveNet final : public DSP
{
public:
    /** conditionModel must match the config's condition_dsp (null when it has none). */
    WaveNet (const WaveNetConfig& config, const std::vector<float>& weights, double expectedSampleRate,
             std::unique_ptr<DSP> conditionModel);
    ~WaveNet() override;

    [[nodiscard]] int GetPrewarmSamples() const override { return prewarmSamples; }
    void SetPrewarmOnReset (bool shouldPrewarm) override;

protected:
    void resizeState (int maxBufferSize) override;
    void processBlock (const float* const* input, float* const* output, int numFrames) noexcept override;

private:
    static constexpr int maxPieceFrames = 128;

    struct Film
    {
        DenseConv mixer;
        int dim = 0;
        bool shift = false;
        bool active = false;
    };

    struct Layer
    {
        DenseConv conv;
        DenseConv mixin;
        DenseConv layer1x1;
        DenseConv head1x1;
        std::array<Film, numFilmSlots> films {};
        Activation primary;
        Activation secondary;
        GatingMode mode = GatingMode::none;
        History history;
        bool plain = false; // runs as one fused kernel pass
        bool activatesInConv = false; // the convolution's pass can apply the activation and add the skip sum
        kernels::PlainActivation plainActivation = kernels::PlainActivation::identity;
        kernels::PlainLayerFunction plainKernel = nullptr;
        kernels::PlainLayerArgs plainArgs {}; // the weights and shape, set when the buffers are sized
    };

    struct Array
    {
        LayerArrayConfig config;
        DenseConv rechannel;
        std::vector<Layer> layers;
        DenseConv head;
        History headHistory;
        Signal x;       // output of the last layer (and every layer's input when histories cannot hold it), C rows
        bool historyHoldsInput = true;
        Signal headOut; // S rows
    };

    struct PostConv
    {
        DenseConv conv;
        History history;
        Signal out;
    };

    std::vector<Array> arrays;
    std::vector<PostConv> postHead;
    Activation postActivation;
    float headScale = 1.0f;
    std::unique_ptr<DSP> condition;
    int conditionSize = 1;
    int prewarmSamples = 1;

    Signal inputSignal;
    Signal conditionSignal;
    Signal conditionFilmed;
    Signal z;
    Signal scratch;
    Signal filmScratch;
    Signal skip;
    Signal preActivation;
    std::vector<float*> conditionRows;
    int pieceFrames = 1; // the longest run through the layers at once
    std::vector<const float*> pieceInputs;
    std::vector<float*> pieceOutputs;

    /** Marks the layers that the fused plain-layer kernel can run. */
    static void markPlainLayers (Array& array);
    void loadFilm (Film& film, const FilmParams& params, int conditionWidth, int dim, WeightReader& reader);
    void applyFilm (const Film& film, float* u, std::ptrdiff_t uStride, const float* c, int n) noexcept;
    void runLayer (Array& array, Layer& layer, const float* x, std::ptrdiff_t xStride, float* next, std::ptrdiff_t nextStride,
                   const float* c, int n) noexcept;
    void runPlainLayer (Layer& layer, const float* x, std::ptrdiff_t xStride, float* next, std::ptrdiff_t nextStride,
                        const float* c, int n) noexcept;
    void runArray (Array& array, const float* in, std::ptrdiff_t inStride, const float* headIn, const float* c, int n) noexcept;
    void processPiece (const float* const* input, float* const* output, int numFrames) noexcept;
};
} // namespace quillmark::nam
