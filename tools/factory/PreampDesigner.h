#pragma once

#include "tools/factory/PreampVoicing.h"
#include "tools/factory/WaveNetSketch.h"

namespace vesper::factory
{
/** Turns a voicing at one knob position into WaveNet weights by hand, no training.

    The network is a chain of registers (see WaveNetSketch). A layer is either a drive stage,
    tanh (g x filtered input + bias), or a linear stage, tanh (0.02 x filtered input) scaled
    back by 50, which stays within 0.02 % of linear for signals up to full scale.
      1. Three linear box averages (4 taps at dilations 1, 4, 16) give a 64-sample mean of
         the input, a low band below ~330 Hz.
      2. Drive 1 clips the input with a first-difference treble lift ("brightness") minus
         a share of that low band ("tightness", the high-gain trick of cutting lows before
         the clipper) plus a small bias for even harmonics.
      3. Drives 2 and 3 each smooth the previous stage with a [1/4 1/2 1/4] kernel
         (a gentle interstage roll-off towards 24 kHz) and clip again; a stage with
         no drive is a linear pass, so a clean voice stays one soft stage deep.
      A voice with a roll-off (the crunch and high-gain ones) keeps its clippers' harmonics
      from folding back below half the rate: drive 1 reads the input's four-sample mean
      (nulls at 12 and 24 kHz) through a 24-tap Kaiser low-pass at every other sample
      (passes to ~2.5 kHz, about -40 dB from 4.5 kHz), the treble lift and the low-band cut
      both inside it, and drives 2 and 3 use their kernels at dilation 2 (a null at 12 kHz).
      The stronger lift into the band it passes, and the clipping itself, keep them bright.
      4. The tone stack splits the last stage's signal s by two low-passes: three smoothing
         kernels (dilations 1, 2, 4; about 2 kHz) and three box averages (about 330 Hz).
         The head sums treble (s - lpA), mid (lpA - lpB) and bass (lpB) with the voicing's
         weights: the dilated convolutions filter, the 1x1 mixers route, the head mixes.
      5. Two more box averages (dilations 64, 256) and a two-tap one (1024) estimate the
         DC of s, which the head subtracts: the bias's offset never reaches the output.
    Rest values (tanh of the biases) are removed by the 1x1 mixers' biases and the head bias,
    so silence in gives silence out. The head's scale is left to the level step. */
class PreampDesigner
{
public:
    [[nodiscard]] static WaveNetSketch design (const PreampVoicing& voicing, int gainPosition);

    static constexpr double linearScale = 0.02;
};
} // namespace vesper::factory
