/*
 * Builds a JSON description of the console's face as a tree of dynamic objects, handing the art
 * and sprites to the encode queue on the way. describe does the building and leaves the tree in
 * face; lineupJson and channelFaceJson supply the part that depends on the channels. The queue
 * belongs to the poster run, so describe must come before anything that calls encodes or
 * startPosterRun. What the encodes yield is settled into the description afterwards, either at
 * once in exportForWeb or through the callback given to the poster run.
 */
#include "face/console/WebExport.h"

#include "face/cabinets/CabinetSection.h"
#include "face/console/ChannelSection.h"
#include "face/console/Console.h"
#include "face/console/HistorySection.h"
#include "face/console/LevelsSection.h"
#include "face/console/StatusSection.h"

#include "cabinets/IrFileNames.h"
#include "face/export/ExportFolder.h"
#include "face/export/WebShapes.h"
#include "face/export/WebpWriter.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ChoiceLists.h"
#include "resources/ParameterIds.h"

namespace meridian::face
{
namespace
{
juce::var choiceAt (const juce::StringArray& list, float value)
{
    const int index = juce::roundToInt (value);
    return juce::isPositiveAndBelow (index, list.size()) ? list[index] : juce::String();
}

// Reads a flat x, y, x, y list as points. The test on i + 1 drops an unpaired last number and also
// holds for an empty list, where size() - 1 would wrap round.
std::vector<juce::Point<float>> outline (const std::vector<float>& pairs)
{
    std::vector<juce::Point<float>> points;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        points.emplace_back (pairs[i], pairs[i + 1]);
    return points;
}

juce::var cabinetJson (const juce::String& file, const juce::String& name, const juce::String& folder)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("file", file);
    o->setProperty ("name", name);
    o->setProperty ("folder", folder);
    return juce::var (o);
}

// These brace lists are matched by position, so their order must follow the members of the target
// types; two swapped floats would still compile.
WebLook webLookOf (const ConsoleLook& look)
{
    WebLook web;
    web.drivePointer = { look.driveKnob.pointerInner, look.driveKnob.pointerOuter, look.driveKnob.pointerWidth };
    web.tonePointer = { look.toneKnob.pointerInner, look.toneKnob.pointerOuter, look.toneKnob.pointerWidth };
    web.handLight = look.handLight;
    web.ink = { look.ink.words, look.ink.values, look.ink.state, look.ink.edge, look.ink.shade, look.ink.weight, look.ink.leastAlpha };
    return web;
}
} // namespace

WebExport::WebExport (Console& consoleIn) : console (consoleIn) {}

void WebExport::startWhenAsked()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("MERIDIAN_WEB_EXPORT", {});
    if (path.isEmpty())
        return;
    // The export runs later from the message loop, when the console may already be gone. The safe
    // pointer is therefore tested before anything reached through this is touched, which relies on
    // this object living as long as the console.
    juce::MessageManager::callAsync ([this, safe = juce::Component::SafePointer<juce::Component> (&console), path]
    {
        if (safe == nullptr)
            return;
        const auto target = ExportFolder::open (path);
        // A refused folder is only logged; nothing is described or written for it.
        if (! target.isUsable())
        {
            juce::Logger::writeToLog ("web export refused: " + target.refusal);
            return;
        }
        start (target.folder);
    });
}

void WebExport::exportForWeb (const juce::File& folder)
{
    // The order matters: describe creates the run whose queue is waited for here, and the sprites
    // can be settled only once their encodes are finished. face is changed in place, so a caller
    // can read complete image entries as soon as this returns, while the poster run is still
    // working.
    describe (folder);
    encodes().waitUntilIdle();
    if (auto* top = face.getDynamicObject())
        sprites.settle (*top); // read at once by callers, before the run writes it
    startPosterRun (folder);
}

void WebExport::start (const juce::File& folder)
{
    describe (folder);
    startPosterRun (folder);
}

void WebExport::startPosterRun (const juce::File& folder)
{
    // Needs the run that describe made, since posterRun is null before the first describe. The
    // callback reaches sprites through this, so this object must outlive the run's use of it.
    posterRun->start (folder, console.posterHooks, face, [this] (juce::DynamicObject& description) { sprites.settle (description); });
}

void WebExport::describe (const juce::File& folder)
{
    const Console& view = console;
    const auto& places = view.places;
    folder.createDirectory();
    // The old run goes first, because its callback settles the sprites that are cleared next. The
    // new one must stand before the first writeSprite or exportSprite below, as each of them takes
    // its queue from encodes().
    posterRun.reset();
    sprites.clear();
    posterRun = std::make_unique<PosterRun> (console.board);

    // Drawn at twice the design size on a transparent ground. The transform below lets the picture
    // paint in design units, and "cabinScale" tells the reader of the description about the same
    // factor, so the two must change together.
    juce::Image art (juce::Image::ARGB, 2 * Picture::designWidth, 2 * Picture::designHeight, true);
    {
        // The inner scope ends the graphics context before the image is handed to the encoder, so
        // that drawing is finished by then.
        juce::Graphics g (art);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        view.picture->paintPicture (g);
        view.picture->paintPictureExtras (g);
    }
    const auto cabin = writeSprite (encodes(), folder, "cabin", art, "cabin", 80.0f);

    for (const auto& [name, image] : view.spriteList)
        sprites.exportSprite (encodes(), folder, name, image);

    auto* top = new juce::DynamicObject();
    // The var holds a reference to the counted object from the start, so the raw pointer stays
    // valid for the rest of the method.
    juce::var topVar (top);
    top->setProperty ("format", "meridian-web-face");
    top->setProperty ("schema", 4);
    top->setProperty ("stage", rectJson ({ 0.0f, 0.0f, 1672.0f, 941.0f }));
    // When writeSprite gives back no object, the three entries are taken from a plain sprite
    // record of the same name, so the keys are present either way.
    for (const auto* key : { "cabin", "cabin1x", "cabinHalf" })
        top->setProperty (key, cabin.isObject() ? cabin[key] : juce::var (spriteRecord ("cabin", "cabin")[key]));
    top->setProperty ("cabinScale", 2.0);
    top->setProperty ("drive", rectJson (places.drive));
    top->setProperty ("keys", pointsJson ({ places.keys[0], places.keys[1] }));
    top->setProperty ("keySize", (double) places.keySize);
    top->setProperty ("holes", pointsJson ({ places.holes.begin(), places.holes.end() }));
    top->setProperty ("holeKeySize", (double) places.holeKeySize);
    top->setProperty ("sliders", rectsJson ({ places.sliders.begin(), places.sliders.end() }));
    top->setProperty ("sliderNames", rectsJson ({ places.sliderNames.begin(), places.sliderNames.end() }));
    top->setProperty ("sliderCapAngle", (double) places.sliderCapAngle);
    top->setProperty ("sliderCapLength", (double) places.sliderCapLength);
    top->setProperty ("faderCapLength", (double) places.faderCapLength);
    top->setProperty ("faderCapSquash", (double) places.faderCapSquash);
    top->setProperty ("inMeter", rectJson (places.inMeter));
    top->setProperty ("inFader", rectJson (places.inFader));
    top->setProperty ("outMeter", rectJson (places.outMeter));
    top->setProperty ("outFader", rectJson (places.outFader));
    top->setProperty ("tuner", rectJson (places.tuner));
    top->setProperty ("lamps", rectsJson ({ places.lamps.begin(), places.lamps.end() }));
    top->setProperty ("emblemFace", pointsJson (outline (places.emblemFace)));
    top->setProperty ("emblemMark", rectJson (places.emblemMark));

    // The lit emblem is exported at twice its size, with its spring, so that the page can repeat
    // the glow. Without a valid image the key is still written, as a void value.
    auto& emblem = console.status().emblem;
    const auto lit = emblem.litImage (2.0f);
    if (lit.isValid())
    {
        auto* o = new juce::DynamicObject();
        // One time serves for both rise and fall, since the same stiffness and damping drive the
        // spring in both directions.
        const auto rise = (double) springRiseSeconds (emblem.glowSpring.stiffness, emblem.glowSpring.damping);
        o->setProperty ("sprite", sprites.exportSprite (encodes(), folder, "emblem-lit", lit));
        o->setProperty ("box", rectJson (emblem.litBox()));
        o->setProperty ("lamp", colourJson (emblem.lampColour));
        o->setProperty ("lights", "mark");
        o->setProperty ("stiffness", (double) emblem.glowSpring.stiffness);
        o->setProperty ("damping", (double) emblem.glowSpring.damping);
        o->setProperty ("riseSeconds", rise);
        o->setProperty ("fallSeconds", rise);
        o->setProperty ("how", "laid over the badge at the light's share, a spring with no overshoot toward 1 under the hand and 0 off it; "
                               "the rook's floor lit through, its walls kept, a bloom past its edges");
        top->setProperty ("emblemLit", juce::var (o));
    }
    else
        top->setProperty ("emblemLit", juce::var());

    top->setProperty ("version", rectJson (places.version));
    top->setProperty ("load", rectJson (places.load));
    top->setProperty ("memory", rectJson (places.memory));
    top->setProperty ("preset", rectJson (places.preset));
    top->setProperty ("gateDoor", rectJson (places.gateDoor));
    top->setProperty ("limiterDoor", rectJson (places.limiterDoor));
    top->setProperty ("gateDoorAngle", (double) places.gateDoorAngle);
    top->setProperty ("limiterDoorAngle", (double) places.limiterDoorAngle);
    // A count below 1 means no dots and writes a void value, so the key is there in both cases.
    if (places.meterDotCount >= 1)
    {
        auto* dots = new juce::DynamicObject();
        dots->setProperty ("count", places.meterDotCount);
        dots->setProperty ("size", (double) places.meterDotSize);
        top->setProperty ("meterDots", juce::var (dots));
    }
    else
        top->setProperty ("meterDots", juce::var());
    top->setProperty ("lampDot", (double) places.lampDot);
    top->setProperty ("readingPx", (double) places.readingPx);
    top->setProperty ("readingsFit", places.readingsFit);
    top->setProperty ("tunerStrip", places.tunerStrip);
    // Unlike the meter dots, a dial without reach leaves its key out altogether; a reader has to
    // test for its presence.
    if (places.tunerDial.reach > 0.0f)
    {
        auto* dial = new juce::DynamicObject();
        dial->setProperty ("pivot", pointJson (places.tunerDial.pivot));
        dial->setProperty ("reach", (double) places.tunerDial.reach);
        dial->setProperty ("sweep", (double) places.tunerDial.sweep);
        dial->setProperty ("window", rectJson (places.tunerDial.window));
        top->setProperty ("tunerDial", juce::var (dial));
    }

    top->setProperty ("lineup", lineupJson (folder));
    top->setProperty ("boostLevel", boostLevelJson (console.processor.parameterState()));
    top->setProperty ("look", lookJson (webLookOf (view.look)));

    auto* world = new juce::DynamicObject();
    // Holds the object while webExtras fills it through a plain reference; it joins the
    // description only after that call.
    juce::var worldVar (world);
    // Cleared before webExtras, so that hooks from an earlier export can't reach the window test
    // below or the new poster run.
    console.posterHooks = {};

    std::vector<const juce::Component*> history;
    // The patches take plain pointers to the keys; the console's history section goes on owning
    // them.
    for (const auto& key : view.history().keys)
        history.push_back (key.get());
    sprites.addHistoryPatch ({}, history);
    const auto& levels = view.levels();
    const auto& status = view.status();
    sprites.addPatch ("tuner", &levels.tunerFace);
    sprites.addPatch ("gate", &levels.gateDoor);
    sprites.addPatch ("limiter", &levels.limiterDoor);
    sprites.addPatch ("version", &status.versionLegend);
    sprites.addPatch ("preset", &status.presetLegend);
    sprites.addPatch ("load", &status.loadLegend);
    sprites.addPatch ("memory", &status.memoryLegend);

    console.webExtras (folder, *top, *world);
    top->setProperty ("world", worldVar);
    // A hook window with a real area switches the six poster entries to void, replacing whatever
    // webExtras may have put under those keys. A window with no width or no height leaves them as
    // they are.
    if (console.posterHooks.window.getWidth() > 0.0f && console.posterHooks.window.getHeight() > 0.0f)
        for (const auto* key : { "poster", "poster1x", "posterHalf", "posterStill", "posterHole", "posterWindow" })
            top->setProperty (key, juce::var());
    top->setProperty ("posters", juce::Array<juce::var>());
    // Patches and bounds are read after webExtras, so that whatever has been added to the sprites
    // up to this point is included.
    top->setProperty ("posterPatches", sprites.patchesJson());
    top->setProperty ("spriteBounds", sprites.spriteBoundsJson());

    // Copying the var shares the object rather than cloning it, so settling face later changes
    // this same tree.
    face = topVar;
}

// Describes the channels, the cabinets and the opening delay. Without an engine the keys are still
// written: both lists and the cabinet name are empty, "cabSteps" is 2, the tempo is 0 and the
// division is choice 0.
juce::var WebExport::lineupJson (const juce::File& folder)
{
    const Console& view = console;
    const auto& places = view.places;
    auto* const engine = view.engine;
    auto* lineup = new juce::DynamicObject();
    juce::var result (lineup);
    juce::Array<juce::var> channelList;
    const auto& state = console.processor.parameterState();
    if (engine != nullptr)
    {
        auto& ch = engine->channels;
        const int active = ch.activeChannel();
        // The active channel shows its current parameter values, the others their stored defaults,
        // because the live parameters hold the state of one channel at a time.
        auto valueOf = [&] (int c, const juce::String& id)
        { return c == active ? ch.readParameter (id) : ch.defaultValue (c, id); };
        for (int c = 0; c < ch.numChannels(); ++c)
        {
            const auto& spec = ch.def.specs[(size_t) c];
            auto* o = new juce::DynamicObject();
            o->setProperty ("name", spec.name);
            o->setProperty ("pack", spec.deviceId);
            auto* held = new juce::DynamicObject();
            // Both optionals must be set before they are read; otherwise "held" stays an empty
            // object.
            if (spec.selectorName && spec.selectorOption)
                held->setProperty (*spec.selectorName, *spec.selectorOption);
            o->setProperty ("held", juce::var (held));
            // In a paired set, flipping the lowest bit links neighbours: 0 with 1, 2 with 3.
            // Unpaired channels get a void value.
            o->setProperty ("pair", ch.def.paired ? juce::var (c ^ 1) : juce::var());
            o->setProperty ("hot", spec.flag);
            o->setProperty ("reverb", choiceAt (reverbTypeChoices, valueOf (c, ids::reverbType)));
            o->setProperty ("reverbMix", (double) valueOf (c, ids::reverbMix));
            o->setProperty ("delayMix", (double) valueOf (c, ids::delayMix));
            o->setProperty ("drive", paramJson (state, ids::preampGain, valueOf (c, ids::preampGain)));

            const auto device = faceDeviceOf (ch, c);
            juce::Array<juce::var> tones;
            for (int k = 0; k < device.knobParamIds.size(); ++k)
            {
                // The tone is added even when it is no object and can't take a name, so that its
                // place in the list remains k and matches the device's knob order.
                auto tone = paramJson (state, device.knobParamIds[k], valueOf (c, device.knobParamIds[k]));
                if (auto* t = tone.getDynamicObject())
                    t->setProperty ("name", device.knobNames[k]);
                tones.add (tone);
            }
            o->setProperty ("tones", tones);

            // The switches are assigned first, because the layout and the face's JSON both work
            // from this assignment and must agree on which switch stands where.
            const auto assignment = faceSwitches (device.switches, places.switchNames, ch.deviceIndexOf (c));
            const auto layout = face::faceLayout (facePlacesOf (places), device, assignment);
            o->setProperty ("face", channelFaceJson (folder, c, layout, assignment));

            juce::Array<juce::var> switches;
            for (const auto& s : device.switches)
            {
                auto* sw = new juce::DynamicObject();
                sw->setProperty ("name", s.name);
                juce::Array<juce::var> values;
                for (const auto& v : s.values)
                    values.add (v);
                sw->setProperty ("values", values);
                // Looks for the selector whose index equals the switch's parameter and takes its
                // default option; a switch with no such selector opens at 0.
                int opening = 0;
                for (const auto& sel : ch.selectors (c))
                    if (sel.index == s.param)
                        opening = sel.defaultOption;
                sw->setProperty ("opening", opening);
                sw->setProperty ("held", s.hidden);
                switches.add (juce::var (sw));
            }
            o->setProperty ("switches", switches);
            channelList.add (juce::var (o));
        }
    }
    lineup->setProperty ("channels", channelList);
    juce::String cabinet;
    juce::Array<juce::var> cabinets;
    if (engine != nullptr)
    {
        auto& ch = engine->channels;
        // The default impulse response's name is the starting point. With drawn cabinets the
        // active slot's id replaces it, but only if that slot exists and has an id. The cast to
        // size_t makes a negative slot number huge, so the same range test turns it away.
        cabinet = ch.def.defaultIrName;
        if (view.cabinets().isDrawnCabinetMode())
        {
            const auto& slots = ch.def.cabinetSlots;
            const auto current = (size_t) ch.activeCabinetSlot();
            if (current < slots.size() && slots[current].cabinetId)
                cabinet = *slots[current].cabinetId;
            // A slot without a cabinet id is still listed, with an empty "file", so list positions
            // stay equal to slot numbers.
            for (int i = 0; i < (int) slots.size(); ++i)
                cabinets.add (cabinetJson (slots[(size_t) i].cabinetId.value_or (juce::String()), ch.cabinetSlotLabel (i), {}));
        }
        else
        {
            const auto& files = ch.irLibrary.files();
            // The group is looked up by the file's index, so this loop must follow the library's
            // own order.
            for (int i = 0; i < files.size(); ++i)
                cabinets.add (cabinetJson (displayStem (files[i]), irDisplayName (files[i]), ch.irLibrary.group (i)));
        }
    }
    lineup->setProperty ("cabinet", cabinet);
    lineup->setProperty ("cabinets", cabinets);
    // Never fewer than two steps: 0, 1 or 2 cabinets give 2, while 5 give 5.
    lineup->setProperty ("cabSteps", cabinets.size() >= 3 ? cabinets.size() : 2);
    auto* delay = new juce::DynamicObject();
    // The delay opens with the defaults of channel 0, whichever channel is active, unlike the
    // per-channel values above.
    const auto first = [&] (const juce::String& id)
    { return engine != nullptr ? engine->channels.defaultValue (0, id) : 0.0f; };
    delay->setProperty ("division", choiceAt (delayDivisionChoices, first (ids::delayDiv)));
    delay->setProperty ("bpm", (double) first (ids::delayBpm));
    lineup->setProperty ("delay", juce::var (delay));
    return result;
}

// Turns one channel's computed layout into JSON: the knobs with their curve sprites, then the
// device's switches as keys. The layout says where things stand and the assignment says what each
// key controls, so both must come from the same device.
juce::var WebExport::channelFaceJson (const juce::File& folder, int channel, const FaceLayout& layout,
                                      const std::vector<FaceSwitch>& assignment)
{
    const Console& view = console;
    auto* o = new juce::DynamicObject();
    juce::var result (o);
    juce::Array<juce::var> tones;
    for (const auto& knob : layout.knobPlaces)
    {
        auto* t = new juce::DynamicObject();
        t->setProperty ("box", rectJson (knob.knob));
        t->setProperty ("label", rectJson (knob.label));
        const auto sprite = toneCurveSprite (knob.curve, knob.label, layout.knobLabelSize, view.picture->curveColour());
        // Channel and knob number are both part of the sprite's name, as the channels share one
        // folder: knob 2 of channel 1 becomes "tone-1-2".
        t->setProperty ("icon", sprites.exportSprite (encodes(), folder, "tone-" + juce::String (channel) + "-" + juce::String (knob.index), sprite));
        t->setProperty ("text", knob.name);
        t->setProperty ("tone", knob.index);
        t->setProperty ("param", knob.paramId);
        tones.add (juce::var (t));
    }
    o->setProperty ("tones", tones);
    o->setProperty ("toneScale", (double) layout.knobScale);
    juce::Array<juce::var> keyList;
    // Places before firstDeviceSwitch are passed over. The clamp keeps a negative value from
    // turning into a huge unsigned start, which would skip the whole loop.
    for (size_t i = (size_t) std::max (0, layout.firstDeviceSwitch); i < layout.switchPlaces.size(); ++i)
    {
        const auto& place = layout.switchPlaces[i];
        auto* k = new juce::DynamicObject();
        k->setProperty ("box", rectJson (place.bounds));
        k->setProperty ("label", rectJson (place.label));
        k->setProperty ("text", place.text);
        // Shifts from places to assignments: when the first device switch is 2, place 5 reads
        // assignment 3. A place past the end of the assignment keeps only its box, label and text.
        const auto at = i - (size_t) layout.firstDeviceSwitch;
        if (at < assignment.size())
        {
            const auto& s = assignment[at];
            // Three cases: a switch with a parameter becomes a working control, a placeholder is
            // dark and carries a note, and what is left is marked "own".
            if (s.param >= 0)
            {
                k->setProperty ("control", s.name);
                // Parameter numbers start at 0 but their ids at 1, so parameter 0 becomes
                // "preamp_sel1".
                k->setProperty ("param", "preamp_sel" + juce::String (s.param + 1));
                k->setProperty ("lit", s.onValue);
                // A negative off value means there is none, and the key is left out.
                if (s.offValue >= 0)
                    k->setProperty ("off", s.offValue);
            }
            else if (s.placeholder)
            {
                k->setProperty ("dark", true);
                k->setProperty ("says", s.label + "  " + view.places.missingSwitchNote);
            }
            else
                k->setProperty ("own", true);
        }
        keyList.add (juce::var (k));
    }
    o->setProperty ("keys", keyList);
    o->setProperty ("keyScale", (double) layout.switchScale);
    // A panel without area gives a void frame instead of an empty rectangle.
    o->setProperty ("frame", layout.panel.getWidth() > 0.0f && layout.panel.getHeight() > 0.0f ? rectJson (layout.panel) : juce::var());
    return result;
}
} // namespace meridian::face
