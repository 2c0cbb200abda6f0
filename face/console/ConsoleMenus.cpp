// The settings menu and the MIDI mailbox poll.
#include "face/console/Console.h"

#include "face/console/ConsoleSections.h"
#include "face/console/SectionTools.h"
#include "face/panels/MidiPanel.h"
#include "processor/AmpProcessor.h"
#include "processor/DemoLoopTable.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ChoiceLists.h"
#include "resources/MidiControllers.h"
#include "resources/ParameterIds.h"
#include "resources/SettingsKeys.h"

#include <cmath>

namespace meridian::face
{
namespace
{
/** A MIDI value 0 … 127 as a tone knob position: 64 is the middle. */
float toneFromMidi (int v)
{
    // The halves have separate slopes because 64 steps lie below the middle and 63 above it: 32
    // gives 0.25, 64 gives 0.5 and 127 gives 1.0.
    return std::min (1.0f, v > 64 ? 0.5f + (float) (v - 64) * 0.5f / 63.0f : (float) v * 0.5f / 64.0f);
}

/** Whether any loop file of the edition's demo table is on this computer. */
bool hasDemoLoop (AmpProcessor& processor)
{
    const auto& table = demoLoops (processor.getProduct().isBass());
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                            .getChildFile (processor.demoLoopsFolder())
                            .getChildFile (table.folder);
    // One existing file is enough, so the DEMO section can appear while other loops of the table
    // are absent.
    for (const auto& name : table.files)
        if (folder.getChildFile (name).existsAsFile())
            return true;
    return false;
}
} // namespace

void Console::fillSettingsMenu (juce::PopupMenu& menu)
{
    addWindowSections (menu);

    juce::PopupMenu inputs;
    // The INPUT header and submenu are added only when addInputLines returns true, so no empty
    // submenu is offered.
    if (addInputLines (inputs, false))
    {
        menu.addSectionHeader ("INPUT");
        menu.addSubMenu ("IN  " + levels().inputTitle(), inputs);
    }

    juce::PopupMenu turns;
    const auto& names = consoleKeys::driveStepsChoices;
    const bool steps = effects().smoothing.steps();
    // Index 1 is the stepped choice: it is ticked when steps is true, and choosing it passes true
    // to setDriveSteps.
    for (int i = 0; i < names.size(); ++i)
        addChoice (turns, *this, names[i], steps == (i == 1), [i] (Console& c) { c.setDriveSteps (i == 1); });
    menu.addSubMenu ("DRIVE turns  " + names[steps ? 1 : 0], turns);

    menu.addSectionHeader ("OUTPUT");
    // The parameter's plain value is rounded to an index into stereoModeChoices, and a choice
    // writes its index back as the plain value.
    const int mode = juce::roundToInt (bindings.plainValue (ids::stereoMode));
    for (int i = 0; i < stereoModeChoices.size(); ++i)
        addChoice (menu, *this, stereoModeChoices[i], i == mode, [i] (Console& c) { c.bindings.write (ids::stereoMode, (float) i); });

    menu.addSectionHeader ("GATE");
    addChoice (menu, *this, "Learn", gateLearner.isRunning(), [] (Console& c) { c.gateLearner.start(); });
    // The state is captured while the menu is built; it sets the tick, and choosing the entry
    // writes the opposite value.
    const bool gate = bindings.plainValue (ids::gateOn) > 0.5f;
    addChoice (menu, *this, "On", gate, [gate] (Console& c) { c.bindings.write (ids::gateOn, gate ? 0.0f : 1.0f); });

    if (isStandalone (processor))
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
        // Works as a toggle. The player is asked again inside the action, since playback may have
        // changed while the menu was open.
        addChoice (menu, *this, "Play", player.isPlaying(), [] (Console& c)
        {
            auto& demo = c.processor.getDemoPlayer();
            if (demo.isPlaying())
                demo.setPlaying (false); // stopping rewinds
            else
            {
                // With nothing loaded yet, Play starts from the first loop of the table.
                if (! demo.hasLoop())
                    (void) c.processor.loadDemoLoop (0);
                demo.setPlaying (true);
            }
        });
        const auto& titles = demoLoops (processor.getProduct().isBass()).titles;
        // Without a loaded loop the tick falls on entry 0, the one Play would load.
        const int current = player.hasLoop() ? processor.getDemoLoopIndex() : 0;
        for (int i = 0; i < titles.size(); ++i)
            addChoice (menu, *this, titles[i], i == current, [i] (Console& c)
            {
                (void) c.processor.loadDemoLoop (std::max (0, i));
                c.processor.getDemoPlayer().setPlaying (true);
            });
    }
}

void Console::showSettingsMenu()
{
    endTapRun();
    juce::PopupMenu menu;
    fillSettingsMenu (menu);
    showMenu (std::move (menu));
}

void Console::pollMidi()
{
    // A negative result means there is no program to select; 0 is a valid program.
    const int program = processor.takeMidiProgram();
    if (program >= 0)
        selectDevice (program);

    // Slots follow the order of midi::controllerNumbers, and the code below relies on it: 0 turbo,
    // 1 and 2 the cabinet filters, 3 the preamp gain, 4 to 6 the tone knobs. Reordering that list
    // would redirect controllers, and it needs at least seven entries. A negative slot has no
    // value to apply.
    std::array<int, midi::controllerNumbers.size()> values {};
    bool any = false;
    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i] = processor.takeMidiController (midi::controllerNumbers[i]);
        any = any || values[i] >= 0;
    }
    // Leaves before the transaction opens, so a poll without controller values does not touch the
    // undo history.
    if (! any)
        return;

    auto& undoHistory = processor.getHistory();
    // Every controller value taken in this poll is written inside one transaction. Nothing below
    // may return early, or endTransaction would be skipped.
    undoHistory.beginTransaction();
    // Switch controllers split the range in half: 0 to 63 is off, 64 to 127 is on.
    if (values[0] >= 0)
        setTurbo (values[0] > 63);
    if (values[1] >= 0)
        bindings.writeBareNormalised (ids::cabHpfOn, values[1] > 63 ? 1.0f : 0.0f);
    if (values[2] >= 0)
        bindings.writeBareNormalised (ids::cabLpfOn, values[2] > 63 ? 1.0f : 0.0f);
    // Linear over the whole range, with 127 reaching exactly 1.0, unlike the tone knobs with their
    // fixed middle.
    if (values[3] >= 0)
        bindings.writeBareNormalised (ids::preampGain, std::min (1.0f, (float) values[3] / 127.0f));
    for (int which = 0; which < 3; ++which)
    {
        const int v = values[(size_t) which + 4];
        // Skips the knob rather than returning, so the transaction is still closed.
        if (v < 0 || engine == nullptr)
            continue;
        const int channel = engine->channels.activeChannel();
        // The same controller reaches a different parameter depending on the active channel; a
        // negative index means there is no knob to write for it.
        const int knob = engine->channels.toneKnobIndex (channel, which);
        if (knob >= 0)
            bindings.writeBareNormalised (engine->channels.knobParamId (channel, knob), toneFromMidi (v));
    }
    undoHistory.endTransaction();
}
} // namespace meridian::face
