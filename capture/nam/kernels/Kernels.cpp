#include "capture/nam/kernels/Kernels.h"

#include "capture/nam/kernels/detail/KernelParts.h"
#include "dsp/math/CpuFeatures.h"

#include <atomic>
#include <cmath>
#include <cstddef>

namespace
{
void referenceConvApply (const float* w, const float* bias, int rows, int cols, int taps, int dilation, const float* x,
                         std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int n, bool add) noexcept
{
    for (int r = 0; r < rows; ++r)
        for (int t = 0; t < n; ++t)
        {
            float sum = 0.0f;
            for (int k = 0; k < taps; ++k)
                for (int c = 0; c < cols; ++c)
                    sum += w[((std::ptrdiff_t) k * rows + r) * cols + c] * x[c * xStride + t - (std::ptrdiff_t) (taps - 1 - k) * dilation];
            float& out = y[r * yStride + t];
            out = (add ? out : 0.0f) + (bias != nullptr ? bias[r] : 0.0f) + sum;
        }
}

void referenceConvAccumulate (const float* w, int rows, int cols, int taps, int dilation, const float* x,
                              std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int n) noexcept
{
    referenceConvApply (w, nullptr, rows, cols, taps, dilation, x, xStride, y, yStride, n, true);
}

void referenceTanh (float* data, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        data[i] = std::tanh (data[i]);
}

void referenceTanhAccumulate (float* data, float* sum, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        data[i] = std::tanh (data[i]);
        sum[i] += data[i];
    }
}

void referenceSigmoid (float* data, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        data[i] = 1.0f / (1.0f + std::exp (-data[i]));
}

void referenceConvShape (const quillmark::nam::kernels::ConvArgs& a, int n) noexcept
{
    if (a.addend != nullptr && a.addend != a.y)
        for (int r = 0; r < a.rows; ++r)
            for (int t = 0; t < n; ++t)
                a.y[r * a.yStride + t] = a.addend[r * a.addendStride + t];
    referenceConvApply (a.w, a.bias, a.rows, a.cols, a.taps, a.dilation, a.x, a.xStride, a.y, a.yStride, n, a.addend != nullptr);
    if (a.mix == nullptr)
        return;
    referenceConvApply (a.mix, nullptr, a.rows, a.mixCols, 1, 1, a.mixIn, a.mixInStride, a.y, a.yStride, n, true);
    if (a.skip == nullptr)
        return;
    using quillmark::nam::kernels::PlainActivation;
    for (int r = 0; r < a.rows; ++r)
        for (int t = 0; t < n; ++t)
        {
            float& v = a.y[r * a.yStride + t];
            switch (a.activation)
            {
                case PlainActivation::identity: break;
                case PlainActivation::tanh: v = std::tanh (v); break;
                case PlainActivation::relu: v = v > 0.0f ? v : 0.0f; break;
                case PlainActivation::leakyRelu: v = v > 0.0f ? v : a.slope * v; break;
            }
            a.skip[r * a.skipStride + t] += v;
        }
}

quillmark::nam::kernels::ConvFunction referenceConvFor (int, int) noexcept { return referenceConvShape; }

void referencePlainLayer (const quillmark::nam::kernels::PlainLayerArgs& a, int n) noexcept
{
    using quillmark::nam::kernels::PlainActivation;
    const int c = a.channels;
    float z[quillmark::nam::kernels::maxPlainChannels];
    for (int t = 0; t < n; ++t)
    {
        for (int r = 0; r < c; ++r)
        {
            float sum = a.convBias[r] + a.mixWeights[r * a.conditionChannels] * a.condition[t];
            for (int j = 1; j < a.conditionChannels; ++j)
                sum += a.mixWeights[r * a.conditionChannels + j] * a.condition[j * a.conditionStride + t];
            for (int k = 0; k < a.taps; ++k)
                for (int col = 0; col < c; ++col)
                    sum += a.convWeights[(k * c + r) * c + col] * a.x[col * a.xStride + t - (std::ptrdiff_t) (a.taps - 1 - k) * a.dilation];
            switch (a.activation)
            {
                case PlainActivation::identity: break;
                case PlainActivation::tanh: sum = std::tanh (sum); break;
                case PlainActivation::relu: sum = sum > 0.0f ? sum : 0.0f; break;
                case PlainActivation::leakyRelu: sum = sum > 0.0f ? sum : a.slope * sum; break;
            }
            z[r] = sum;
            a.skip[r * a.skipStride + t] += sum;
        }
        for (int r = 0; r < c; ++r)
        {
            float sum = a.residualBias[r];
            for (int col = 0; col < c; ++col)
                sum += a.residualWeights[r * c + col] * z[col];
            a.next[r * a.nextStride + t] = a.x[r * a.xStride + t] + sum;
        }
    }
}

void referenceFir (const float* w, int taps, const float* x, float* y, float bias, int n) noexcept
{
    for (int t = 0; t < n; ++t)
    {
        float sum = bias;
        for (int k = 0; k < taps; ++k)
            sum += w[k] * x[t - (taps - 1 - k)];
        y[t] = sum;
    }
}

void referenceLstmLayer (const quillmark::nam::kernels::LstmLayerArgs& a, int n) noexcept
{
    const int h = a.hidden;
    const int p = a.paddedHidden;
    const auto sigmoid = [] (float v) { return 1.0f / (1.0f + std::exp (-v)); };
    for (int t = 0; t < n; ++t)
    {
        for (int r = 0; r < 4 * p; ++r)
        {
            float sum = a.bias[r];
            for (int c = 0; c < a.inputs + h; ++c)
                sum += a.weightsByColumn[c * 4 * p + r] * (c < a.inputs ? a.x[c * a.xStride + t] : a.hiddenState[c - a.inputs]);
            a.gates[r] = sum;
        }
        for (int r = 0; r < h; ++r)
        {
            const float g = 2.0f * sigmoid (2.0f * a.gates[2 * p + r]) - 1.0f;
            a.cellState[r] = sigmoid (a.gates[p + r]) * a.cellState[r] + sigmoid (a.gates[r]) * g;
            a.hiddenState[r] = sigmoid (a.gates[3 * p + r]) * std::tanh (a.cellState[r]);
            a.out[r * a.outStride + t] = a.hiddenState[r];
        }
    }
}

quillmark::nam::kernels::PlainLayerFunction referencePlainLayerFor (int channels, int, quillmark::nam::kernels::PlainActivation) noexcept
{
    return channels >= 1 && channels <= quillmark::nam::kernels::maxPlainChannels ? referencePlainLayer : nullptr;
}

const quillmark::nam::kernels::Table referenceTable { referenceConvAccumulate, referenceConvApply, referencePlainLayer, referencePlainLayerFor, referenceConvFor, referenceFir, referenceTanh, referenceTanhAccumulate, referenceSigmoid, referenceLstmLayer,
                                                      "reference" };

bool cpuHasAvx2() noexcept { return meridian::dsp::CpuFeatures::hasAvx2Fma(); }

// Chosen at program start, so the audio thread never meets a first-use initialisation guard.
std::atomic<const quillmark::nam::kernels::Table*> chosenTable {
    cpuHasAvx2() ? &quillmark::nam::kernels::detail::table<quillmark::nam::kernels::detail::Isa::avx2>()
                 : &quillmark::nam::kernels::detail::table<quillmark::nam::kernels::detail::Isa::baseline>()
};
static_assert (std::atomic<const quillmark::nam::kernels::Table*>::is_always_lock_free);

std::atomic<const quillmark::nam::kernels::Table*>& chosen() noexcept { return chosenTable; }
} // namespace

namespace quillmark::nam::kernels
{
const Table& baseline() noexcept { return detail::table<detail::Isa::baseline>(); }

const Table* avx2() noexcept { return cpuHasAvx2() ? &detail::table<detail::Isa::avx2>() : nullptr; }

const Table& active() noexcept { return *chosen().load (std::memory_order_relaxed); }

const Table& reference() noexcept { return referenceTable; }

void use (const Table& wanted) noexcept { chosen().store (&wanted, std::memory_order_relaxed); }

bool useAvx2 (bool shouldUseAvx2) noexcept
{
    const Table* wanted = shouldUseAvx2 ? avx2() : &baseline();
    if (wanted == nullptr)
        return false;
    chosen().store (wanted, std::memory_order_relaxed);
    return true;
}
} // namespace quillmark::nam::kernels
