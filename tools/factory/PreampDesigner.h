#pragma once

#include "tools/factory/PreampVoicing.h"
#include "tools/factory/WaveNetSketch.h"

namespace vesper::factory
{
/** Turns a voicing at one knob position into WaveNet weights by hand, no training.

    The network has eight registers (see WaveNetSketch); register 0 is the input. A row is
    either a stage, tanh (g x filtered input + bias), or linear, tanh (0.02 x value) written
    back at 50 x, within 0.02 % of linear up to full scale.
      1. With tightness, four box layers (3 taps at dilations 1, 3, 9, 27) leave the input's
         81-sample mean (a low band below ~260 Hz) in register 1 and the input 40 samples
         late, aligned with it, in register 2; a register is overwritten by a row that adds
         the new value less the old.
      2. The first stage clips the input less that share of its low band through a kernel
         of the voicing's length (a deep cut needs a long one, or it notches): a treble shelf
         ("bright", a cut where the voice keeps strong treble off the clippers) and a gentle
         low-pass. Its bias gives even harmonics. A second row of the same layer can clip the
         input above a corner on its own (the "exciter"): harmonics on the pick's edge that
         the main stage, kept nearly clean, does not make.
      3. Each later stage clips the stage before through [1/4 1/2 1/4], or through a
         laterStageTaps-long treble shelf under that smoothing.
      4. The head is the network's one long convolution over the last stage: the output's
         coupling high-pass, the tone stack at the voicing's knobs, the presence shelf that
         gives back the treble kept off the clippers, and the output's roll-off, as one
         1024-tap kernel with no DC through it. The exciter joins the last stage there.
    Rest values (tanh of the biases) are taken off by the mixers' biases, so silence in gives
    silence out; the knob positions change only the first stage's drive. The head's scale is
    left to the level step. */
class PreampDesigner
{
public:
    [[nodiscard]] static WaveNetSketch design (const PreampVoicing& voicing, int gainPosition);

    static constexpr int channels = 8;
    static constexpr int laterStageTaps = 15;
    static constexpr int headTaps = 1024;
    static constexpr double linearScale = 0.02;
    static constexpr double designRate = 48000.0;
};
} // namespace vesper::factory
