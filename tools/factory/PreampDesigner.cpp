#include "tools/factory/PreampDesigner.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace vesper::factory
{
namespace
{
// Layer indices; layer j writes register j + 1, register 0 is the input.
enum Layer : int
{
    inputBoxA,
    inputBoxB,
    inputBoxC,
    driveOne,
    driveTwo,
    driveThree,
    smoothA,
    smoothB,
    smoothC,
    bandBoxA,
    bandBoxB,
    bandBoxC,
    dcBoxA,
    dcBoxB,
    dcBoxC,
    layerCount
};

constexpr int input = 0;
constexpr int registerOf (int layer) { return layer + 1; }

/** Under a roll-off the first stage reads the input's four-sample mean (nulls at 12 and 24 kHz)
    through a sharp low-pass at every other sample, designed at half the rate, and the later
    stages' [1/4 1/2 1/4] kernels skip a sample too (a null at 12 kHz). */
constexpr double designRate = 48000.0;
constexpr int rollOffDilation = 2;
constexpr int rollOffTaps = 24;
constexpr double rollOffHz = 3400.0;
constexpr double rollOffBeta = 4.0;

std::vector<WaveNetSketch::LayerShape> shapes (const PreampVoicing& voicing)
{
    const int first = voicing.rollOff ? rollOffTaps + 1 : 2; // one more for the treble lift
    const int dilation = voicing.rollOff ? rollOffDilation : 1;
    return {
        { 4, 1 }, { 4, 4 }, { 4, 16 },                          // input low band
        { first, dilation }, { 3, dilation }, { 3, dilation }, // drives
        { 3, 1 }, { 3, 2 }, { 3, 4 },                           // tone low-pass A
        { 4, 1 }, { 4, 4 }, { 4, 16 },                          // tone low-pass B
        { 4, 64 }, { 4, 256 }, { 2, 1024 }                      // DC estimate
    };
}

/** The first stage's low-pass (Kaiser window) at half the rate, unity gain at DC, with the
    first-difference treble lift of `brightness` folded in. */
std::vector<double> rollOff (double brightness)
{
    const auto designed = juce::dsp::FilterDesign<double>::designFIRLowpassWindowMethod (
        rollOffHz, designRate / rollOffDilation, static_cast<std::size_t> (rollOffTaps - 1),
        juce::dsp::WindowingFunction<double>::kaiser, rollOffBeta);
    const auto* taps = designed->getRawCoefficients();
    double sum = 0.0;
    for (int i = 0; i < rollOffTaps; ++i)
        sum += taps[i];
    std::vector<double> kernel (rollOffTaps + 1, 0.0);
    for (std::size_t i = 0; i < rollOffTaps; ++i)
    {
        kernel[i] -= brightness * taps[i] / sum;
        kernel[i + 1] += (1.0 + brightness) * taps[i] / sum;
    }
    return kernel;
}

/** Builds layers and remembers how each register relates to its layer's tanh output. */
class Wiring
{
public:
    explicit Wiring (const std::vector<WaveNetSketch::LayerShape>& layout)
        : sketch (layout), gains (layerCount, 1.0), offsets (layerCount, 0.0)
    {
        for (const auto& shape : layout)
            kernels.push_back (shape.kernel);
    }

    void box (int layer, int source)
    {
        const int kernel = kernels[static_cast<std::size_t> (layer)];
        for (int tap = 0; tap < kernel; ++tap)
            sketch.addTap (layer, source, tap, PreampDesigner::linearScale / kernel);
        linear (layer);
    }

    void smooth (int layer, int source, double scale)
    {
        sketch.addTap (layer, source, 0, 0.25 * scale);
        sketch.addTap (layer, source, 1, 0.5 * scale);
        sketch.addTap (layer, source, 2, 0.25 * scale);
    }

    void linear (int layer) { output (layer, 1.0 / PreampDesigner::linearScale, 0.0); }

    void drive (int layer, double bias)
    {
        sketch.addBias (layer, bias);
        output (layer, 1.0, -std::tanh (bias));
    }

    /** Adds `kernel` x scale, its last tap on the newest sample. */
    void filter (int layer, int source, const std::vector<double>& kernel, double scale)
    {
        for (std::size_t tap = 0; tap < kernel.size(); ++tap)
            sketch.addTap (layer, source, static_cast<int> (tap), kernel[tap] * scale);
    }

    /** The head adds weight x the register of `layer`. */
    void toHead (int layer, double weight)
    {
        const auto index = static_cast<std::size_t> (layer);
        sketch.addHead (layer, weight * gains[index]);
        sketch.addHeadBias (weight * offsets[index]);
    }

    WaveNetSketch sketch;

private:
    void output (int layer, double gain, double offset)
    {
        sketch.setOutput (layer, gain, offset);
        gains[static_cast<std::size_t> (layer)] = gain;
        offsets[static_cast<std::size_t> (layer)] = offset;
    }

    std::vector<int> kernels;
    std::vector<double> gains;
    std::vector<double> offsets;
};

/** A later drive stage: smoothed previous stage, clipped at `drive`, or a linear pass at 0. */
void laterStage (Wiring& wiring, int layer, double drive)
{
    if (drive > 0.0)
    {
        wiring.smooth (layer, registerOf (layer - 1), drive);
        wiring.drive (layer, 0.0);
    }
    else
    {
        wiring.smooth (layer, registerOf (layer - 1), PreampDesigner::linearScale);
        wiring.linear (layer);
    }
}
} // namespace

WaveNetSketch PreampDesigner::design (const PreampVoicing& voicing, int gainPosition)
{
    Wiring wiring (shapes (voicing));
    wiring.box (inputBoxA, input);
    wiring.box (inputBoxB, registerOf (inputBoxA));
    wiring.box (inputBoxC, registerOf (inputBoxB));

    const double drive = voicing.firstDriveAt (gainPosition);
    auto& sketch = wiring.sketch;
    if (voicing.rollOff)
    {
        // The low band is cut through the same low-pass, so no treble reaches the clipper by
        // either way.
        const auto kernel = rollOff (voicing.brightness);
        wiring.filter (driveOne, registerOf (inputBoxA), kernel, drive);
        wiring.filter (driveOne, registerOf (inputBoxC), kernel, -drive * voicing.tightness);
    }
    else
    {
        sketch.addTap (driveOne, input, 1, drive * (1.0 + voicing.brightness));
        sketch.addTap (driveOne, input, 0, -drive * voicing.brightness);
        sketch.addTap (driveOne, registerOf (inputBoxC), 1, -drive * voicing.tightness);
    }
    wiring.drive (driveOne, voicing.asymmetry);

    laterStage (wiring, driveTwo, voicing.secondDrive);
    laterStage (wiring, driveThree, voicing.thirdDrive);

    const int last = registerOf (driveThree);
    wiring.smooth (smoothA, last, linearScale);
    wiring.linear (smoothA);
    wiring.smooth (smoothB, registerOf (smoothA), linearScale);
    wiring.linear (smoothB);
    wiring.smooth (smoothC, registerOf (smoothB), linearScale);
    wiring.linear (smoothC);
    wiring.box (bandBoxA, last);
    wiring.box (bandBoxB, registerOf (bandBoxA));
    wiring.box (bandBoxC, registerOf (bandBoxB));
    wiring.box (dcBoxA, registerOf (bandBoxC));
    wiring.box (dcBoxB, registerOf (dcBoxA));
    wiring.box (dcBoxC, registerOf (dcBoxB));

    // out = t (s - lpA) + m (lpA - lpB) + b (lpB - dc)
    wiring.toHead (driveThree, voicing.trebleWeight);
    wiring.toHead (smoothC, voicing.midWeight - voicing.trebleWeight);
    wiring.toHead (bandBoxC, voicing.bassWeight - voicing.midWeight);
    wiring.toHead (dcBoxC, -voicing.bassWeight);
    return std::move (wiring.sketch);
}
} // namespace vesper::factory
