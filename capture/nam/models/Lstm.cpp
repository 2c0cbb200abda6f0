/*
 * Loads a stack of recurrent cells with a linear head and runs it one layer at a time over each
 * block. The constructor rearranges the file's row-major gate matrices into padded columns for the
 * kernel and takes each cell's starting state from the weight list. During processing the layers
 * share one sequence buffer, each replacing the previous layer's output with its own. Hidden and
 * cell state stay in the cells between blocks. A model without layers passes its input through.
 */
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
/** Each gate's rows are padded to whole vectors, so the cell runs in vectors with no scalar tail. */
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
    // Without layers there is no head to change the channel count, and processBlock copies channel
    // by channel.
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
        // Each layer holds four gate matrices, four bias vectors and the initial hidden and cell
        // vectors. One input and h = 2 give 24 + 8 + 4 = 36, and a single-output head adds 3 more.
        total += 4 * h * (in + h) + 4 * h + 2 * h;
        // Stopping here keeps the sum from growing further; the value returned is then a partial
        // count that already exceeds the limit.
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
    // A hidden size of 3 becomes 8 rows per gate, and 9 becomes 16.
    paddedHidden = roundUpToVector (h);
    const int gateRows = 4 * paddedHidden;
    for (int l = 0; l < config.numLayers; ++l)
    {
        Cell cell;
        cell.inputs = l == 0 ? config.inputSize : h;
        const int columns = cell.inputs + h;
        // The zero fill matters for the padding rows, which the loop below does not write.
        cell.weightsByColumn.assign ((size_t) columns * (size_t) gateRows, 0.0f);
        // Row r of the file is row r % h of gate r / h.
        const auto rowOf = [&] (int r) { return (size_t) (r / h * paddedHidden + r % h); };
        // The file is row by row, the storage column by column. With h = 3 and 8 padded rows, file
        // row 4 is row 1 of gate 1, so its weight for column c lands at c * 32 + 9.
        for (int r = 0; r < 4 * h; ++r)
            for (int c = 0; c < columns; ++c)
                cell.weightsByColumn[(size_t) c * (size_t) gateRows + rowOf (r)] = reader.next();
        cell.bias.assign ((size_t) gateRows, 0.0f);
        for (int r = 0; r < 4 * h; ++r)
            cell.bias[rowOf (r)] = reader.next();
        cell.hidden.assign ((size_t) paddedHidden, 0.0f);
        // h values are read into a vector of paddedHidden, leaving the padding at zero.
        reader.read (cell.hidden.data(), (size_t) h);
        cell.cell.assign ((size_t) paddedHidden, 0.0f);
        reader.read (cell.cell.data(), (size_t) h);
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
}

int Lstm::GetPrewarmSamples() const
{
    const double rate = GetExpectedSampleRate();
    const double half = 0.5 * rate;
    // A rate that is zero, negative or below 2 gives one sample. At 48000 the result is 24000.
    if (rate <= 0.0 || half < 1.0)
        return 1;
    // The cap is applied while the value is still a double, since converting a larger one to int
    // would be undefined.
    return (int) std::min (half, 2147483647.0);
}

void Lstm::resizeState (int maxBufferSize)
{
    // Only block buffers are sized here; the cells' hidden and cell vectors are left alone, so the
    // recurrent state survives a resize.
    const auto frames = (size_t) std::max (maxBufferSize, 1);
    inputFrames.assign (NumInputChannels() > 1 ? (size_t) NumInputChannels() * frames : 0, 0.0f);
    sequence.assign (cells.empty() ? 0 : (size_t) hiddenSize * frames, 0.0f);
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
    // Layer by layer over the whole block: each frame of a layer needs only the same frame below it.
    const float* x = input[0];
    std::ptrdiff_t xStride = 0;
    if (numIn > 1)
    {
        // Rows are packed by the current n, not by the maximum block size, so channel ch starts at
        // ch * n and the stride below must match.
        for (int ch = 0; ch < numIn; ++ch)
            std::copy (input[ch], input[ch] + n, inputFrames.data() + (std::ptrdiff_t) ch * n);
        x = inputFrames.data();
        xStride = n;
    }
    const auto& k = kernels::active();
    const int h = hiddenSize;
    for (auto& cell : cells)
    {
        // From the second layer on, x and the output are the same sequence buffer, so the kernel
        // has to read a frame's inputs before it writes that frame.
        const kernels::LstmLayerArgs args { cell.weightsByColumn.data(), cell.bias.data(), cell.inputs, h, paddedHidden,
                                            cell.hidden.data(), cell.cell.data(), gates.data(),
                                            x, xStride, sequence.data(), n };
        k.lstmLayer (args, n);
        x = sequence.data();
        xStride = n;
    }
    for (int o = 0; o < numOut; ++o)
    {
        float* out = output[o];
        const float* w = headWeights.data() + (std::ptrdiff_t) o * h;
        // Outputs are written after all layers have run, so a mono input read in place may share
        // its buffer with an output. Each output starts at its bias and then gains one weighted
        // hidden row at a time.
        std::fill (out, out + n, headBias[(size_t) o]);
        for (int c = 0; c < h; ++c)
        {
            const float* row = sequence.data() + (std::ptrdiff_t) c * n;
            for (int t = 0; t < n; ++t)
                out[t] += w[c] * row[t];
        }
    }
}
} // namespace quillmark::nam
