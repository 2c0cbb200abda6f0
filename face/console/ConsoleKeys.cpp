/*
 * Sorts a key press into one console command by testing the most specific combinations first and
 * returning at the first match. Plain letters are looked up only after every modified press has
 * been answered.
 */
#include "face/console/ConsoleKeys.h"

namespace meridian::face
{
namespace
{
/** Upper case without the C locale's help, which leaves Cyrillic letters as they are. */
juce::juce_wchar upperCased (juce::juce_wchar c)
{
    // Cyrillic capitals sit 0x20 below their small letters here, so 0x0444 becomes 0x0424, which
    // registerOf knows.
    if (c >= 0x0430 && c <= 0x044f)
        return c - 0x20;
    return juce::CharacterFunctions::toUpperCase (c);
}

int registerOf (juce::juce_wchar upper)
{
    switch (upper)
    {
        case 'A': case 0x0424: return 0; // Ф
        case 'B': case 0x0418: return 1; // И
        case 'C': case 0x0421: return 2; // С
        case 'D': case 0x0412: return 3; // В
        default: return -1;
    }
}
} // namespace

ConsoleKeyCommand ConsoleKeyCommand::of (const juce::KeyPress& key, bool isFullScreen)
{
    const auto mods = key.getModifiers();
    const bool command = mods.isCommandDown();
    const int code = key.getKeyCode();
    const auto upper = upperCased (key.getTextCharacter());
    const bool isZ = code == 'Z' || code == 'z' || upper == 'Z';
    const bool isY = code == 'Y' || code == 'y' || upper == 'Y';
    const bool isF = code == 'F' || code == 'f' || upper == 'F';

    // Redo must be tested before undo, because the undo test ignores Shift and would also take the
    // shifted Z.
    if (command && ((mods.isShiftDown() && isZ) || (! mods.isShiftDown() && isY)))
        return { redo };
    if (command && isZ)
        return { undo };
    if ((command && mods.isCtrlDown() && isF) || code == juce::KeyPress::F11Key)
        return { fullScreen };
    if (code == juce::KeyPress::escapeKey && isFullScreen)
        return { leaveFullScreen };
    // Stops here so that a letter with a modifier held never selects a register or toggles the
    // gate.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || command)
        return { modified };

    auto letter = upper;
    // A press without a text character falls back on its key code, within ASCII only.
    if (letter == 0 && code > 0 && code < 128)
        letter = juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (code));
    if (const int r = registerOf (letter); r >= 0)
        return { selectRegister, r };
    if (letter == 'G' || letter == 0x041f) // П
        return { toggleGate };
    return { plain };
}
} // namespace meridian::face
