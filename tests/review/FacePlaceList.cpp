/*
 * Builds the list of named rectangles that the rendered face is checked against, each with the
 * distance its light may reach beyond it. Most come from the export's description; the lever, the
 * turbo switch and the two corner faders come from the layout constants. All of them pass through
 * Collector, which drops those without a size, so a control missing from the description leaves no
 * entry and raises no error.
 */
#include "tests/review/FacePlaceList.h"

#include "resources/CockpitLayout.h"
#include "vesper/detail/InstrumentWindow.h"

namespace meridian::review
{
namespace
{
// How far each kind of control may light the face past its place, in stage units.
constexpr float plainGlow = 3.0f, knobGlow = 8.0f, lampGlow = 14.0f, legendGlow = 4.0f;

// A property that is missing reads as 0, which gives a rectangle without size that Collector::add
// then drops.
juce::Rectangle<float> rectOf (const juce::var& v)
{
    return { (float) v["x"], (float) v["y"], (float) v["w"], (float) v["h"] };
}

// Turns the rectangle about its own centre, by an angle in radians, and returns the upright box
// around the result: 10 x 20 turned by a quarter becomes 20 x 10 about the same centre.
juce::Rectangle<float> turned (juce::Rectangle<float> r, float angle)
{
    return r.transformedBy (juce::AffineTransform::rotation (angle, r.getCentreX(), r.getCentreY()));
}

struct Collector
{
    std::vector<test::CheckedPlace> places;
    void add (const juce::String& name, juce::Rectangle<float> r, float glow)
    {
        if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
            places.push_back ({ name, r, glow });
    }
    // The number in the name is the position in the list, so a dropped place leaves a gap: if the
    // second lamp has no size, the names are lamp0 and lamp2. Anything that is not an array adds
    // nothing.
    void addList (const juce::String& name, const juce::var& list, float glow)
    {
        if (auto* array = list.getArray())
            for (int i = 0; i < array->size(); ++i)
                add (name + juce::String (i), rectOf ((*array)[i]), glow);
    }
    // For lists that give only centres: a centre at 100, 50 with a size of 20 x 10 becomes a box
    // from 90, 45.
    void addBoxes (const juce::String& name, const juce::var& centres, juce::Point<float> size, float glow)
    {
        if (auto* array = centres.getArray())
            for (int i = 0; i < array->size(); ++i)
            {
                const juce::Point<float> c { (float) (*array)[i]["x"], (float) (*array)[i]["y"] };
                add (name + juce::String (i), juce::Rectangle<float> (size.x, size.y).withCentre (c), glow);
            }
    }
};
} // namespace

// The channel counts from zero and has to lie within the lineup's list of channels, as it is used
// as an index without a check.
std::vector<test::CheckedPlace> facePlaceList (const juce::var& d, int channel, juce::Point<float> filterKeySize)
{
    Collector c;
    c.add ("drive", rectOf (d["drive"]), knobGlow);
    c.addBoxes ("key", d["keys"], filterKeySize, plainGlow);
    c.addBoxes ("hole", d["holes"], { (float) d["holeKeySize"], (float) d["holeKeySize"] }, plainGlow);
    c.addList ("slider", d["sliders"], plainGlow);
    c.addList ("sliderName", d["sliderNames"], legendGlow);
    // The memory read-out shows only in the stand-alone program, not in this plug-in host.
    for (const auto* name : { "inMeter", "inFader", "outMeter", "outFader", "tuner", "version", "load", "preset" })
        c.add (name, rectOf (d[name]), plainGlow);
    c.addList ("lamp", d["lamps"], lampGlow);
    c.add ("emblem", rectOf (d["emblemMark"]), lampGlow);
    c.add ("gateDoor", turned (rectOf (d["gateDoor"]), (float) d["gateDoorAngle"]), legendGlow);
    c.add ("limiterDoor", turned (rectOf (d["limiterDoor"]), (float) d["limiterDoorAngle"]), legendGlow);

    const auto face = d["lineup"]["channels"][channel]["face"];
    // The knobs' and switches' labels belong to the picture, not to the controls.
    if (auto* tones = face["tones"].getArray())
        for (int i = 0; i < tones->size(); ++i)
            c.add ("tone" + juce::String (i), rectOf ((*tones)[i]["box"]), knobGlow);
    if (auto* keys = face["keys"].getArray())
        for (int i = 0; i < keys->size(); ++i)
            c.add ("switch" + juce::String (i), rectOf ((*keys)[i]["box"]), plainGlow);

    // The lever's grip rides 34 units out of the frame's left side.
    c.add ("lever", cockpit::leverFrame.withLeft (cockpit::leverFrame.getX() - 34.0f), plainGlow);
    c.add ("turbo", cockpit::turboFrame, plainGlow);
    const auto faderWidth = cockpit::inFader.getWidth() * 0.3f;
    // The width is 0.3 of the large fader's, and the height loses 0.3 of the amount by which the
    // slot is taller than the fader: a slot 20 units taller gives 76 - 6 = 70.
    const auto faderHeight = 76.0f - (cockpit::inFaderSlot.getHeight() - cockpit::inFader.getHeight()) * 0.3f;
    // Both corner faders share one size and differ only in the centre and angle of their slots, so
    // each is built upright and then turned.
    for (const auto& [name, slot] : { std::pair { "gateFader", vesper::detail::gateSlot }, std::pair { "limiterFader", vesper::detail::limiterSlot } })
        c.add (name, turned (juce::Rectangle<float> (faderWidth, faderHeight).withCentre ({ slot.x, slot.y }), slot.angle), plainGlow);
    return c.places;
}
} // namespace meridian::review
