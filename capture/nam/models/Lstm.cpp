#include "capture/nam/models/Lstm.h"

#include "capture/nam/detail/JsonRead.h"
#include "capture/nam/kernels/Kernels.h"
#include "capture/nam/detail/Limits.h"
#include "capture/nam/detail/WeightReader.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace quillmark::nam
{
namespace
{
/** Gate rows are padded to whole vectors so the activations run without a scalar tail. */
int roundUpToVector (int n) { return (n + 7) / 8 * 8; }
} // namespace

LstmConfig LstmConfig::parse (const nlohmann::json& config)
{
    using namespace detail;
    LstmConfig c;
    c.inputSize = readIntKey (config, "input_size", "LSTM config", 1, limits::maxChannels);
    c.hiddenSize = readIntKey (config, "hidden_size", "LSTM config", 1, limits::maxChannels);
    c.numLayers = readIntKey (config, "num_layers", "LSTM config", 0, limits::maxLayers);
    c.inChannels = readIntKeyOr (config, "in_channels", "LSTM config", 1, limits::maxChannels, 1);
    c.outChannels = readIntKeyOr (config, "out_channels", "LSTM config", 1, limits::maxChannels, 1);
    if (c.inputSize != c.inChannels)
        throw std::runtime_error ("LSTM input_size (" + std::to_string (c.inputSize) + ") must equal in_channels ("
                                  + std::to_string (c.inChannels) + ")");
    if (c.numLayers == 0 && c.outChannels != c.inChannels)
        throw std::runtime_error ("An LSTM without layers needs as many outputs as inputs");
    return c;
}

long long LstmConfig::weightCount() const noexcept
{
    const long long h = hiddenSize;
    long long total = 0;
    for (int l = 0; l < numLayers; ++l)
    {
        const long long in = l == 0 ? inputSize : h;
        total += 4 * h * (in + h) + 4 * h + 2 * h;
        if (total > limits::maxWeights)
            return total;
    }
    return numLayers == 0 ? 0 : total + outChannels * h + outChannels;
}

Lstm::Lstm (const LstmConfig& config, const std::vector<float>& weights, double expectedSampleRate)
    : DSP (config.inChannels, config.outChannels, expectedSampleRate), hiddenSize (config.hiddenSize)
{
    const long long needed = config.weightCount();
    if (needed != (long long) weights.size())
        throw std::runtime_error ("LSTM weight mismatch: the config needs " + std::to_string (needed) + " weights, but "
                                  + std::to_string (weights.size()) + " were provided.");
    WeightReader reader (weights.data(), weights.size());
    const int h = hiddenSize;
    gateRows = roundUpToVector (4 * h);
    for (int l = 0; l < config.numLayers; ++l)
    {
        Cell cell;
        cell.inputs = l == 0 ? config.inputSize : h;
        const int columns = cell.inputs + h;
        cell.weightsByColumn.assign ((size_t) columns * (size_t) gateRows, 0.0f);
        for (int r = 0; r < 4 * h; ++r)
            for (int c = 0; c < columns; ++c)
                cell.weightsByColumn[(size_t) c * (size_t) gateRows + (size_t) r] = reader.next();
        cell.bias.assign ((size_t) gateRows, 0.0f);
        reader.read (cell.bias.data(), 4 * (size_t) h);
        cell.hidden.resize ((size_t) h);
        reader.read (cell.hidden.data(), cell.hidden.size());
        cell.cell.resize ((size_t) h);
        reader.read (cell.cell.data(), cell.cell.size());
        cells.push_back (std::move (cell));
    }
    if (! cells.empty())
    {
        headWeights.resize ((size_t) config.outChannels * (size_t) h);
        reader.read (headWeights.data(), headWeights.size());
        headBias.resize ((size_t) config.outChannels);
        reader.read (headBias.data(), headBias.size());
    }
    reader.expectEnd ("LSTM");
    gates.resize ((size_t) gateRows);
    layerInput.resize ((size_t) std::max (config.inputSize, h));
    cellTanh.assign ((size_t) roundUpToVector (h), 0.0f);
}

int Lstm::GetPrewarmSamples() const
{
    const double rate = GetExpectedSampleRate();
    const double half = 0.5 * rate;
    if (rate <= 0.0 || half < 1.0)
        return 1;
    return (int) std::min (half, 2147483647.0);
}

void Lstm::step (const float* x) noexcept
{
    const auto& k = kernels::active();
    const int h = hiddenSize;
    const float* in = x;
    for (auto& cell : cells)
    {
        float* a = gates.data();
        const int rows = gateRows;
        std::copy (cell.bias.begin(), cell.bias.end(), a);
        const float* column = cell.weightsByColumn.data();
        for (int c = 0; c < cell.inputs; ++c, column += rows)
        {
            const float v = in[c];
            for (int r = 0; r < rows; ++r)
                a[r] += column[r] * v;
        }
        for (int c = 0; c < h; ++c, column += rows)
        {
            const float v = cell.hidden[(size_t) c];
            for (int r = 0; r < rows; ++r)
                a[r] += column[r] * v;
        }
        // One vector pass over all gates: tanh(g) = 2 sigmoid(2g) - 1.
        for (int r = 2 * h; r < 3 * h; ++r)
            a[r] *= 2.0f;
        k.sigmoidInPlace (a, rows);
        for (int r = 0; r < h; ++r)
            cell.cell[(size_t) r] = a[h + r] * cell.cell[(size_t) r] + a[r] * (2.0f * a[2 * h + r] - 1.0f);
        std::copy (cell.cell.begin(), cell.cell.end(), cellTanh.begin());
        k.tanhInPlace (cellTanh.data(), (int) cellTanh.size());
        for (int r = 0; r < h; ++r)
            cell.hidden[(size_t) r] = a[3 * h + r] * cellTanh[(size_t) r];
        in = cell.hidden.data();
    }
}

void Lstm::processBlock (const float* const* input, float* const* output, int n) noexcept
{
    const int numIn = NumInputChannels();
    const int numOut = NumOutputChannels();
    if (cells.empty())
    {
        for (int ch = 0; ch < numOut; ++ch)
            if (input[ch] != output[ch])
                std::copy (input[ch], input[ch] + n, output[ch]);
        return;
    }
    const int h = hiddenSize;
    const float* last = cells.back().hidden.data();
    for (int t = 0; t < n; ++t)
    {
        for (int ch = 0; ch < numIn; ++ch)
            layerInput[(size_t) ch] = input[ch][t];
        step (layerInput.data());
        for (int o = 0; o < numOut; ++o)
        {
            float y = headBias[(size_t) o];
            for (int c = 0; c < h; ++c)
                y += headWeights[(size_t) o * (size_t) h + (size_t) c] * last[c];
            output[o][t] = y;
        }
    }
}
} // namespace quillmark::nam
