#include "face/console/Console.h"

#include "appkit/SettingsStore.h"
#include "appkit/StandaloneHost.h"
#include "dsp/tuner/TunerSettings.h"
#include "face/panels/LoadBreakdown.h"
#include "face/panels/MidiPanel.h"
#include "processor/AmpProcessor.h"
#include "processor/DemoLoopTable.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/edition/SettingsStoreReader.h"
#include "resources/ChoiceLists.h"
#include "resources/MidiControllers.h"
#include "resources/ParameterIds.h"
#include "resources/SettingsKeys.h"

#include <cmath>

namespace meridian::face
{
namespace
{
constexpr int referencePitches[] = { 432, 436, 437, 438, 439, 440, 441, 442, 443, 444, 445 };
constexpr float ceilings[] = { -0.1f, -0.3f, -0.5f, -1.0f, -2.0f, -3.0f };

float plainOf (AmpProcessor& processor, const char* id)
{
    auto* p = processor.parameterState().getParameter (id);
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
}

bool isOn (AmpProcessor& processor, const char* id) { return plainOf (processor, id) > 0.5f; }

int choiceOf (AmpProcessor& processor, const char* id) { return juce::roundToInt (plainOf (processor, id)); }

/** The stand-alone host when its input picker lists the device's inputs, else null. */
quillmark::appkit::StandaloneHost* inputPickingHost()
{
    auto* host = quillmark::appkit::StandaloneHost::currentHolder;
    return host != nullptr && host->picksInputs() ? host : nullptr;
}

SettingsRead settingsRead (AmpProcessor& processor)
{
    return settingsReadFor (quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText()));
}

int& referenceHz (AmpProcessor& processor) { return tunerReferenceHz (processor.getProduct().keyText(), settingsRead (processor)); }
int& displayMode (AmpProcessor& processor) { return tunerDisplayMode (processor.getProduct().keyText(), settingsRead (processor)); }

juce::String displayName (int mode)
{
    switch (mode)
    {
        case 3: return "Auto";
        case 2: return "Poly";
        case 1: return "Strobe";
        default: return "Needle";
    }
}

/** A current value out of the items' range ticks the nearest end item. */
float tickedValue (float value, float low, float high) { return juce::jlimit (low, high, value); }

/** A MIDI value 0 … 127 as a tone knob position: 64 is the middle. */
float toneFromMidi (int v)
{
    return std::min (1.0f, v > 64 ? 0.5f + (float) (v - 64) * 0.5f / 63.0f : (float) v * 0.5f / 64.0f);
}

/** Whether any loop file of the edition's demo table is on this computer. */
bool hasDemoLoop (AmpProcessor& processor)
{
    const auto& table = demoLoops (processor.getProduct().isBass());
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                            .getChildFile (processor.demoLoopsFolder())
                            .getChildFile (table.folder);
    for (const auto& name : table.files)
        if (folder.getChildFile (name).existsAsFile())
            return true;
    return false;
}
} // namespace

void Console::showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options)
{
    menu.setLookAndFeel (&menuLook);
    menu.showMenuAsync (options);
}

void Console::fillTunerMenu (juce::PopupMenu& menu)
{
    const bool on = isOn (processor, ids::tunerOn);
    const bool mute = isOn (processor, ids::tunerMute);
    menu.addSectionHeader ("TUNER");
    addChoice (menu, *this, "On", on, [on] (Console& c) { c.bindings.write (ids::tunerOn, on ? 0.0f : 1.0f); });
    addChoice (menu, *this, "Mute the amp", mute, [mute] (Console& c) { c.bindings.write (ids::tunerMute, mute ? 0.0f : 1.0f); }, on);

    const int reference = normaliseTunerReferenceHz (referenceHz (processor));
    juce::PopupMenu references;
    for (int hz : referencePitches)
        addChoice (references, *this, juce::String (hz) + " Hz", hz == reference, [hz] (Console& c)
        {
            const int snapped = normaliseTunerReferenceHz (hz);
            referenceHz (c.processor) = snapped;
            c.keepSetting (settingsKeys::tuner_reference_hz, snapped);
        });
    menu.addSubMenu ("Reference  A = " + juce::String (reference) + " Hz", references);

    const int display = displayMode (processor);
    juce::PopupMenu displays;
    for (int mode : { 0, 1 })
        addChoice (displays, *this, displayName (mode), display == mode, [mode] (Console& c)
        {
            displayMode (c.processor) = mode;
            c.keepSetting (settingsKeys::tuner_display, mode);
        });
    menu.addSubMenu ("Display  " + displayName (display), displays);
}

void Console::fillOutputMenu (juce::PopupMenu& menu)
{
    const bool on = isOn (processor, ids::limiterOn);
    menu.addSectionHeader ("LIMITER");
    addChoice (menu, *this, "On", on, [on] (Console& c) { c.bindings.write (ids::limiterOn, on ? 0.0f : 1.0f); });
    menu.addSectionHeader ("CEILING");
    const float ceiling = tickedValue (plainOf (processor, ids::limiterCeiling), -3.0f, -0.1f);
    for (float v : ceilings)
        addChoice (menu, *this, juce::String (v, 1) + " dB", std::abs (ceiling - v) <= 0.05f + 1.0e-4f,
                   [v] (Console& c) { c.bindings.write (ids::limiterCeiling, v); }, on);
}

void Console::fillGateMenu (juce::PopupMenu& menu)
{
    const bool on = isOn (processor, ids::gateOn);
    menu.addSectionHeader ("GATE");
    addChoice (menu, *this, "Learn", gateLearner.isRunning(), [] (Console& c) { c.gateLearner.start(); });
    addChoice (menu, *this, "On", on, [on] (Console& c) { c.bindings.write (ids::gateOn, on ? 0.0f : 1.0f); });

    const int t = juce::roundToInt (tickedValue (plainOf (processor, ids::gateThreshold), -80.0f, -10.0f));
    juce::PopupMenu thresholds;
    for (int v = -80; v <= -10; v += 5)
        addChoice (thresholds, *this, juce::String (v) + " dB", std::abs (t - v) < 3,
                   [v] (Console& c) { c.bindings.write (ids::gateThreshold, (float) v); });
    menu.addSubMenu ("Threshold  " + juce::String (t) + " dB", thresholds, on);

    const auto addChoiceList = [this, &menu, on] (const juce::String& title, const juce::StringArray& names, const char* id)
    {
        const int current = choiceOf (processor, id);
        juce::PopupMenu sub;
        for (int i = 0; i < names.size(); ++i)
            addChoice (sub, *this, names[i], i == current, [id, i] (Console& c) { c.bindings.write (id, (float) i); });
        menu.addSubMenu (title + names[juce::jlimit (0, names.size() - 1, current)], sub, on);
    };
    addChoiceList ("Closes  ", gateDecayChoices, ids::gateDecay);
    addChoiceList ("Mutes at  ", gatePosChoices, ids::gatePos);
}

juce::String Console::inputTitle()
{
    if (auto* host = isStandalone() ? inputPickingHost() : nullptr)
        return host->inputLabel();
    const bool enabled = processor.getProduct().isBass() || choiceOf (processor, ids::stereoMode) != 1;
    return enabled ? inputChannelLabels[juce::jlimit (0, inputChannelLabels.size() - 1, processor.getInputChannel())]
                   : juce::String ("both, in Stereo");
}

bool Console::addInputLines (juce::PopupMenu& menu, bool withHeader)
{
    if (auto* host = isStandalone() ? inputPickingHost() : nullptr)
        return host->addInputList (menu, withHeader);
    if (processor.getTotalNumInputChannels() <= 1)
        return false;
    const bool enabled = processor.getProduct().isBass() || choiceOf (processor, ids::stereoMode) != 1;
    const int current = processor.getInputChannel();
    if (withHeader)
        menu.addSectionHeader ("IN  " + inputTitle());
    for (int i = 0; i < inputChannelLabels.size(); ++i)
        addChoice (menu, *this, inputChannelLabels[i] + (i == 2 ? ", combs a DI with a mic" : ""), enabled && i == current,
                   [i] (Console& c) { (void) c.processor.setInputChannel (i); }, enabled);
    return true;
}

void Console::fillSettingsMenu (juce::PopupMenu& menu)
{
    addWindowSections (menu);

    juce::PopupMenu inputs;
    if (addInputLines (inputs, false))
    {
        menu.addSectionHeader ("INPUT");
        menu.addSubMenu ("IN  " + inputTitle(), inputs);
    }

    juce::PopupMenu turns;
    const auto& names = consoleKeys::driveStepsChoices;
    for (int i = 0; i < names.size(); ++i)
        addChoice (turns, *this, names[i], driveSteps == (i == 1), [i] (Console& c) { c.setDriveSteps (i == 1); });
    menu.addSubMenu ("DRIVE turns  " + names[driveSteps ? 1 : 0], turns);

    menu.addSectionHeader ("OUTPUT");
    const int mode = choiceOf (processor, ids::stereoMode);
    for (int i = 0; i < stereoModeChoices.size(); ++i)
        addChoice (menu, *this, stereoModeChoices[i], i == mode, [i] (Console& c) { c.bindings.write (ids::stereoMode, (float) i); });

    menu.addSectionHeader ("GATE");
    addChoice (menu, *this, "Learn", gateLearner.isRunning(), [] (Console& c) { c.gateLearner.start(); });
    const bool gate = isOn (processor, ids::gateOn);
    addChoice (menu, *this, "On", gate, [gate] (Console& c) { c.bindings.write (ids::gateOn, gate ? 0.0f : 1.0f); });

    if (isStandalone())
    {
        addSeparatorOnce (menu);
        addChoice (menu, *this, "MIDI...", false, [] (Console& c)
        {
            c.showSheet (std::make_unique<MidiPanel> (c.processor.getProduct().keyText(), c.look.midiText));
        });
    }

    if (hasDemoLoop (processor))
    {
        auto& player = processor.getDemoPlayer();
        menu.addSectionHeader ("DEMO");
        addChoice (menu, *this, "Play", player.isPlaying(), [] (Console& c)
        {
            auto& demo = c.processor.getDemoPlayer();
            if (demo.isPlaying())
                demo.setPlaying (false); // stopping rewinds
            else
            {
                if (! demo.hasLoop())
                    (void) c.processor.loadDemoLoop (0);
                demo.setPlaying (true);
            }
        });
        const auto& titles = demoLoops (processor.getProduct().isBass()).titles;
        const int current = player.hasLoop() ? processor.getDemoLoopIndex() : 0;
        for (int i = 0; i < titles.size(); ++i)
            addChoice (menu, *this, titles[i], i == current, [i] (Console& c)
            {
                (void) c.processor.loadDemoLoop (std::max (0, i));
                c.processor.getDemoPlayer().setPlaying (true);
            });
    }
}

void Console::setDriveSteps (bool inSteps)
{
    driveSteps = inSteps;
    keepSetting (consoleKeys::drive_steps, inSteps);
    auto& history = processor.getHistory();
    history.beginTransaction();
    syncPreampSmooth();
    history.endTransaction();
    driveKnob.repaint();
}

void Console::syncPreampSmooth()
{
    if (smoothingOutOfLine())
        bindings.writeBareNormalised (ids::preampSmooth, driveSteps ? 0.0f : 1.0f);
}

void Console::showTunerMenu()
{
    endTapRun();
    juce::PopupMenu menu;
    fillTunerMenu (menu);
    showMenu (std::move (menu));
}

void Console::showOutputMenu()
{
    endTapRun();
    juce::PopupMenu menu;
    fillOutputMenu (menu);
    showMenu (std::move (menu));
}

void Console::showGateMenu()
{
    endTapRun();
    juce::PopupMenu menu;
    fillGateMenu (menu);
    showMenu (std::move (menu));
}

void Console::showSettingsMenu()
{
    endTapRun();
    juce::PopupMenu menu;
    fillSettingsMenu (menu);
    showMenu (std::move (menu));
}

void Console::showInputMenu()
{
    endTapRun();
    juce::PopupMenu menu;
    if (addInputLines (menu, true))
        showMenu (std::move (menu));
    else
        showSettingsMenu();
}

void Console::showLoadBreakdown()
{
    endTapRun();
    showSheet (std::make_unique<LoadBreakdown> (processor));
}

void Console::pollMidi()
{
    const int program = processor.takeMidiProgram();
    if (program >= 0)
        selectDevice (program);

    std::array<int, midi::controllerNumbers.size()> values {};
    bool any = false;
    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i] = processor.takeMidiController (midi::controllerNumbers[i]);
        any = any || values[i] >= 0;
    }
    if (! any)
        return;

    auto& history = processor.getHistory();
    history.beginTransaction();
    if (values[0] >= 0)
        setTurbo (values[0] > 63);
    if (values[1] >= 0)
        bindings.writeBareNormalised (ids::cabHpfOn, values[1] > 63 ? 1.0f : 0.0f);
    if (values[2] >= 0)
        bindings.writeBareNormalised (ids::cabLpfOn, values[2] > 63 ? 1.0f : 0.0f);
    if (values[3] >= 0)
        bindings.writeBareNormalised (ids::preampGain, std::min (1.0f, (float) values[3] / 127.0f));
    for (int which = 0; which < 3; ++which)
    {
        const int v = values[(size_t) which + 4];
        if (v < 0 || engine == nullptr)
            continue;
        const int channel = engine->channels.activeChannel();
        const int knob = engine->channels.toneKnobIndex (channel, which);
        if (knob >= 0)
            bindings.writeBareNormalised (engine->channels.knobParamId (channel, knob), toneFromMidi (v));
    }
    history.endTransaction();
}
} // namespace meridian::face
