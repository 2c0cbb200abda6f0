/*
 * Sets the weights of a WaveNetSketch directly so that its layers act as a preamp: optional layers
 * that separate the lows, one to three tanh stages behind filter kernels, and a head kernel with
 * the tone stack. Signals move between layers in registers, each stage reading the one before it,
 * and skips take the last stage and the exciter to the output. shapes fixes the layer list before
 * design fills it, so both must agree on layer order and kernel lengths.
 */
#include "tools/factory/PreampDesigner.h"

#include "tools/factory/ImpulseChain.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <vector>

namespace vesper::factory
{
namespace
{
using Coefficients = juce::dsp::IIR::ArrayCoefficients<double>;

// Registers.
constexpr int input = 0;
constexpr int lowBand = 1;
constexpr int lateInput = 2;
// Later stages take the registers after this one, so a three-stage voicing uses 3, 4 and 5.
constexpr int firstStage = 3;

constexpr int boxLayers = 4; // dilations 1, 3, 9, 27: an 81-sample mean, 40 samples late
constexpr int stageRow = 0;
// As a filter's Q this is the Butterworth value, which has no resonant peak at the corner.
constexpr double rootHalf = 0.70710678118654752440;

int stageCount (const PreampVoicing& voicing) { return voicing.thirdDrive > 0.0 ? 3 : voicing.secondDrive > 0.0 ? 2 : 1; }

// The order here is the one design counts through: the low-band layers if there are any, the first
// stage, then the later stages.
std::vector<WaveNetSketch::LayerShape> shapes (const PreampVoicing& voicing)
{
    std::vector<WaveNetSketch::LayerShape> list;
    if (voicing.tightness > 0.0)
        for (int layer = 0, dilation = 1; layer < boxLayers; ++layer, dilation *= 3)
            list.push_back ({ 3, dilation });
    list.push_back ({ voicing.firstStageTaps, 1 });
    // The length has to match the kernel from intoLaterStage, which has three taps without a shelf
    // and laterStageTaps with one.
    for (int stage = 1; stage < stageCount (voicing); ++stage)
        list.push_back ({ voicing.stageBrightDb != 0.0 ? PreampDesigner::laterStageTaps : 3, 1 });
    return list;
}

std::array<double, 6> highShelf (double hz, double gainDb)
{
    // JUCE takes the shelf gain as a linear factor, so 20 dB becomes 10.
    return Coefficients::makeHighShelf (PreampDesigner::designRate, hz, rootHalf, std::pow (10.0, gainDb / 20.0));
}

/** The first stage's kernel: bright shelf and input low-pass, unity at DC. */
std::vector<double> intoFirstStage (const PreampVoicing& voicing)
{
    // With neither filter set the chain stays empty, and its impulse response is a single 1 on the
    // newest tap.
    ImpulseChain chain;
    if (voicing.brightDb != 0.0)
        chain.add (highShelf (voicing.brightHz, voicing.brightDb));
    if (voicing.inputCutHz > 0.0)
        chain.add (Coefficients::makeLowPass (PreampDesigner::designRate, voicing.inputCutHz, rootHalf));
    auto kernel = chain.kernel (voicing.firstStageTaps);
    // With the taps summing to one, the drive alone sets the low-frequency level going into the
    // tanh.
    ImpulseChain::normalise (kernel);
    return kernel;
}

/** The exciter's kernel: the input above exciterHz. */
std::vector<double> intoExciter (const PreampVoicing& voicing)
{
    ImpulseChain chain;
    chain.add (Coefficients::makeHighPass (PreampDesigner::designRate, voicing.exciterHz, rootHalf));
    // Not normalised: a high-pass kernel sums to nearly zero, and dividing by that would blow it
    // up.
    return chain.kernel (voicing.firstStageTaps);
}

/** A later stage's kernel: [1/4 1/2 1/4], or a treble shelf under the same smoothing. */
std::vector<double> intoLaterStage (const PreampVoicing& voicing)
{
    if (voicing.stageBrightDb == 0.0)
        return { 0.25, 0.5, 0.25 };
    ImpulseChain chain;
    chain.add (highShelf (voicing.stageBrightHz, voicing.stageBrightDb));
    // The smoothing joins the chain as a section with no feedback, so shelf and smoothing end up
    // in one kernel.
    chain.add ({ 0.25, 0.5, 0.25 }, { 1.0 });
    auto kernel = chain.kernel (PreampDesigner::laterStageTaps);
    ImpulseChain::normalise (kernel);
    return kernel;
}

/** The head: coupling, tone stack, presence and roll-off, with no DC through it. */
std::vector<double> output (const PreampVoicing& voicing)
{
    ImpulseChain chain;
    chain.add (Coefficients::makeHighPass (PreampDesigner::designRate, voicing.couplingHz, rootHalf));
    const auto [numerator, denominator] = ToneStack (voicing.stack, voicing.bass, voicing.middle, voicing.treble).digital (PreampDesigner::designRate);
    chain.add (numerator, denominator);
    if (voicing.presenceDb != 0.0)
        chain.add (highShelf (voicing.presenceHz, voicing.presenceDb));
    chain.add (Coefficients::makeLowPass (PreampDesigner::designRate, voicing.outputCutHz, rootHalf));
    if (voicing.topCutHz > 0.0)
        for (const double q : { 0.54119610, 1.30656296 }) // fourth-order Butterworth
            chain.add (Coefficients::makeLowPass (PreampDesigner::designRate, voicing.topCutHz, q));
    auto kernel = chain.kernel (PreampDesigner::headTaps);
    // Comes last because the cut and fade leave a small sum even though the coupling high-pass
    // blocks DC.
    ImpulseChain::removeDc (kernel);
    return kernel;
}

/** Row `row` of `layer` writes `value` into `target` in place of what it held: the row computes
    tanh (0.02 x (value - old)) and the register adds 50 x that. The caller adds value's taps. */
void overwrite (WaveNetSketch& sketch, int layer, int row, int target)
{
    // With 0.3 in the register and 0.5 as the new value, the row gives tanh (0.004), nearly 0.004,
    // and 50 times that lifts the register by 0.2 to 0.5. The small scale keeps tanh close to a
    // straight line.
    const int newest = sketch.shape (layer).kernel - 1;
    sketch.addTap (layer, row, target, newest, -PreampDesigner::linearScale);
    sketch.addResidual (layer, target, row, 1.0 / PreampDesigner::linearScale);
}

/** Registers 1 and 2: the 81-sample mean of the input and the input 40 samples late. */
void lowBandLayers (WaveNetSketch& sketch)
{
    constexpr double scale = PreampDesigner::linearScale;
    // Each layer averages three values of the previous mean, widening it to 3, 9, 27 and then 81
    // samples. The middle tap delays the other register by 1, 3, 9 and 27 samples, 40 in all,
    // which is the centre of the mean, so the two line up and can be subtracted.
    for (int layer = 0; layer < boxLayers; ++layer)
    {
        const int meanSource = layer == 0 ? input : lowBand;
        const int lateSource = layer == 0 ? input : lateInput;
        for (int tap = 0; tap < 3; ++tap)
            sketch.addTap (layer, 0, meanSource, tap, scale / 3.0);
        sketch.addTap (layer, 1, lateSource, 1, scale); // one dilation back
        // The first layer takes no old value off, which counts on both registers being zero until
        // then.
        if (layer == 0)
        {
            sketch.addResidual (layer, lowBand, 0, 1.0 / scale);
            sketch.addResidual (layer, lateInput, 1, 1.0 / scale);
        }
        else
        {
            overwrite (sketch, layer, 0, lowBand);
            overwrite (sketch, layer, 1, lateInput);
        }
    }
}

/** A stage: tanh (taps + bias) into `target`, its rest value taken off. */
void stage (WaveNetSketch& sketch, int layer, int target, double bias)
{
    // The bias makes clipping uneven. At 0.2 the rest value is tanh (0.2) = 0.197, so once it is
    // taken off the output runs from -1.197 to 0.803, and silence still gives zero to the next
    // stage.
    sketch.addBias (layer, stageRow, bias);
    sketch.addResidual (layer, target, stageRow, 1.0);
    sketch.addResidualBias (layer, target, -std::tanh (bias));
}
} // namespace

WaveNetSketch PreampDesigner::design (const PreampVoicing& voicing, int gainPosition)
{
    WaveNetSketch sketch (channels, shapes (voicing), headTaps);
    int layer = 0;
    int source = input;
    if (voicing.tightness > 0.0)
    {
        lowBandLayers (sketch);
        layer = boxLayers;
        // The stage must read the late copy, since the mean is centred 40 samples back.
        source = lateInput;
    }

    const double drive = voicing.firstDriveAt (gainPosition);
    const auto kernel = intoFirstStage (voicing);
    for (int tap = 0; tap < voicing.firstStageTaps; ++tap)
    {
        sketch.addTap (layer, stageRow, source, tap, drive * kernel[static_cast<std::size_t> (tap)]);
        // The same kernel on both registers makes this late input minus tightness times the mean.
        // A tightness of 0.7 leaves 30 percent of the gain at DC, while content that the mean
        // averages out keeps its full drive.
        if (voicing.tightness > 0.0)
            sketch.addTap (layer, stageRow, lowBand, tap, -drive * voicing.tightness * kernel[static_cast<std::size_t> (tap)]);
    }
    stage (sketch, layer, firstStage, voicing.asymmetry);
    // The exciter is a second row in the first stage's layer. It goes straight to the skip and
    // writes no register, so later stages do not distort it, and having no bias it has no rest
    // value to take off.
    if (voicing.exciterDrive > 0.0)
    {
        constexpr int exciterRow = 1;
        const auto highs = intoExciter (voicing);
        for (int tap = 0; tap < voicing.firstStageTaps; ++tap)
            sketch.addTap (layer, exciterRow, source, tap, voicing.exciterDrive * highs[static_cast<std::size_t> (tap)]);
        sketch.addSkip (layer, exciterRow, voicing.exciterMix);
    }

    const double laterDrives[] = { voicing.secondDrive, voicing.thirdDrive };
    for (int later = 1; later < stageCount (voicing); ++later)
    {
        ++layer;
        const double gain = laterDrives[later - 1];
        const auto smoothing = intoLaterStage (voicing);
        // The taps must fill the layer's kernel exactly, so that the last one falls on the newest
        // sample.
        for (std::size_t tap = 0; tap < smoothing.size(); ++tap)
            sketch.addTap (layer, stageRow, firstStage + later - 1, static_cast<int> (tap), gain * smoothing[tap]);
        stage (sketch, layer, firstStage + later, 0.0);
    }

    // Only the first stage has a bias; the skip takes off the last stage's rest value.
    const double lastBias = stageCount (voicing) == 1 ? voicing.asymmetry : 0.0;
    sketch.addSkip (layer, stageRow, 1.0);
    // The skip takes the row's raw tanh and not the register, so the correction made in stage does
    // not reach it and is needed again here.
    sketch.addSkipBias (layer, -std::tanh (lastBias));
    sketch.setHeadTaps (output (voicing));
    return sketch;
}
} // namespace vesper::factory
