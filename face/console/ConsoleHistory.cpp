// The console's register keys (their menu, the copy of one register into another) and the
// repair of a state a history step brought back.
#include "face/console/Console.h"

#include "face/console/MenuChoice.h"
#include "face/console/RegisterCopy.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ParameterIds.h"

namespace meridian::face
{
void Console::fillRegisterMenu (juce::PopupMenu& menu, int source)
{
    // The first two history keys are not registers, hence the minus 2: six keys make four
    // registers. Menu ids start at 1, so the row with id 3 copies into register 2.
    const auto model = RegisterCopy::menuFor (source, (int) historyKeys.size() - 2);
    for (const auto& item : model.items)
        if (item.kind == MenuModel::Item::choice)
            addChoice (menu, *this, item.text, false,
                       [source, target = item.id - 1] (Console& c) { c.copyRegister (source, target); });
}

void Console::showRegisterMenu (int source)
{
    juce::PopupMenu menu;
    fillRegisterMenu (menu, source);
    // A source without a key of its own opens the menu at the mouse instead of below a key.
    const bool keyed = source >= 0 && source + 2 < (int) historyKeys.size();
    showMenu (std::move (menu), keyed ? menuBelow (*historyKeys[(size_t) source + 2], *this) : menuAtMouse());
}

void Console::copyRegister (int source, int target)
{
    endTapRun();
    RegisterCopy::copy (processor.getHistory(), source, target);
}

// The smoothing parameter has to be the opposite of driveSteps, so equal values mean it is out of
// line: steps on with smoothing on, or both off. Without the parameter there is nothing to put
// right.
bool Console::smoothingOutOfLine()
{
    auto* smooth = processor.parameterState().getParameter (ids::preampSmooth);
    return smooth != nullptr && (smooth->getValue() > 0.5f) == driveSteps;
}

// True when the channel tree is missing, the user's impulse response is stale, or smoothing
// disagrees with the drive steps.
bool Console::needsResync()
{
    if (engine != nullptr
        && (! engine->channels.existingChannelTree().isValid() || engine->channels.userIrStale()))
        return true;
    return smoothingOutOfLine();
}

// Puts the repair off to a later message instead of doing it inside the caller. While one is
// waiting, further requests are dropped.
void Console::scheduleResync()
{
    if (resyncPending || ! needsResync())
        return;
    resyncPending = true;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Console> (this)]
    {
        if (safe == nullptr)
            return;
        auto& c = *safe;
        // Cleared before the second check, so that a request made from here on can queue a new
        // repair even if this one finds nothing to do.
        c.resyncPending = false;
        if (! c.needsResync())
            return;
        auto& history = c.processor.getHistory();
        // All writes of the repair are held in one transaction, and the face is refreshed after it
        // has closed.
        history.beginTransaction();
        if (c.engine != nullptr)
        {
            // A valid tree just needs its active channel applied again; a missing one has to be
            // rebuilt first.
            if (c.engine->channels.existingChannelTree().isValid())
                c.engine->channels.applyActiveChannel();
            else
                c.engine->repairChannelTree();
        }
        c.syncPreampSmooth();
        history.endTransaction();
        c.refreshChannelFace();
    });
}

// Opens a transaction only when smoothing really needs a write, so an ordinary channel change adds
// none and goes straight to the refresh.
void Console::channelChanged()
{
    if (smoothingOutOfLine())
    {
        auto& history = processor.getHistory();
        history.beginTransaction();
        syncPreampSmooth();
        history.endTransaction();
    }
    refreshChannelFace();
}
} // namespace meridian::face
