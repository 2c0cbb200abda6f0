#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace meridian::face
{
/** What a key press asks of the console. Ctrl stands for the command key on this platform. */
struct ConsoleKeyCommand
{
    enum Kind { none, redo, undo, fullScreen, leaveFullScreen, modified, plain, selectRegister, toggleGate };
    Kind kind = none;
    int registerIndex = -1;

    /** `plain` is a key without modifiers that the edition's channelKey may still take; the
        letters of registers and gate come back as their own kinds (A–D, G, and the Cyrillic
        letters on those keys of a Russian layout). */
    static ConsoleKeyCommand of (const juce::KeyPress& key, bool isFullScreen);
};
} // namespace meridian::face
