/*
 * Places the faders, meters, lamps, tuner face and the gate and limiter doors, and fills the
 * tuner, output, gate and input menus. Meters and lamps poll the processor's atomics through
 * functions given in the constructor, while faders and most menu entries write parameters through
 * the bindings. The tuner's reference pitch and display mode are not parameters: they are changed
 * through references and kept as settings by the host. Each show method ends a tap run and builds
 * its menu from the values of that moment.
 */
#include "face/console/LevelsSection.h"

#include "appkit/SettingsStore.h"
#include "appkit/StandaloneHost.h"
#include "dsp/effects/dynamics/GateLearner.h"
#include "dsp/tuner/TunerSettings.h"
#include "face/console/ConsoleBindings.h"
#include "face/console/MenuChoice.h"
#include "face/console/SectionHost.h"
#include "face/console/SectionTools.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/SettingsStoreReader.h"
#include "resources/ChoiceLists.h"
#include "resources/Palette.h"
#include "resources/ParameterIds.h"
#include "resources/SettingsKeys.h"

#include <cmath>

namespace meridian::face
{
namespace
{
const juce::Colour clipRed { 0xffff4646u };
constexpr int referencePitches[] = { 432, 436, 437, 438, 439, 440, 441, 442, 443, 444, 445 };
// The ends of this list are the limits fillOutputMenu() clamps to; change them together.
constexpr float ceilings[] = { -0.1f, -0.3f, -0.5f, -1.0f, -2.0f, -3.0f };

// Reading consumes the flag, so each flag can serve one lamp only: a second reader would miss
// clips the first has taken.
float exchangeFlag (const std::atomic<bool>& flag)
{
    // The lamp clears the flag it reads, so a clip between two ticks shows once.
    return const_cast<std::atomic<bool>&> (flag).exchange (false, std::memory_order_relaxed) ? 1.0f : 0.0f;
}

/** The gate's attenuation over 20 dB; dark while the gate is off, whose gain nobody publishes. */
float gateLampLevel (const dsp::ChainMeters& meters, const std::atomic<float>* gateOn)
{
    // A null pointer means there is no gate switch to ask, and the level is then shown as if the
    // gate were on.
    if (gateOn != nullptr && gateOn->load (std::memory_order_relaxed) < 0.5f)
        return 0.0f;
    // -10 dB gives 0.5, -20 dB and below give 1, and a positive level is clamped to 0.
    return juce::jlimit (0.0f, 1.0f, meters.gateLevelDb.load (std::memory_order_relaxed) / -20.0f);
}

SettingsRead settingsRead (AmpProcessor& processor)
{
    return settingsReadFor (quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText()));
}

// Both functions return references, so a menu entry can assign the new value directly; keeping it
// as a setting is a separate call.
int& referenceHz (AmpProcessor& processor) { return tunerReferenceHz (processor.getProduct().keyText(), settingsRead (processor)); }
int& displayMode (AmpProcessor& processor) { return tunerDisplayMode (processor.getProduct().keyText(), settingsRead (processor)); }

juce::String displayName (int mode)
{
    // Any mode other than 1 to 3 is named Needle. The menu offers only 0 and 1, but its title can
    // still name a stored 2 or 3.
    switch (mode)
    {
        case 3: return "Auto";
        case 2: return "Poly";
        case 1: return "Strobe";
        default: return "Needle";
    }
}

/** The stand-alone host when its input picker lists the device's inputs, else null. */
quillmark::appkit::StandaloneHost* inputPickingHost()
{
    // The holder can be null, so callers get null both without a host and with one that does not
    // pick inputs.
    auto* host = quillmark::appkit::StandaloneHost::currentHolder;
    return host != nullptr && host->picksInputs() ? host : nullptr;
}

/** A current value out of the items' range ticks the nearest end item. */
float tickedValue (float value, float low, float high) { return juce::jlimit (low, high, value); }
} // namespace

// The meter and lamp functions hold references to the processor's meters, so the processor must
// outlive these widgets. The limiter lamp is full at 3 dB of reduction: -1.5 dB gives 0.5.
LevelsSection::LevelsSection (const SectionContext& context, GateLearner& gateLearnerIn)
    : inFader (context.look.faderCap), outFader (context.look.faderCap),
      inMeter ([&m = context.processor.meters()] { return m.inputLevelDb.load (std::memory_order_relaxed); }),
      outMeter ([&m = context.processor.meters()] { return m.outputLevelDb.load (std::memory_order_relaxed); }),
      inClipLamp (context.look.lamps[0], [&m = context.processor.meters()] { return exchangeFlag (m.inputClip); }, 1000.0, 500.0),
      outClipLamp (context.look.lamps[1], [&m = context.processor.meters()] { return exchangeFlag (m.outputClip); }, 1000.0, 500.0),
      gateLamp (context.look.lamps[2], [&m = context.processor.meters(), on = context.processor.parameterState().getRawParameterValue (ids::gateOn)]
                { return gateLampLevel (m, on); }, 150.0, 350.0),
      limiterLamp (context.look.lamps[3], [&m = context.processor.meters()]
                   { return juce::jlimit (0.0f, 1.0f, m.limiterReductionDb.load (std::memory_order_relaxed) / -3.0f); }, 300.0, 400.0),
      gateDoor (legendPx), limiterDoor (legendPx),
      tunerFace (&context.processor.getNeedle(), &context.processor.getStrobe()),
      learnGlass (gateLearnerIn),
      processor (context.processor),
      gateLearner (gateLearnerIn),
      places (context.places),
      look (context.look),
      bindings (context.bindings),
      host (context.host)
{
}

void LevelsSection::addColumn (juce::Component& board)
{
    for (auto* fader : { &inFader, &outFader })
    {
        fader->capWidth = places.faderCapLength;
        fader->capHeightScale = places.faderCapSquash;
        fader->glowColour = look.handLight;
        board.addAndMakeVisible (*fader);
    }
    inFader.setBounds (stageBounds (places.inFader));
    outFader.setBounds (stageBounds (places.outFader));
    for (auto* meter : { &inMeter, &outMeter })
    {
        meter->dotCount = places.meterDotCount;
        meter->dotSize = places.meterDotSize;
        board.addAndMakeVisible (*meter);
    }
    inMeter.setBounds (stageBounds (places.inMeter));
    outMeter.setBounds (stageBounds (places.outMeter));
    board.addAndMakeVisible (tunerFace);
    tunerFace.setBounds (stageBounds (places.tuner));
    // The order matches places.lamps and the look.lamps indices in the constructor. The colour
    // test below needs the two clip lamps to come first.
    Lamp* lamps[] = { &inClipLamp, &outClipLamp, &gateLamp, &limiterLamp };
    for (int i = 0; i < 4; ++i)
    {
        lamps[i]->dotSize = places.lampDot;
        lamps[i]->colour = i < 2 ? clipRed : facePalette::orange;
        board.addAndMakeVisible (*lamps[i]);
        lamps[i]->setBounds (stageBounds (places.lamps[(size_t) i]));
    }
}

void LevelsSection::addLearnGlass (juce::Component& board)
{
    // Starts hidden in the tuner's own place. JUCE draws later children in front, so this has to
    // follow addColumn() for the glass to cover the tuner.
    board.addChildComponent (learnGlass);
    learnGlass.setBounds (stageBounds (places.tuner));
}

void LevelsSection::addDoors (juce::Component& board)
{
    auto place = [this, &board] (Legend& door, juce::Rectangle<float> bounds, float angle)
    {
        inkLegend (door, look.ink);
        door.thickness = look.ink.weight * 1.6f;
        // The words keep an alpha of at least 0.85: a look with 0.7 is raised to 0.85, one with
        // 0.9 keeps its own.
        door.valueColour = look.ink.words.withAlpha (std::max (look.ink.leastAlpha, 0.85f));
        door.squeezeToFit = places.doorWordsFit;
        board.addAndMakeVisible (door);
        door.setBounds (stageBounds (bounds));
        // A NaN or infinite angle would make the door vanish: it stands upright instead.
        if (std::isfinite (angle) && angle != 0.0f)
            door.setTransform (juce::AffineTransform::rotation (angle, bounds.getCentreX(), bounds.getCentreY()));
    };
    gateDoor.value = "GATE";
    gateDoor.onClick = [this] { showGateMenu(); };
    place (gateDoor, places.gateDoor, places.gateDoorAngle);
    limiterDoor.value = places.limiterWord;
    limiterDoor.onClick = [this] { showOutputMenu(); };
    place (limiterDoor, places.limiterDoor, places.limiterDoorAngle);
}

void LevelsSection::bind (std::function<void()> inputMenu)
{
    bindings.attach (outFader, ids::outTrim);
    bindings.attach (inFader, ids::inTrim);
    // The caller supplies the input fader's menu; the output fader opens the same limiter menu as
    // the limiter door.
    inFader.onPopup = std::move (inputMenu);
    outFader.onPopup = [this] { showOutputMenu(); };
}

void LevelsSection::watchTuner()
{
    bindings.watchParameter (ids::tunerOn, [this] (float) { refreshTunerFace(); });
    bindings.watchParameter (ids::tunerMute, [this] (float) { refreshTunerFace(); });
    // Brings the face in line at once, since the watches are there for later changes.
    refreshTunerFace();
    auto say = [this] (const juce::String& text, juce::Point<float> at) { host.say (text, at); };
    // The trim is read inside the function, so the text gives the value at the time it is asked
    // for.
    sayLeverAs (inFader, "INPUT", [this] { return leverText (bindings.plainValue (ids::inTrim)); }, say);
    sayLeverAs (outFader, "OUTPUT", [this] { return leverText (bindings.plainValue (ids::outTrim)); }, say);
}

void LevelsSection::refreshTunerFace()
{
    const bool on = bindings.plainValue (ids::tunerOn) > 0.5f;
    // Mute counts only while the tuner is on; with the tuner off, a stored mute is not shown on
    // the face.
    const bool mute = on && bindings.plainValue (ids::tunerMute) > 0.5f;
    // Two watches lead here, so a call that changes neither flag skips the repaint.
    if (on == tunerFace.isOn && mute == tunerFace.isMuted)
        return;
    tunerFace.isOn = on;
    tunerFace.isMuted = mute;
    tunerFace.repaint();
}

void LevelsSection::toggleTuner()
{
    if (processor.parameterState().getParameter (ids::tunerOn) != nullptr)
        bindings.write (ids::tunerOn, bindings.plainValue (ids::tunerOn) > 0.5f ? 0.0f : 1.0f);
}

void LevelsSection::toggleGate()
{
    host.endTapRun();
    // The text below reads the parameter again after this write, so it names the state the gate is
    // in and not the one requested.
    bindings.writeBare (ids::gateOn, bindings.plainValue (ids::gateOn) > 0.5f ? 0.0f : 1.0f);
    const auto door = places.gateDoor;
    host.sayForAMoment ({ door.getCentreX(), door.getY() - 22.0f }, bindings.plainValue (ids::gateOn) > 0.5f ? "GATE ON" : "GATE OFF");
}

void LevelsSection::addWrite (juce::PopupMenu& menu, const juce::String& text, bool ticked, const char* id, float plain, bool enabled)
{
    // The entry keeps the id pointer and not a copy of its text, so id must point to a string that
    // lives as long as the menu, as the constants in ids do.
    addChoice (menu, host.editor(), text, ticked, [this, id, plain] { bindings.write (id, plain); }, enabled);
}

void LevelsSection::fillTunerMenu (juce::PopupMenu& menu)
{
    const bool on = bindings.plainValue (ids::tunerOn) > 0.5f;
    const bool mute = bindings.plainValue (ids::tunerMute) > 0.5f;
    menu.addSectionHeader ("TUNER");
    // The value to write is fixed when the menu is built: the opposite of the state shown by the
    // tick.
    addWrite (menu, "On", on, ids::tunerOn, on ? 0.0f : 1.0f);
    // Disabled while the tuner is off, though the tick still shows the stored value.
    addWrite (menu, "Mute the amp", mute, ids::tunerMute, mute ? 0.0f : 1.0f, on);

    // The stored pitch is normalised first, so that it can match an entry of the list.
    const int reference = normaliseTunerReferenceHz (referenceHz (processor));
    juce::PopupMenu references;
    for (int hz : referencePitches)
        addChoice (references, host.editor(), juce::String (hz) + " Hz", hz == reference, [this, hz]
        {
            const int snapped = normaliseTunerReferenceHz (hz);
            // The assignment changes the value in use and keepSetting() stores it; the two must
            // get the same snapped number.
            referenceHz (processor) = snapped;
            host.keepSetting (settingsKeys::tuner_reference_hz, snapped);
        });
    menu.addSubMenu ("Reference  A = " + juce::String (reference) + " Hz", references);

    const int display = displayMode (processor);
    juce::PopupMenu displays;
    // A stored mode of 2 or 3 ticks neither entry, while the submenu's title still names it.
    for (int mode : { 0, 1 })
        addChoice (displays, host.editor(), displayName (mode), display == mode, [this, mode]
        {
            displayMode (processor) = mode;
            host.keepSetting (settingsKeys::tuner_display, mode);
        });
    menu.addSubMenu ("Display  " + displayName (display), displays);
}

void LevelsSection::fillOutputMenu (juce::PopupMenu& menu)
{
    const bool on = bindings.plainValue (ids::limiterOn) > 0.5f;
    menu.addSectionHeader ("LIMITER");
    addWrite (menu, "On", on, ids::limiterOn, on ? 0.0f : 1.0f);
    menu.addSectionHeader ("CEILING");
    // A value of -6 dB is treated as -3 dB and ticks the last entry.
    const float ceiling = tickedValue (bindings.plainValue (ids::limiterCeiling), -3.0f, -0.1f);
    // The tolerance is half of the 0.1 dB shown, plus a little for float rounding. -0.34 ticks
    // -0.3, while -0.4 lies 0.1 from its nearest entry and ticks none. Entries are at least 0.2
    // apart, so no two are ticked together.
    for (float v : ceilings)
        addWrite (menu, juce::String (v, 1) + " dB", std::abs (ceiling - v) <= 0.05f + 1.0e-4f, ids::limiterCeiling, v, on);
}

void LevelsSection::fillGateMenu (juce::PopupMenu& menu)
{
    const bool on = bindings.plainValue (ids::gateOn) > 0.5f;
    menu.addSectionHeader ("GATE");
    addChoice (menu, host.editor(), "Learn", gateLearner.isRunning(), [this] { gateLearner.start(); });
    addWrite (menu, "On", on, ids::gateOn, on ? 0.0f : 1.0f);

    const int t = juce::roundToInt (tickedValue (bindings.plainValue (ids::gateThreshold), -80.0f, -10.0f));
    juce::PopupMenu thresholds;
    // A distance below 3 in steps of 5 gives every whole number from -80 to -10 exactly one tick:
    // -43 is 2 from -45 and 3 from -40, so -45 is ticked. The submenu's title still shows -43.
    for (int v = -80; v <= -10; v += 5)
        addWrite (thresholds, juce::String (v) + " dB", std::abs (t - v) < 3, ids::gateThreshold, (float) v);
    menu.addSubMenu ("Threshold  " + juce::String (t) + " dB", thresholds, on);

    const auto addChoiceList = [this, &menu, on] (const juce::String& title, const juce::StringArray& names, const char* id)
    {
        // Left unclamped for the tick and clamped for the title: an index outside the list ticks
        // nothing, yet the title names the nearest end entry.
        const int current = juce::roundToInt (bindings.plainValue (id));
        juce::PopupMenu sub;
        for (int i = 0; i < names.size(); ++i)
            addWrite (sub, names[i], i == current, id, (float) i);
        menu.addSubMenu (title + names[juce::jlimit (0, names.size() - 1, current)], sub, on);
    };
    addChoiceList ("Closes  ", gateDecayChoices, ids::gateDecay);
    addChoiceList ("Mutes at  ", gatePosChoices, ids::gatePos);
}

juce::String LevelsSection::inputTitle()
{
    // A stand-alone host that picks inputs labels them itself; the processor's channel labels
    // serve the other cases.
    if (auto* picking = isStandalone (processor) ? inputPickingHost() : nullptr)
        return picking->inputLabel();
    // The channel choice applies to a bass product in any mode, and to others unless the stereo
    // mode is 1. addInputLines() uses the same condition to enable its entries.
    const bool enabled = processor.getProduct().isBass() || juce::roundToInt (bindings.plainValue (ids::stereoMode)) != 1;
    return enabled ? inputChannelLabels[juce::jlimit (0, inputChannelLabels.size() - 1, processor.getInputChannel())]
                   : juce::String ("both, in Stereo");
}

bool LevelsSection::addInputLines (juce::PopupMenu& menu, bool withHeader)
{
    if (auto* picking = isStandalone (processor) ? inputPickingHost() : nullptr)
        return picking->addInputList (menu, withHeader);
    // With a single input channel there is nothing to choose; false tells the caller that the menu
    // got no lines.
    if (processor.getTotalNumInputChannels() <= 1)
        return false;
    const bool enabled = processor.getProduct().isBass() || juce::roundToInt (bindings.plainValue (ids::stereoMode)) != 1;
    const int current = processor.getInputChannel();
    if (withHeader)
        menu.addSectionHeader ("IN  " + inputTitle());
    // While the choice does not apply, the entries are disabled and none is ticked, whatever
    // channel is stored.
    for (int i = 0; i < inputChannelLabels.size(); ++i)
        addChoice (menu, host.editor(), inputChannelLabels[i] + (i == 2 ? ", combs a DI with a mic" : ""), enabled && i == current,
                   [this, i] { (void) processor.setInputChannel (i); }, enabled);
    return true;
}

void LevelsSection::showTunerMenu()
{
    host.endTapRun();
    juce::PopupMenu menu;
    fillTunerMenu (menu);
    host.showMenu (std::move (menu), menuAtMouse());
}

void LevelsSection::showOutputMenu()
{
    host.endTapRun();
    juce::PopupMenu menu;
    fillOutputMenu (menu);
    host.showMenu (std::move (menu), menuAtMouse());
}

void LevelsSection::showGateMenu()
{
    host.endTapRun();
    juce::PopupMenu menu;
    fillGateMenu (menu);
    host.showMenu (std::move (menu), menuAtMouse());
}

bool LevelsSection::showInputMenu()
{
    // The tap run ends even when no menu follows.
    host.endTapRun();
    juce::PopupMenu menu;
    // With no lines to show, no empty menu is opened, and the caller learns so from the false.
    if (! addInputLines (menu, true))
        return false;
    host.showMenu (std::move (menu), menuAtMouse());
    return true;
}
} // namespace meridian::face
