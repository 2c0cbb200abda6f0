/*
 * Fills two records for the console: where the cockpit's controls sit, and which pictures, texts
 * and colours they are drawn with. Places come partly from the shared layout and partly from
 * numbers set here, with the switch row spaced by measuring its label text. The look picks
 * pictures from the shared art set by slot number and carries a notice naming the ones that were
 * refused. Both functions build a fresh record on each call.
 */
#include "vesper/CockpitPlaces.h"

#include "face/art/ArtFiles.h"
#include "face/art/CockpitArt.h"
#include "face/text/FaceTypeface.h"
#include "resources/CockpitLayout.h"
#include "resources/Palette.h"

namespace meridian::vesper
{
namespace
{
// Measures the text as laid out in one line. The result holds just for labels drawn at this same
// size and letter spacing.
float labelWidth (const char* text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (face::faceFont (17.9609375f).withExtraKerningFactor (0.04f), text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace

face::ConsolePlaces cockpitPlaces()
{
    face::ConsolePlaces p;
    p.drive = cockpit::driveKnob;
    const auto& row = cockpit::knobRow;
    p.knobRow = { row.bounds.getX(), row.bounds.getY(), row.bounds.getWidth(), row.bounds.getHeight(),
                  row.cellWidth, row.cellHeight, row.smallestScale, row.firstFlag, row.shrinkToFit };
    p.knobSize = cockpit::knobSize;
    p.knobLabelY = 394.0f;
    p.keys = { juce::Point<float> { 1117.7833f, 573.0f }, juce::Point<float> { 1288.5167f, 573.0f } };
    p.keySize = 34.0f;
    p.cabFilterWidth = 82.5f;
    p.cabFilterHeight = 66.0f;

    const std::pair<const char*, const char*> neighbours[] = { { "HPF", "LPF" }, { "FAT", "BRIGHT" }, { "BRIGHT", "DEPTH" }, { "DEPTH", "PRES" } };
    float pitch = 0.0f;
    // The pitch is the largest distance a neighbouring pair needs between centres: half of both
    // widths plus a gap of 7.5. Labels 40 and 60 wide need 57.5.
    for (const auto& [a, b] : neighbours)
        pitch = std::max (pitch, (labelWidth (a) + labelWidth (b)) / 2.0f + 7.5f);
    // Puts the centre of the fourth cell half a "PRES" to the left of 1418. With a pitch of 60 and
    // a label 40 wide, left is 1188, the last centre 1398 and the label's end 1418.
    const float left = 1418.0f - labelWidth ("PRES") / 2.0f + pitch / 2.0f - 4.0f * pitch;
    p.switchRow = { left, 546.0f, 4.0f * pitch, 34.0f, pitch, pitch, 0.75f, false, false };
    p.upperTextY = p.lowerTextY = 588.5f;

    p.holes = { juce::Point<float> { 626.0f, 60.0f }, { 726.0f, 60.0f }, { 834.0f, 60.0f },
                { 901.0f, 60.0f }, { 967.0f, 60.0f }, { 1035.0f, 60.0f } };
    p.holeKeySize = 40.0f;
    p.sliders = cockpit::sliders;
    for (size_t i = 0; i < 3; ++i)
        p.sliderNames[i] = { cockpit::sliders[i].getX(), 625.0f, cockpit::sliders[i].getWidth(), 30.0f };
    p.inMeter = cockpit::inMeter;
    p.inFader = cockpit::inFader;
    p.outMeter = cockpit::outMeter;
    p.outFader = cockpit::outFader;
    p.tuner = cockpit::tuner;
    p.lamps = cockpit::lamps;
    // Seven corners as x, y pairs, clockwise from the top left.
    p.emblemFace = { 775.56f, 239.84f, 897.48f, 239.84f, 926.28f, 267.68f, 897.48f, 350.24f,
                     837.0f, 356.0f, 776.52f, 350.24f, 745.8f, 267.68f };
    p.emblemMark = cockpit::emblemMark;
    p.version = { 1372.0f, 797.0f, 124.0f, 30.0f };
    p.load = cockpit::load;
    p.memory = cockpit::memory;
    p.preset = { 168.0f, 797.0f, 140.0f, 30.0f };
    p.gateDoor = { 25.0f, 791.5f, 100.0f, 28.0f };
    p.limiterDoor = { 1545.5f, 791.5f, 100.0f, 28.0f };
    return p;
}

namespace
{
// Gives an empty string when nothing was refused. Up to three names are listed in full; with five,
// the first two are followed by "and 3 more".
juce::String pictureNotice (const juce::StringArray& refused)
{
    if (refused.isEmpty())
        return {};
    auto names = refused.joinIntoString (", ");
    if (refused.size() > 3)
        names = refused[0] + ", " + refused[1] + " and " + juce::String (refused.size() - 2) + " more";
    return "Some of the cockpit's pictures could not be read (" + names
           + "), so plain ones stand in. problems.log in your settings folder says why; installing Vesper Amp again mends them.";
}
} // namespace

face::ConsoleLook cockpitLook()
{
    const auto& set = face::cockpitArt();
    const auto& art = set.images;
    face::ConsoleLook look;
    // Slots are fixed positions in the art set. GuardButton draws 5 to 7 and
    // VesperEditor::isClearGlass() tests 0, so reordering the set would break those places as well
    // as this one.
    look.driveKnob = { art[1], 0.32f, 0.76f, 0.068f };
    look.toneKnob = { art[2], 0.335f, 0.7f, 0.076f };
    look.sliderCap = look.faderCap = art[8];
    // The four lamp pictures must lie side by side, starting at lampSlot.
    for (size_t i = 0; i < 4; ++i)
        look.lamps[i] = art[(size_t) face::CockpitArt::lampSlot + i];
    look.mark = face::loadArtDrawing ("VesperAmp", "mark.svg");
    look.midiText = face::loadArtText ("VesperAmp", "midi.txt");
    look.pictureNotice = pictureNotice (set.refused);
    // A default juce::Colour is fully transparent.
    look.handLight = juce::Colour();
    look.ink.words = juce::Colour (0xffc9b8f5u);
    look.ink.values = juce::Colour (0xffece9f6u);
    look.ink.state = facePalette::orange;
    look.emblemLamp = juce::Colour (0xff9a7affu);
    look.emblemGlow.tightGlowRadius = 1.5f;
    look.emblemGlow.wideGlowRadius = 4.0f;
    return look;
}
} // namespace meridian::vesper
