#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <vector>

namespace vesper::factory
{
/** A hand-wired WaveNet of one layer array (mono in and out, tanh, no gating) laid out as
    registers: residual channel 0 holds the input, layer j computes one value on its own row
    and writes it to register j + 1, and the head mixes the rows' skip outputs. Weights are
    kept in double and written as the capture format orders them; a row that is never wired
    stays zero, so tanh (0) leaves it silent. */
class WaveNetSketch
{
public:
    /** One layer per entry: kernel size and dilation; the width is layers + 1 registers. */
    struct LayerShape
    {
        int kernel = 1;
        int dilation = 1;
    };

    explicit WaveNetSketch (const std::vector<LayerShape>& shapes);

    [[nodiscard]] int layerCount() const noexcept { return static_cast<int> (layers.size()); }
    [[nodiscard]] int channels() const noexcept { return width; }

    /** Adds `weight` x register[t - (kernel - 1 - tap) x dilation] to layer j's value. */
    void addTap (int layer, int sourceRegister, int tap, double weight);

    /** Adds a constant to layer j's value before its tanh. */
    void addBias (int layer, double bias);

    /** Register j + 1 gets `gain` x tanh (value of layer j) + offset. */
    void setOutput (int layer, double gain, double offset);

    /** The model output adds `weight` x tanh (value of layer j). */
    void addHead (int layer, double weight);
    void addHeadBias (double bias);

    /** Scales the linear head (weights and bias). */
    void scaleHead (double factor);

    /** Shortest history the model needs: its prewarm length less one. */
    [[nodiscard]] int receptiveField() const noexcept;

    /** The model's output for `input`, computed straight from the sparse wiring in double with
        the weights rounded to float as a loader stores them; far cheaper than the dense model. */
    [[nodiscard]] std::vector<double> run (const std::vector<float>& input) const;

    /** The "config" object and the flat weight list in the loader's order. */
    [[nodiscard]] nlohmann::json config() const;
    [[nodiscard]] std::vector<double> weights() const;

private:
    struct Layer
    {
        LayerShape shape;
        std::vector<double> taps; // [row][input][tap], only row == layer is used
        std::vector<double> convBias;
        std::vector<double> mix1x1; // layer1x1 [out][in]
        std::vector<double> mix1x1Bias;
    };

    [[nodiscard]] double& tapAt (Layer& layer, int row, int input, int tap);

    int width = 1;
    std::vector<Layer> layers;
    std::vector<double> head;
    double headBias = 0.0;
};
} // namespace vesper::factory
