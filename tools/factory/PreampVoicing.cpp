/*
 * Holds the numbers behind the four factory preamps and turns a knob position into a first-stage
 * drive. The table is built once, on the first call of factoryVoicings, and then handed out by
 * const reference. A field that an entry does not set keeps its default from the struct, and for
 * several fields that default means the part is left out. RigDocument walks an entry's
 * gainPositions to list its captures, and firstDriveAt gives the drive that belongs to such a
 * position.
 */
#include "tools/factory/PreampVoicing.h"

#include <cmath>

namespace vesper::factory
{
// The position is not clamped, so a value outside 0 to 10 simply extends the line. knobSpanDb is
// the whole travel from 0 to 10, so either end lies half of it away from firstDrive.
double PreampVoicing::firstDriveAt (int position) const
{
    // Linear in dB around the knob's middle, 5.
    const double offsetDb = (static_cast<double> (position) - 5.0) / 10.0 * knobSpanDb;
    // For "Nova Clean" at position 2 the offset is -0.3 x 3 = -0.9 dB, a factor of about 0.90, so
    // the drive falls from 1.27 to about 1.15. At position 5 the factor is exactly 1.
    return firstDrive * std::pow (10.0, offsetDb / 20.0);
}

const std::vector<PreampVoicing>& factoryVoicings()
{
    // The vector gets its final size before the references below are taken into it. Appending
    // entries while those references are in use could reallocate the storage and leave them
    // dangling.
    static const std::vector<PreampVoicing> voicings = [] {
        std::vector<PreampVoicing> list (4);

        // One stage, since secondDrive and thirdDrive stay 0. This is the one entry that sets its
        // own tone stack; the others keep the British default.
        auto& clean = list[0];
        clean.name = "Nova Clean";
        clean.rigId = "x88-ir-normal-bae8";
        clean.toneType = "clean";
        clean.voicing = "round clean: one soft stage on a bright input with a bright clipper beside it for the pick's edge, the American tone stack";
        clean.gainPositions = { 2, 5, 8 };
        clean.knobSpanDb = 3.00;
        clean.brightDb = 5.27;
        clean.brightHz = 2250.0;
        clean.firstDrive = 1.27;
        clean.asymmetry = 0.208;
        clean.exciterDrive = 26.5;
        clean.exciterHz = 800.0;
        clean.exciterMix = 0.0366;
        clean.bass = 0.252;
        clean.middle = 0.633;
        clean.treble = 0.748;
        clean.presenceDb = 7.34;
        clean.presenceHz = 5560.0;
        clean.outputCutHz = 9120.0;
        clean.topCutHz = 9830.0;
        clean.couplingHz = 68.3;
        clean.stack = ToneStack::american;

        // Position 5 is not among the captured ones, so no capture has firstDrive itself: the four
        // lie at -0.9, -0.3, +0.3 and +0.9 dB around it.
        auto& edge = list[1];
        edge.name = "Nova Edge";
        edge.rigId = "x88-ir-altered-c14c";
        edge.toneType = "edge";
        edge.voicing = "edge of breakup: one warm stage on a lightly tightened input, a bright clipper beside it, the British tone stack";
        edge.gainPositions = { 2, 4, 6, 8 };
        edge.knobSpanDb = 3.00;
        edge.tightness = 0.0100;
        edge.brightDb = 3.04;
        edge.brightHz = 690.0;
        edge.firstDrive = 3.28;
        edge.asymmetry = 0.0027;
        edge.exciterDrive = 114.1;
        edge.exciterHz = 1520.0;
        edge.exciterMix = 0.0298;
        edge.bass = 0.202;
        edge.middle = 0.366;
        edge.treble = 0.924;
        edge.presenceDb = 6.36;
        edge.presenceHz = 2820.0;
        edge.outputCutHz = 10220.0;
        edge.topCutHz = 9220.0;
        edge.couplingHz = 67.1;

        // The deep shelf cut and the low input cut belong together with the large presenceDb,
        // which restores that treble after clipping; change one and the other needs matching.
        // exciterDrive stays 0, so there is no second clipper here.
        auto& crunch = list[2];
        crunch.name = "Nova Crunch";
        crunch.rigId = "x88-ir-crunch-2abb";
        crunch.toneType = "crunch";
        crunch.voicing = "crunch: two asymmetric stages on a tight input whose top is kept off the clippers and given back by the presence";
        crunch.gainPositions = { 0, 3, 5, 7, 10 };
        crunch.knobSpanDb = 3.00;
        crunch.tightness = 0.597;
        crunch.brightDb = -33.1;
        crunch.brightHz = 4170.0;
        crunch.inputCutHz = 1450.0;
        crunch.firstDrive = 15.0;
        crunch.secondDrive = 2.60;
        crunch.asymmetry = 0.600;
        crunch.bass = 0.872;
        crunch.middle = 0.579;
        crunch.treble = 0.237;
        crunch.presenceDb = 20.8;
        crunch.presenceHz = 1580.0;
        crunch.outputCutHz = 4520.0;
        crunch.topCutHz = 9050.0;
        crunch.couplingHz = 94.1;

        // The one entry with three stages, and the one that sets stageBrightDb, which acts between
        // them. It also raises firstStageTaps from 15 to 47, which lengthens the exciter's kernel
        // as well.
        auto& high = list[3];
        high.name = "Nova Hi-Gain";
        high.rigId = "x88-ir-overdrive-0344";
        high.toneType = "hi-gain";
        high.voicing = "high gain: three stages on a tight input, treble kept off the first clipper and lifted between the later ones, scooped mids";
        high.gainPositions = { 0, 3, 5, 7, 10 };
        high.knobSpanDb = 3.22;
        high.tightness = 0.713;
        high.brightDb = -10.4;
        high.brightHz = 3790.0;
        high.inputCutHz = 3400.0;
        high.firstStageTaps = 47;
        high.firstDrive = 13.9;
        high.secondDrive = 1.23;
        high.thirdDrive = 1.89;
        high.asymmetry = 0.0166;
        high.exciterDrive = 10.8;
        high.exciterHz = 1880.0;
        high.exciterMix = 0.0819;
        high.stageBrightDb = 2.73;
        high.stageBrightHz = 2340.0;
        high.bass = 0.901;
        high.middle = 0.184;
        high.treble = 1.00;
        high.presenceDb = 3.76;
        high.presenceHz = 3960.0;
        high.outputCutHz = 16820.0;
        high.topCutHz = 6620.0;
        high.couplingHz = 130.0;
        return list;
    }();
    return voicings;
}
} // namespace vesper::factory
