/*
 * Sets the default look of an input list: colours from the shared palette, and text functions that
 * draw and measure with the framework.
 */
#include "appkit/InputListStyle.h"

#include "resources/Palette.h"

namespace quillmark::appkit
{
InputListStyle::InputListStyle()
    : background (meridian::loadPanelFill),
      title (meridian::inkDim),
      label (meridian::inkMuted),
      picked (meridian::orange),
      pickedFill (meridian::bannerFill),
      meterBack (meridian::loadBackdrop),
      meter (meridian::violet),
      meterHot (meridian::orange),
      font ([] (float size) { return juce::Font (size); }),
      drawText ([] (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::Font& f,
                    juce::Justification justification)
                {
                    // Only the font is set here; the text takes the colour the caller has already
                    // set.
                    g.setFont (f);
                    g.drawText (text, area, justification, false);
                }),
      textWidth ([] (const juce::String& text, const juce::Font& f)
                 {
                     juce::GlyphArrangement line;
                     line.addLineOfText (f, text, 0.0f, 0.0f);
                     // From glyph 0, -1 means through the last one; true counts white space in the
                     // width.
                     return line.getBoundingBox (0, -1, true).getWidth();
                 })
{
}
} // namespace quillmark::appkit
