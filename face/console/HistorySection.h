#pragma once

#include "face/console/SectionContext.h"
#include "face/widgets/PushButton.h"

#include <array>
#include <memory>

namespace meridian::face
{
class DriveSmoothing;
class Picture;

/** The history strip: the undo and redo keys and the register keys A … D with their menu, the
    picture's undo, redo and register lights, and the repair of a state a history step brought
    back. Message thread. */
class HistorySection
{
public:
    HistorySection (const SectionContext& context, Picture& picture, DriveSmoothing& smoothing);

    /** The six keys on the board with their clicks and the register keys' menus. */
    void addKeys (juce::Component& board);
    /** Follows the processor's history and the channels engine; the first refresh runs at once. */
    void listen();
    /** Lets go of both callbacks. */
    void stopListening();

    void refreshHistory();
    void undo();
    void redo();
    void selectRegister (int index);
    void fillRegisterMenu (juce::PopupMenu& menu, int source);
    void showRegisterMenu (int source);
    void copyRegister (int source, int target);

    /** Whether the state needs the repair: no channel section, a stale user cabinet, or
        "preamp_smooth" out of line with the drive's steps. */
    bool needsResync();
    /** Posts one repair (none while one is pending); it runs in one history transaction, so it
        records no undo step, and only while the console exists. */
    void scheduleResync();
    /** The engine's change callback: brings "preamp_smooth" in line, then the channel face. */
    void channelChanged();

    std::array<std::unique_ptr<PushButton>, 6> keys; // undo, redo, A … D
    bool resyncPending = false;

private:
    AmpProcessor& processor;
    channels::Engine* const engine;
    const ConsolePlaces& places;
    Picture& picture;
    DriveSmoothing& smoothing;
    SectionHost& host;
};
} // namespace meridian::face
