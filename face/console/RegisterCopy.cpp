/*
 * Builds a register key's copy menu and carries out the copy through the history's busy flag,
 * gesture commit and snapshot store.
 */
#include "face/console/RegisterCopy.h"

#include "processor/history/WorkspaceHistory.h"

namespace meridian::face::RegisterCopy
{
juce::String letter (int index) { return juce::String::charToString (static_cast<juce::juce_wchar> ('A' + index)); }

MenuModel menuFor (int source, int registerCount)
{
    MenuModel menu;
    // With source 1 of 3 registers the items are "Copy B to A", id 1, and "Copy B to C", id 3.
    for (int target = 0; target < registerCount; ++target)
        if (target != source)
            menu.addChoice (target + 1, "Copy " + letter (source) + " to " + letter (target));
    return menu;
}

void copy (WorkspaceHistory& history, int source, int target)
{
    if (history.busy || source < 0 || source >= history.snapCount || source == target)
        return;
    history.busy = true;
    if (history.gestureDepth > 0)
    {
        history.gestureDepth = 0;
        history.commitGesture();
    }
    // The active register is captured live. Another needs createCopy, because a ValueTree is a
    // shared handle and plain assignment would leave both registers on the same nodes.
    juce::ValueTree tree;
    if (source == history.active)
        tree = history.capture();
    else if (const auto& snap = history.snaps[static_cast<std::size_t> (source)]; snap.valid)
        tree = snap.tree.createCopy();
    history.storeSnap (target, tree, {});
    history.busy = false;
}
} // namespace meridian::face::RegisterCopy
