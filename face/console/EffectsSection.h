#pragma once

#include "face/console/BpmDrag.h"
#include "face/console/ConsoleAfter.h"
#include "face/console/DriveSmoothing.h"
#include "face/console/SectionContext.h"
#include "face/console/TapTempo.h"
#include "face/widgets/ArtKnob.h"
#include "face/widgets/Legend.h"
#include "face/widgets/PlateSlider.h"

#include <functional>
#include <memory>

namespace meridian::face
{
/** The effects row: the drive knob with its turns and capture save, the reverb and delay mix
    sliders, the REVERB legend and its menu, the DELAY row (tap tempo, the host's tempo, the
    division menu and the BPM drag) and the output boost levels. Message thread. */
class EffectsSection
{
public:
    explicit EffectsSection (const SectionContext& context);

    void addDriveKnob (juce::Component& board);
    /** The reverb and delay mix sliders, hidden in a face without effects. */
    void addSliders (juce::Component& board);
    /** The REVERB legend and the DELAY row, hidden in a face without effects. */
    void addLegends (juce::Component& board);
    /** Binds the drive knob and, with effects, both mix sliders; wires the drive knob's
        menu. */
    void bind();
    /** The tap run, the drive knob's snap, the BPM drag and the legends' watches and first texts. */
    void wire();
    /** The status tick's share: a drive snap that moved with its setting, a host tempo that came
        or went. */
    void tick();

    float snapDrive (float value) const;
    void setDriveSteps (bool inSteps);
    void fillDriveMenu (juce::PopupMenu& menu);
    void showDriveMenu();
    void saveCapture();

    void refreshDelayLegend();
    void followHostTempo();
    void fillDelayDivisionMenu (juce::PopupMenu& menu);
    void showDelayDivisionMenu();
    void tapTempo();
    void endTapRun();

    void refreshReverbLegend();
    void fillReverbMenu (juce::PopupMenu& menu);
    void showReverbMenu();
    /** "TURBO OUTPUT" and the levels -3 ... +9 dB of "out_boost". */
    void addBoostLevels (juce::PopupMenu& menu);

    ArtKnob driveKnob;
    std::unique_ptr<PlateSlider> reverbSlider, delaySlider;
    Legend reverbLegend, delayTitle, delayDivision, delayBpm;
    DriveSmoothing smoothing;
    bool tapMode = true;
    ConsoleAfter tapTimeout;
    std::function<double()> tapClock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    /** The capture save's chooser: calls back with the chosen file, or nothing on cancel. */
    std::function<void (const juce::File& initial, std::function<void (const juce::File&)> chosen)> chooseCaptureFile;

private:

    AmpProcessor& processor;
    const ConsolePlaces& places;
    const ConsoleLook& look;
    ConsoleBindings& bindings;
    SectionHost& host;
    std::unique_ptr<TapTempo> tapRun;
    BpmDrag bpmDrag;
    std::unique_ptr<juce::FileChooser> captureChooser;
};
} // namespace meridian::face
