#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <vector>

namespace vesper::factory
{
/** A hand-wired WaveNet of one layer array (mono in and out, tanh, no gating) seen as a bank of
    registers: the residual channels. Register 0 starts as the input, the others at zero. Each
    layer computes up to `channels` rows, tanh (taps over the registers + bias), from the
    registers as they stood before it; each row may add to any register (the layer's 1x1
    mixer) and to the head's input (a one-channel skip mixer). The head is one FIR over the
    sum of the layers' skips. Weights are kept in double and written in the capture format's
    order; anything never wired stays zero, and tanh (0) leaves an unused row silent. */
class WaveNetSketch
{
public:
    struct LayerShape
    {
        int kernel = 1;
        int dilation = 1;
    };

    WaveNetSketch (int channels, const std::vector<LayerShape>& shapes, int headTaps);

    [[nodiscard]] int layerCount() const noexcept { return static_cast<int> (layers.size()); }
    [[nodiscard]] int channels() const noexcept { return width; }
    [[nodiscard]] const LayerShape& shape (int layer) const { return layers[index (layer)].shape; }

    /** Row `row` of layer j adds `weight` x register[t - (kernel - 1 - tap) x dilation]. */
    void addTap (int layer, int row, int sourceRegister, int tap, double weight);

    /** Adds a constant to a row's value before its tanh. */
    void addBias (int layer, int row, double bias);

    /** After layer j, `targetRegister` adds `gain` x tanh (row). */
    void addResidual (int layer, int targetRegister, int row, double gain);

    /** After layer j, `targetRegister` adds a constant. */
    void addResidualBias (int layer, int targetRegister, double offset);

    /** The head's input adds `weight` x tanh (row) of layer j. */
    void addSkip (int layer, int row, double weight);
    void addSkipBias (int layer, double bias);

    /** The head's FIR over the skip sum, its last tap on the newest sample; unit by default. */
    void setHeadTaps (const std::vector<double>& taps);
    void addHeadBias (double bias);

    /** Scales the linear head (taps and bias). */
    void scaleHead (double factor);

    /** Shortest history the model needs: its prewarm length less one. */
    [[nodiscard]] int receptiveField() const noexcept;

    /** The model's output for `input`, computed from the sparse wiring in double with the weights
        rounded to float as a loader stores them; far cheaper than the dense model. */
    [[nodiscard]] std::vector<double> run (const std::vector<float>& input) const;

    /** The "config" object and the flat weight list in the loader's order. */
    [[nodiscard]] nlohmann::json config() const;
    [[nodiscard]] std::vector<double> weights() const;

private:
    struct Layer
    {
        LayerShape shape;
        std::vector<double> taps; // [row][register][tap]
        std::vector<double> convBias; // [row]
        std::vector<double> mix1x1; // [register][row]
        std::vector<double> mix1x1Bias; // [register]
        std::vector<double> skip; // [row]
        double skipBias = 0.0;
    };

    static std::size_t index (int value) { return static_cast<std::size_t> (value); }
    [[nodiscard]] double& tapAt (Layer& layer, int row, int source, int tap);

    int width = 1;
    std::vector<Layer> layers;
    std::vector<double> head { 1.0 };
    double headBias = 0.0;
};
} // namespace vesper::factory
