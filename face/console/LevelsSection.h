#pragma once

#include "face/console/SectionContext.h"
#include "face/panels/LearnGlass.h"
#include "face/tuner/TunerFace.h"
#include "face/widgets/ColumnFader.h"
#include "face/widgets/Lamp.h"
#include "face/widgets/Legend.h"
#include "face/widgets/SegmentMeter.h"

#include <functional>

namespace meridian
{
class GateLearner;
}

namespace meridian::face
{
/** The level column: the input and output faders and meters, the clip, gate and limiter lamps,
    the tuner face, the GATE and limiter doors with the gate switch and the learn glass, and the
    menus of the tuner, the gate, the output and the input. Message thread. */
class LevelsSection
{
public:
    LevelsSection (const SectionContext& context, GateLearner& gateLearner);

    /** Faders, meters, the tuner face and the four lamps on the board. */
    void addColumn (juce::Component& board);
    /** The learn glass over the tuner, hidden. */
    void addLearnGlass (juce::Component& board);
    /** The two doors, each turned about its centre by its angle. */
    void addDoors (juce::Component& board);
    /** Both faders on their trims; the input fader's menu is `inputMenu`. */
    void bind (std::function<void()> inputMenu);
    /** The tuner's watches and first state, and both faders' bubbles. */
    void watchTuner();

    void refreshTunerFace();
    void toggleTuner();
    void toggleGate();

    void fillTunerMenu (juce::PopupMenu& menu);
    void fillOutputMenu (juce::PopupMenu& menu);
    void fillGateMenu (juce::PopupMenu& menu);
    /** The input routing lines; false when there is nothing to choose. */
    bool addInputLines (juce::PopupMenu& menu, bool withHeader);
    /** The input sub-menu's title after "IN  ". */
    juce::String inputTitle();
    void showTunerMenu();
    void showOutputMenu();
    void showGateMenu();
    /** The input lines as a menu; false, showing nothing, when there are none. */
    bool showInputMenu();

    ColumnFader inFader, outFader;
    SegmentMeter inMeter, outMeter;
    Lamp inClipLamp, outClipLamp, gateLamp, limiterLamp;
    Legend gateDoor, limiterDoor;
    TunerFace tunerFace;
    LearnGlass learnGlass;

private:
    /** A menu item writing `plain` to `id` as one gesture. */
    void addWrite (juce::PopupMenu& menu, const juce::String& text, bool ticked, const char* id, float plain, bool enabled = true);

    AmpProcessor& processor;
    GateLearner& gateLearner;
    const ConsolePlaces& places;
    const ConsoleLook& look;
    ConsoleBindings& bindings;
    SectionHost& host;
};
} // namespace meridian::face
