#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillmark::appkit::chrome
{
/** A header lock-up that sizes itself to the height it is given: its owner asks how wide it
    needs to be for a height and chooses the height that fits. */
class BlisterMark : public juce::Component
{
public:
    /** The width, in pixels, the mark needs at this height. */
    virtual int preferredWidth (int height) const = 0;
};
} // namespace quillmark::appkit::chrome
