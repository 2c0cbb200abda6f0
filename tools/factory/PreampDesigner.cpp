#include "tools/factory/PreampDesigner.h"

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

const std::vector<WaveNetSketch::LayerShape>& shapes()
{
    static const std::vector<WaveNetSketch::LayerShape> list {
        { 4, 1 }, { 4, 4 }, { 4, 16 },   // input low band
        { 2, 1 }, { 3, 1 }, { 3, 1 },    // drives
        { 3, 1 }, { 3, 2 }, { 3, 4 },    // tone low-pass A
        { 4, 1 }, { 4, 4 }, { 4, 16 },   // tone low-pass B
        { 4, 64 }, { 4, 256 }, { 2, 1024 } // DC estimate
    };
    return list;
}

/** Builds layers and remembers how each register relates to its layer's tanh output. */
class Wiring
{
public:
    Wiring() : sketch (shapes()), gains (layerCount, 1.0), offsets (layerCount, 0.0) {}

    void box (int layer, int source)
    {
        const int kernel = shapes()[static_cast<std::size_t> (layer)].kernel;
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
    Wiring wiring;
    wiring.box (inputBoxA, input);
    wiring.box (inputBoxB, registerOf (inputBoxA));
    wiring.box (inputBoxC, registerOf (inputBoxB));

    const double drive = voicing.firstDriveAt (gainPosition);
    auto& sketch = wiring.sketch;
    sketch.addTap (driveOne, input, 1, drive * (1.0 + voicing.brightness));
    sketch.addTap (driveOne, input, 0, -drive * voicing.brightness);
    sketch.addTap (driveOne, registerOf (inputBoxC), 1, -drive * voicing.tightness);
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
