#include "tools/factory/PreampVoicing.h"

#include <cmath>

namespace vesper::factory
{
double PreampVoicing::firstDriveAt (int position) const
{
    // Linear in dB around the knob's middle, 5.
    const double offsetDb = (static_cast<double> (position) - 5.0) / 10.0 * knobSpanDb;
    return firstDrive * std::pow (10.0, offsetDb / 20.0);
}

const std::vector<PreampVoicing>& factoryVoicings()
{
    static const std::vector<PreampVoicing> voicings = [] {
        std::vector<PreampVoicing> list (4);

        auto& clean = list[0];
        clean.name = "Nova Clean";
        clean.rigId = "x88-ir-normal-bae8";
        clean.toneType = "clean";
        clean.voicing = "round clean: nearly linear drive, a gentle mid scoop and soft treble";
        clean.gainPositions = { 2, 5, 8 };
        clean.knobSpanDb = 10.0;
        clean.firstDrive = 0.7;
        clean.brightness = 0.2;
        clean.bassWeight = 1.0;
        clean.midWeight = 0.8;
        clean.trebleWeight = 0.9;

        auto& edge = list[1];
        edge.name = "Nova Edge";
        edge.rigId = "x88-ir-altered-c14c";
        edge.toneType = "edge";
        edge.voicing = "edge of breakup: one warm stage that rounds off the picking peaks";
        edge.gainPositions = { 2, 4, 6, 8 };
        edge.knobSpanDb = 14.0;
        edge.firstDrive = 2.5;
        edge.tightness = 0.2;
        edge.brightness = 0.2;
        edge.asymmetry = 0.1;
        edge.bassWeight = 0.9;
        edge.midWeight = 1.0;
        edge.trebleWeight = 0.9;

        auto& crunch = list[2];
        crunch.name = "Nova Crunch";
        crunch.rigId = "x88-ir-crunch-2abb";
        crunch.toneType = "crunch";
        crunch.voicing = "crunch: two stages, a pushed midrange and a slightly tightened low end";
        crunch.gainPositions = { 0, 3, 5, 7, 10 };
        crunch.knobSpanDb = 16.0;
        crunch.firstDrive = 5.0;
        crunch.secondDrive = 2.0;
        crunch.tightness = 0.4;
        crunch.brightness = 1.2;
        crunch.asymmetry = 0.15;
        crunch.rollOff = true;
        crunch.bassWeight = 0.85;
        crunch.midWeight = 1.2;
        crunch.trebleWeight = 1.0;

        auto& high = list[3];
        high.name = "Nova Hi-Gain";
        high.rigId = "x88-ir-overdrive-0344";
        high.toneType = "hi-gain";
        high.voicing = "high gain: three stages on a tight, bright input, scooped mids, strong compression";
        high.gainPositions = { 0, 3, 5, 7, 10 };
        high.knobSpanDb = 16.0;
        high.firstDrive = 9.0;
        high.secondDrive = 3.0;
        high.thirdDrive = 2.5;
        high.tightness = 0.75;
        high.brightness = 2.0;
        high.asymmetry = 0.1;
        high.rollOff = true;
        high.bassWeight = 0.9;
        high.midWeight = 0.6;
        high.trebleWeight = 2.2;
        return list;
    }();
    return voicings;
}
} // namespace vesper::factory
