#pragma once

#include "tools/factory/ToneStack.h"

#include <string>
#include <vector>

namespace vesper::factory
{
/** What one factory preamp is meant to be: its names, the knob positions it is captured at
    and the parts the designer turns into weights (see PreampDesigner). Drives are linear
    factors at the knob's middle position; a later stage with no drive is left out. */
struct PreampVoicing
{
    std::string name;     // display name, also the package file stem
    std::string rigId;    // the channel device id
    std::string toneType; // "clean", "edge", "crunch", "hi-gain"
    std::string voicing;  // one line on the intended sound
    std::vector<int> gainPositions;
    double knobSpanDb = 12.0; // drive change from the lowest to the highest position

    // Into the first stage.
    double tightness = 0.0;  // share of the input below ~260 Hz taken out
    double brightDb = 0.0;   // treble shelf
    double brightHz = 2000.0;
    double inputCutHz = 0.0; // a gentle low-pass (0: none)
    int firstStageTaps = 15; // length of the kernels into the first stage and the exciter

    // The stages.
    double firstDrive = 1.0;
    double secondDrive = 0.0;
    double thirdDrive = 0.0;
    double asymmetry = 0.0; // bias of the first stage: even harmonics
    double exciterDrive = 0.0; // a second, treble-only clipper beside the first stage (0: none)
    double exciterHz = 3000.0;
    double exciterMix = 0.0;   // its share of the output
    double stageBrightDb = 0.0; // treble shelf into each later stage (0: a plain [1/4 1/2 1/4] smoothing)
    double stageBrightHz = 3000.0;

    // After the stages: the tone stack and the output.
    ToneStack::Parts stack = ToneStack::british;
    double bass = 0.5;
    double middle = 0.5;
    double treble = 0.5;
    double presenceDb = 0.0; // shelf above presenceHz
    double presenceHz = 3000.0;
    double outputCutHz = 12000.0; // the output's roll-off
    double topCutHz = 0.0;        // a steeper cut above the top band, where only folded harmonics lie (0: none)
    double couplingHz = 40.0;     // the output's high-pass

    /** First-stage drive at a knob position of 0 … 10. */
    [[nodiscard]] double firstDriveAt (int position) const;
};

/** The four channel preamps in channel order: clean, edge of breakup, crunch, high gain. */
[[nodiscard]] const std::vector<PreampVoicing>& factoryVoicings();

/** The family the four share, so the device list groups them in tone order. */
inline constexpr const char* factoryFamilyId = "vesper-nova";
} // namespace vesper::factory
