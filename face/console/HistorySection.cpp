/*
 * Sets up the undo, redo and register keys, passes their clicks to the processor's history and
 * shows the result on the keys and the picture. A history change comes back through
 * refreshHistory(), which sets the lights and may post a repair; the repair runs later from the
 * message loop, not inside the history's callback. addKeys() must run before listen(), whose first
 * refresh dereferences the keys. The callbacks hold a bare this, so stopListening() has to run
 * before the section goes.
 */
#include "face/console/HistorySection.h"

#include "face/console/ConsoleStage.h"
#include "face/console/DriveSmoothing.h"
#include "face/console/MenuChoice.h"
#include "face/console/RegisterCopy.h"
#include "face/console/SectionHost.h"
#include "face/panel/Picture.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"

namespace meridian::face
{
HistorySection::HistorySection (const SectionContext& context, Picture& pictureIn, DriveSmoothing& smoothingIn)
    : processor (context.processor), engine (context.engine), places (context.places), picture (pictureIn), smoothing (smoothingIn),
      host (context.host)
{
}

void HistorySection::addKeys (juce::Component& board)
{
    // Keys 0 and 1 are undo and redo, and register r sits at r + 2: C is register 2 and key 4. The
    // other methods use the same offset.
    static const char* const names[] = { "UNDO", "REDO", "A", "B", "C", "D" };
    for (int i = 0; i < 6; ++i)
    {
        auto& key = keys[(size_t) i];
        key = std::make_unique<PushButton> (names[i]);
        key->toggles = false;
        board.addAndMakeVisible (*key);
        const auto r = places.holeRects[(size_t) i];
        const auto centre = places.holes[(size_t) i];
        const float side = places.holeKeySize;
        // A hole without a usable rectangle gets a square key around its centre: centre (100, 50)
        // with size 20 gives x 90, y 40, 20 by 20.
        key->setBounds (stageBounds (r.getWidth() > 0.0f && r.getHeight() > 0.0f
                                    ? r
                                    : juce::Rectangle<float> (centre.x - side / 2.0f, centre.y - side / 2.0f, side, side)));
    }
    keys[0]->onClick = [this] { undo(); };
    keys[1]->onClick = [this] { redo(); };
    for (int r = 0; r < 4; ++r)
    {
        keys[(size_t) r + 2]->onClick = [this, r] { selectRegister (r); };
        keys[(size_t) r + 2]->onPopup = [this, r] { showRegisterMenu (r); };
    }
}

void HistorySection::listen()
{
    processor.getHistory().onChanged = [this] { refreshHistory(); };
    refreshHistory();
    if (engine != nullptr)
        engine->onChannelChanged = [this] { channelChanged(); };
}

void HistorySection::stopListening()
{
    processor.getHistory().onChanged = nullptr;
    if (engine != nullptr)
        engine->onChannelChanged = nullptr;
}

void HistorySection::refreshHistory()
{
    auto& history = processor.getHistory();
    const auto& slot = history.currentSlot();
    const bool canUndo = ! slot.undo.empty(), canRedo = ! slot.redo.empty();
    const int active = history.active;
    for (int r = 0; r < 4; ++r)
        keys[(size_t) r + 2]->setLit (r == active);
    // The picture is repainted only when one of its three lights changes, as the history can
    // report many changes that alter none of them.
    if (canUndo != picture.canUndo || canRedo != picture.canRedo || active != picture.activeRegister)
    {
        picture.canUndo = canUndo;
        picture.canRedo = canRedo;
        picture.activeRegister = active;
        picture.repaint (picture.pictureArea());
    }
    // A history step may have restored a state that needs the repair, so each report ends with
    // this check.
    scheduleResync();
}

void HistorySection::undo()
{
    // Any tap run is closed before the history moves; redo, register choice and register copy keep
    // the same order.
    host.endTapRun();
    processor.getHistory().undo();
}

void HistorySection::redo()
{
    host.endTapRun();
    processor.getHistory().redo();
}

void HistorySection::selectRegister (int index)
{
    host.endTapRun();
    processor.getHistory().selectSnap (index);
}

void HistorySection::fillRegisterMenu (juce::PopupMenu& menu, int source)
{
    // The register count is the keys less undo and redo. Item ids count from 1, so id 3 copies to
    // register 2.
    const auto model = RegisterCopy::menuFor (source, (int) keys.size() - 2);
    for (const auto& item : model.items)
        if (item.kind == MenuModel::Item::choice)
            addChoice (menu, host.editor(), item.text, false, [this, source, target = item.id - 1] { copyRegister (source, target); });
}

void HistorySection::showRegisterMenu (int source)
{
    juce::PopupMenu menu;
    fillRegisterMenu (menu, source);
    // A source outside 0..3 has no key to hang the menu on, so the menu opens at the mouse.
    const bool keyed = source >= 0 && source + 2 < (int) keys.size();
    host.showMenu (std::move (menu), keyed ? menuBelow (*keys[(size_t) source + 2], host.editor()) : menuAtMouse());
}

void HistorySection::copyRegister (int source, int target)
{
    host.endTapRun();
    RegisterCopy::copy (processor.getHistory(), source, target);
}

bool HistorySection::needsResync()
{
    // Without an engine only the smoothing counts. The stale-cabinet question is asked only when
    // the channel tree is valid.
    if (engine != nullptr
        && (! engine->channels.existingChannelTree().isValid() || engine->channels.userIrStale()))
        return true;
    return smoothing.outOfLine();
}

void HistorySection::scheduleResync()
{
    // Several reports in a row share one posted repair.
    if (resyncPending || ! needsResync())
        return;
    resyncPending = true;
    juce::MessageManager::callAsync ([this, alive = juce::Component::SafePointer<juce::Component> (&host.editor())]
    {
        // The call can arrive after the console has closed, so no member may be touched before
        // this test.
        if (alive == nullptr)
            return;
        // Cleared before the work, so a change reported during the repair can post another one.
        resyncPending = false;
        // The state may have come right between posting and running.
        if (! needsResync())
            return;
        auto& history = processor.getHistory();
        history.beginTransaction();
        if (engine != nullptr)
        {
            // An existing tree is applied again; a missing one is handed to the engine to repair.
            if (engine->channels.existingChannelTree().isValid())
                engine->channels.applyActiveChannel();
            else
                engine->repairChannelTree();
        }
        // Comes after the channel work, so it acts on the state that work leaves behind.
        smoothing.sync();
        history.endTransaction();
        host.refreshChannelFace();
    });
}

void HistorySection::channelChanged()
{
    // A transaction is opened only when there is something to bring in line; the channel face is
    // refreshed in either case.
    if (smoothing.outOfLine())
    {
        auto& history = processor.getHistory();
        history.beginTransaction();
        smoothing.sync();
        history.endTransaction();
    }
    host.refreshChannelFace();
}
} // namespace meridian::face
