// The cockpit's additions to the web export: its sprites and stills, "cockpit.json", the
// world it describes to the web face, and the poster hooks that shoot each channel.
#include "vesper/VesperEditor.h"

#include "appkit/WholeFile.h"
#include "face/art/CockpitArt.h"
#include "face/console/ChannelSection.h"
#include "face/console/LevelsSection.h"
#include "face/console/WebExport.h"
#include "face/export/EncodeQueue.h"
#include "face/export/PosterRun.h"
#include "face/export/WebShapes.h"
#include "face/export/WebpWriter.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/CockpitLayout.h"
#include "resources/Palette.h"
#include "resources/ParameterIds.h"
#include "vesper/FilterKeyPainter.h"

#include <initializer_list>
#include <utility>

namespace meridian::vesper
{
namespace
{
// Slots of the cockpit art set.
constexpr size_t socketSlot = 3, gripSlot = 4, guardClosedSlot = 5, guardOpenSlot = 6, guardOnSlot = 7;

// Builds a JSON object from name and value pairs. The var takes a counted reference before any
// member is set, so the raw pointer is owned from then on. If a name comes twice, the later value
// wins.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* o = new juce::DynamicObject();
    juce::var result (o);
    for (const auto& [key, value] : members)
        o->setProperty (key, value);
    return result;
}

// Describes the monitor's trace as data for a web page to draw. Only the colours, the band and the
// fades flag are read from elsewhere; the rest are literals, so a change to the monitor's own
// drawing has to be repeated here by hand.
juce::var monitorShape (const face::Monitor& monitor)
{
    // The drawing area is relative to the monitor, so the monitor's position is added: an area at
    // (10, 5) in a monitor at (100, 50) is exported at (110, 55). An empty area falls back to the
    // monitor's full bounds, which are already in the parent's coordinates.
    const auto band = monitor.drawingArea.isEmpty() ? monitor.getBounds().toFloat()
                                                    : monitor.drawingArea + monitor.getPosition().toFloat();
    return object ({
        { "dry", object ({ { "colour", face::colourJson (withAlphaByte (lavender, 0.75f)) },
                           { "width", 1 },
                           { "tap", "the amp's input: the captured block's own, after INPUT and the gate, before the model; channel 0" } }) },
        { "wet", object ({ { "colour", face::colourJson (orange) },
                           { "width", 1.6 },
                           { "tap", "the amp's output: the model's, before the tone stack, the delay, the room and the cabinet; channel 0" } }) },
        { "tapSamples", 2048 },
        { "window", "back from the last rising zero crossing of dry in the tap's later half (its end if none)" },
        { "samples", 600 },
        { "fill", (double) 0.92f },
        { "peakFloor", (double) 0.02f },
        { "fps", 60 },
        { "noFrame", "no fresh tap since the last frame: nothing drawn" },
        { "band", face::rectJson (band) },
        { "silence", object ({ { "fades", monitor.fades },
                               { "judgedOn", "dry's peak over the tap; no frame is no sound" },
                               { "quietDb", -50 },
                               { "quietMs", 100 },
                               { "fadeOutMs", 200 },
                               { "fadeInMs", 30 } }) },
    });
}
} // namespace

// Fills top and world in place, queues sprites and stills for the folder, writes the description
// file, and sets up hooks for the poster run. The sky stills, the channel names and the poster
// places all use the same channel index, so their order must stay the same.
void VesperEditor::webExtras (const juce::File& folder, juce::DynamicObject& top, juce::DynamicObject& world)
{
    const auto& art = face::cockpitArt().images;
    // Each call exports one image under the given name and returns the value that describes it.
    // Only the results that the JSON refers to are kept; the others are called for the exported
    // image alone.
    const auto sprite = [&] (const juce::String& name, const juce::Image& image) { return webExport().sprites.exportSprite (webExport().encodes(), folder, name, image); };
    sprite ("lever-grip", art[gripSlot]);
    sprite ("guard-closed", art[guardClosedSlot]);
    const auto socket = sprite ("socket", art[socketSlot]);
    sprite ("guard-open", art[guardOpenSlot]);
    sprite ("guard-on", art[guardOnSlot]);

    world.setProperty ("rows", object ({ { "socket", socket }, { "socketSize", 144 } }));
    // The view number is clamped to 0 ... 5, so windowViews must have at least six entries.
    world.setProperty ("monitor", object ({ { "firstView", windowViews[(size_t) juce::jlimit (0, 5, monitor.view())] },
                                            { "shape", monitorShape (monitor) } }));

    // Without an engine the count is zero: no stills or channel names are listed and the poster
    // run has no places.
    const int channelCount = engine != nullptr ? engine->channels.numChannels() : 0;
    juce::Array<juce::var> stills, channelNames;
    for (int i = 0; i < channelCount; ++i)
    {
        // The capture list calls stillFor() here, while the job is being made, so the queued work
        // only encodes and writes. Target and sky are held by value because the job may run after
        // this loop step has ended.
        const auto name = "sky-" + juce::String (i) + ".webp";
        // a still that fails is not reported: the web face can do without it
        webExport().encodes().add ([target = folder.getChildFile (name), sky = StillSky::stillFor (i)] {
            return face::writeWebp (target, sky, 70.0f);
        });
        // The name is listed at once, whether or not its file gets written later, so a reader of
        // the list must cope with a missing image.
        stills.add (name);
        channelNames.add (engine->channels.def.specs[(size_t) i].name);
    }

    // Widens the frame by 34 units to the left only. A frame at x = 100 and 60 wide becomes a box
    // at 66 and 94 wide, and the right edge stays at 160.
    const auto leverBox = juce::Rectangle<float> (cockpit::leverFrame.getX() - 34.0f, cockpit::leverFrame.getY(),
                                                  std::max (cockpit::leverFrame.getWidth() + 34.0f, 0.0f), cockpit::leverFrame.getHeight());
    // One object serves both the JSON file and the world below, so the two cannot drift apart. The
    // spring values come from the live lever and the rest mostly from constants.
    const auto description = object ({
        { "glass", face::rectJson (cockpit::glass) },
        { "windshield", face::rectJson (cockpit::windshield) },
        { "leverFrame", face::rectJson (cockpit::leverFrame) },
        { "leverAxis", (double) Lever::leverAxis },
        { "turboFrame", face::rectJson (cockpit::turboFrame) },
        { "channels", channelNames },
        { "lever", object ({ { "box", face::rectJson (leverBox) },
                             { "slotX", (double) Lever::slotX },
                             { "firstY", (double) Lever::firstY },
                             { "detentStep", (double) Lever::detentStep },
                             { "lampX", (double) Lever::lampX },
                             { "namesX", (double) Lever::namesX },
                             { "gripLength", (double) Lever::gripLength },
                             { "gripGrowth", (double) Lever::gripGrowth },
                             { "stiffness", (double) lever.spring.stiffness },
                             { "damping", (double) lever.spring.damping } }) },
    });
    // Not reported when it fails: the web face can do without it, the export goes on.
    (void) quillmark::appkit::WholeFile::writeText (folder.getChildFile ("cockpit.json"), face::PosterRun::placesText (description));
    // Copies the members one level deep; nested objects are shared by reference, so a later change
    // to one would show in both places. A member with the same name already in the world would be
    // replaced.
    for (const auto& member : description.getDynamicObject()->getProperties())
        world.setProperty (member.name, member.value);

    top.setProperty ("window", face::rectJson (cockpit::glass));

    world.setProperty ("turbo", object ({ { "kind", "dial" }, { "steps", 2 }, { "dbPerMissingStep", 3 }, { "param", ids::preampBoost } }));
    world.setProperty ("keys", "drawn");
    world.setProperty ("knobRing", false);
    // The casts widen float values, so the JSON carries the float's rounding: 0.3f is written as
    // about 0.30000001, not as exactly 0.3.
    world.setProperty ("keyNames", object ({ { "onKeys", false },
                                             { "y", 588.5 },
                                             { "px", 17.9609375 },
                                             { "filters", "signs" },
                                             { "tracking", (double) 0.04f },
                                             { "dimmed", (double) 0.3f },
                                             { "colour", face::colourJson (lilac) } }));

    // The index k picks both the painter and the key on the channel face, so the two filter keys
    // must stay first in that list, high-pass at 0 and low-pass at 1. Both states are painted for
    // the same box, so the on and off sprites line up when swapped.
    auto filterKey = [&] (int k, const char* name)
    {
        const FilterKeyPainter painter (k);
        const auto box = channelFace().keys[(size_t) k]->getBounds().toFloat();
        return object ({ { "box", face::rectJson (box) },
                         { "off", sprite (juce::String (name) + "-key-off", painter.sprite (box, false)) },
                         { "on", sprite (juce::String (name) + "-key-on", painter.sprite (box, true)) } });
    };
    world.setProperty ("filterKeys", object ({ { "hpf", filterKey (0, "hpf") }, { "lpf", filterKey (1, "lpf") } }));
    // The empty list is written on purpose as a value, so a reader finds the member and need not
    // treat it as absent.
    world.setProperty ("claimedKeys", juce::Array<juce::var>());
    top.setProperty ("stills", stills);

    posterHooks.placeCount = channelCount;
    // Falls back to place 0 when there is no engine.
    posterHooks.openingPlace = engine != nullptr ? engine->channels.activeChannel() : 0;
    // The hooks capture this and run after the method has returned, so the editor must outlive
    // them. The channel is selected before the face is refreshed, because the face would otherwise
    // still show the previous channel.
    posterHooks.poseAt = [this] (int i)
    {
        endTapRun();
        if (engine != nullptr)
            engine->selectChannel (juce::jlimit (0, engine->channels.numChannels() - 1, i));
        refreshChannelFace();
        // The lever is clamped to its own detents, apart from the channel count. With four
        // channels and three detents, place 3 selects channel 3 but leaves the lever at detent 2.
        lever.placeAt (juce::jlimit (0, lever.detentCount - 1, i));
    };
    posterHooks.stillFor = [] (int i) { return StillSky::stillFor (i); };
    posterHooks.grabFrame = [this] (int i, std::function<void (juce::Image)> done)
    {
        // Without a GPU sky the callback still has to fire, or a caller waiting for the frame
        // would never go on. It gets an empty image through the message queue, so it runs after
        // this call has returned and not inside it.
        if (glSky == nullptr)
        {
            juce::MessageManager::callAsync ([done = std::move (done)] { done ({}); });
            return;
        }
        // The division maps places 0 ... 3 onto 0 ... 1, so place 1 gives about 0.333. A fifth
        // place would go beyond 1.
        glSky->firstFrame ((float) i / 3.0f, cockpit::glass, cockpit::windshield, 2.0f, std::move (done));
    };
    posterHooks.windowNote = "the sky's first frame for the place's channel: the flight on the GPU from its start, settled at the "
                             "channel's detent, nothing stepped (t = 0); the top poster is the channel the app opens on";
    posterHooks.window = cockpit::glass;
    // These are plain addresses with no ownership, so the three components must live as long as
    // the hooks may be used.
    posterHooks.hideDuringShots = { &space, &stillSky, &monitor };

    webExport().sprites.addPatch ("gateFader", &gateFader);
    webExport().sprites.addPatch ("limiterFader", &limiterFader);
}
} // namespace meridian::vesper
