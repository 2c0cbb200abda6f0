#pragma once

#include <string>
#include <vector>

namespace vesper::factory
{
/** What one factory preamp is meant to be: its names, the knob positions it is captured at
    and the few numbers the designer turns into weights. Drive gains are linear factors at
    the knob's middle position; a gain of 0 leaves that stage clean (a linear pass). */
struct PreampVoicing
{
    std::string name;     // display name, also the package file stem
    std::string rigId;    // the channel device id
    std::string toneType; // "clean", "edge", "crunch", "hi-gain"
    std::string voicing;  // one line on the intended sound
    std::vector<int> gainPositions;
    double knobSpanDb = 12.0; // drive change from the lowest to the highest position
    double firstDrive = 1.0;
    double secondDrive = 0.0;
    double thirdDrive = 0.0;
    double tightness = 0.0; // share of the input's lows (below ~300 Hz) removed before clipping
    double brightness = 0.0; // difference pre-emphasis into the first stage (over two samples under a roll-off)
    double asymmetry = 0.0;  // bias before the first tanh: even harmonics
    bool rollOff = false;    // a sharp low-pass before the clipping stages (see PreampDesigner)
    double bassWeight = 1.0;
    double midWeight = 1.0;
    double trebleWeight = 1.0;

    /** First-stage drive at a knob position of 0 … 10. */
    [[nodiscard]] double firstDriveAt (int position) const;
};

/** The four channel preamps in channel order: clean, edge of breakup, crunch, high gain. */
[[nodiscard]] const std::vector<PreampVoicing>& factoryVoicings();

/** The family the four share, so the device list groups them in tone order. */
inline constexpr const char* factoryFamilyId = "vesper-nova";
} // namespace vesper::factory
