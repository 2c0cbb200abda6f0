#pragma once

#include <cstddef>

namespace quillmark::nam::kernels
{
/** Activations a kernel applies in registers. */
enum class PlainActivation
{
    identity,
    tanh,
    relu,
    leakyRelu
};

/** One convolution call: y = addend + bias + sum over taps k and inputs c of
    w[(k * rows + r) * cols + c] * x[c][t - (taps - 1 - k) * dilation], then plus the 1x1 mixer
    sum over c of mix[r * mixCols + c] * mixIn[c][t] when mix is set; bias, addend and mix may be
    null (no term). The addend may be y itself (accumulate) or another signal of the same shape.
    With a mixer and skip set, the result is activated before it is stored (y = act (y)) and added
    to skip (skip[r][t] += y[r][t]). */
struct ConvArgs
{
    const float* w;
    const float* bias;
    int rows, cols, taps, dilation;
    const float* x;
    std::ptrdiff_t xStride;
    float* y;
    std::ptrdiff_t yStride;
    const float* addend;
    std::ptrdiff_t addendStride;
    const float* mix;
    int mixCols;
    const float* mixIn;
    std::ptrdiff_t mixInStride;
    float* skip;
    std::ptrdiff_t skipStride;
    PlainActivation activation;
    float slope; // leaky ReLU
};

using ConvFunction = void (*) (const ConvArgs& args, int n) noexcept;

/** One plain WaveNet layer of C = B <= maxPlainChannels channels and 1 ... maxPlainChannels condition
    channels: z = bias + mix * c + conv (x); a = act (z); skip += a; next = x + residualBias + residual * a.
    x points at the block inside the layer's input history; next must not overlap it. */
struct PlainLayerArgs
{
    const float* convWeights; // [tap][row][column]
    const float* convBias;
    const float* mixWeights; // [row][condition channel]
    const float* residualWeights; // [row][column]
    const float* residualBias;
    int channels, taps, dilation;
    PlainActivation activation;
    float slope; // leaky ReLU
    const float* x;
    std::ptrdiff_t xStride;
    const float* condition;
    float* next;
    std::ptrdiff_t nextStride;
    float* skip;
    std::ptrdiff_t skipStride;
    int conditionChannels;
    std::ptrdiff_t conditionStride;
};

using PlainLayerFunction = void (*) (const PlainLayerArgs& args, int n) noexcept;

/** One LSTM layer over a block, frame by frame: gates = bias + W * [x_t; h] (added column by column,
    inputs first), the gates i, f, g, o each paddedHidden rows (hidden rounded up to a multiple of 8,
    the padding rows zero); then c = sigmoid (f) c + sigmoid (i) tanh (g), tanh (g) taken as
    2 sigmoid (2 g) - 1, and h = sigmoid (o) tanh (c), written to out[r][t]. out may be x: the inputs
    of a frame are read before its outputs are written. */
struct LstmLayerArgs
{
    const float* weightsByColumn; // (inputs + hidden) columns of 4 * paddedHidden
    const float* bias;            // 4 * paddedHidden
    int inputs, hidden, paddedHidden;
    float* hiddenState; // paddedHidden, carried from block to block (padding zero)
    float* cellState;   // paddedHidden (padding zero)
    float* gates;       // 4 * paddedHidden of scratch
    const float* x;
    std::ptrdiff_t xStride;
    float* out;
    std::ptrdiff_t outStride;
};

// Measured: up to 4 channels the fused pass wins (fewer calls, everything in registers); at 8 channels
// the row-tiled convolution kernel is faster (fewer broadcasts per multiply-add).
inline constexpr int maxPlainChannels = 4;

/** The inner loops of the models, chosen once per process: an AVX2/FMA build when the CPU has it,
    else the x86-64-v2 build. Signals are planar: channel c of a signal starts at base + c * stride
    and its samples are consecutive. */
struct Table
{
    /** y[r][t] += sum over taps k and inputs c of w[(k * rows + r) * cols + c] * x[c][t - (taps - 1 - k) * dilation],
        for t in 0 ... n-1; x points at the first sample of the block, its history lies before it. */
    void (*convAccumulate) (const float* w, int rows, int cols, int taps, int dilation,
                            const float* x, std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int n) noexcept;
    /** y = (add ? y : 0) + bias + the same sum as convAccumulate; bias may be null. */
    void (*convApply) (const float* w, const float* bias, int rows, int cols, int taps, int dilation, const float* x,
                       std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int n, bool add) noexcept;
    /** A whole plain layer in one pass (channels 1 ... maxPlainChannels). */
    void (*plainLayer) (const PlainLayerArgs& args, int n) noexcept;
    /** The plain layer kernel for a shape and activation (compile-time sized), chosen once per
        layer; null above maxPlainChannels. */
    PlainLayerFunction (*plainLayerFor) (int channels, int taps, PlainActivation activation) noexcept;
    /** The kernel for a shape (compile-time sized for the common ones), chosen once per tensor. */
    ConvFunction (*convFor) (int cols, int taps) noexcept;
    /** One-channel FIR: y[t] = bias + sum over k of w[k] * x[t - (taps - 1 - k)], t in 0 ... n-1; x points
        at the block's first sample, its taps - 1 past samples before it. */
    void (*fir) (const float* w, int taps, const float* x, float* y, float bias, int n) noexcept;
    /** tanh of count consecutive floats, within 4e-7 of the C library's tanhf. */
    void (*tanhInPlace) (float* data, int count) noexcept;
    /** data = tanh (data), then sum += data, over count consecutive floats. */
    void (*tanhAccumulate) (float* data, float* sum, int count) noexcept;
    /** 1 / (1 + e^-x) of count consecutive floats, within a few ulp. */
    void (*sigmoidInPlace) (float* data, int count) noexcept;
    /** One LSTM layer over n frames. */
    void (*lstmLayer) (const LstmLayerArgs& args, int n) noexcept;
    const char* name;
};

/** The table for this CPU (AVX2/FMA when available). */
[[nodiscard]] const Table& active() noexcept;
/** The x86-64-v2 build, always available. */
[[nodiscard]] const Table& baseline() noexcept;
/** The AVX2/FMA build, or null when this CPU lacks AVX2 or FMA. */
[[nodiscard]] const Table* avx2() noexcept;
/** Plain scalar loops and the C library's tanhf and expf: the exact path the vector ones are tested against. */
[[nodiscard]] const Table& reference() noexcept;
/** Chooses the table that active() returns (for benches and tests); false when unavailable. */
bool useAvx2 (bool shouldUseAvx2) noexcept;
/** Makes active() return this table (benches and tests; not while a model runs on another thread). */
void use (const Table& table) noexcept;
} // namespace quillmark::nam::kernels
