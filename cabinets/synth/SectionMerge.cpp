/*
 * Builds the cabinet model for one microphone view and the text key that tells renders apart.
 * Sections are laid over one another and read into a model, after which the view's positions and
 * switches overwrite or adjust its fields. The merged map stays in use after that, to tell a value
 * the sections gave from one they left out.
 */
#include "cabinets/synth/SectionMerge.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace cabir::synth
{
// Position, distance, angle and model come from the microphone; the other fields are the same for
// both microphones of a request.
MicView makeMicView (const State& request, const Mic& mic)
{
    MicView view;
    view.x = mic.x;
    view.y = mic.y;
    view.distance = mic.distance;
    view.horn = request.horn;
    view.model = mic.model;
    view.angle = mic.angle;
    view.hornDb = request.hornDb;
    view.back = request.back;
    view.speaker = request.speaker;
    view.wall = request.wall;
    view.cone = request.cone;
    view.room = request.room;
    return view;
}

void mergeCabSections (Cab& out, const SectionTable& sections, const State& request, const MicView& view)
{
    auto merged = resolveSection (sections, request.box + " cap");
    if (! view.speaker.empty())
        layOver (merged, resolveSection (sections, "speaker-" + view.speaker));
    if (! view.cone.empty())
    {
        std::string speaker = view.speaker;
        // A cone section is named after its speaker, so when the view picks none, the name comes
        // from what has been merged so far.
        if (speaker.empty())
            if (const auto it = merged.find ("speaker_name"); it != merged.end())
                speaker = it->second;
        layOver (merged, resolveSection (sections, "speaker-" + speaker + "-" + view.cone));
    }
    if (! view.room.empty())
        layOver (merged, resolveSection (sections, "room-" + view.room));
    if (! view.model.empty())
        layOver (merged, resolveSection (sections, "mic-" + view.model));

    out = readCab (merged);
    out.sampleRate = 48000.0;
    out.micX = view.x;
    out.micY = view.y;
    out.micDistanceM = view.distance;
    out.micAngleDeg = view.angle;
    out.hasHorn = out.hasHorn && view.horn;

    // With a room and the wall on, the wall distance moves to roomBackM before backWallM is
    // cleared. backWallM survives only with the wall on and no room.
    const bool hasRoom = out.roomWidthM > 0.0;
    if (view.wall && hasRoom)
        out.roomBackM = out.backWallM;
    if (! view.wall || hasRoom)
        out.backWallM = 0.0;
    out.hornLevelDb += view.hornDb;

    // 0 closes the back, 2 opens it and 3 opens it as a half back; all three remove the port. 1
    // adds a port if the model has none, and other values such as -1 keep the model's back.
    if (view.back == 0 || view.back == 2 || view.back == 3)
    {
        out.ported = false;
        out.backOpen = view.back != 0;
        out.halfBack = view.back == 3;
    }
    else if (view.back == 1 && ! out.ported)
    {
        out.ported = true;
        out.backOpen = false;
        out.portRear = false;
        if (merged.find ("equivalent_port_xy") == merged.end())
        {
            out.portX = 0.0;
            out.portY = -out.baffleHeightM / 2.0 + 0.045;
        }
        // An fsHz of 50 gives 42.5; 75 gives 63.75, which is clamped to 55.
        if (merged.find ("fb_hz") == merged.end())
            out.fbHz = std::clamp (0.85 * out.fsHz, 35.0, 55.0);
    }
}

namespace
{
    void appendFixed (std::string& out, double value, int decimals)
    {
        char buffer[128];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, decimals);
        // On failure the range is empty and nothing is appended.
        out.append (buffer, result.ec == std::errc() ? result.ptr : buffer);
    }

    void appendGeneral (std::string& out, double value, int digits)
    {
        char buffer[128];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, digits);
        out.append (buffer, result.ec == std::errc() ? result.ptr : buffer);
    }

    template <typename Integer>
    void appendInteger (std::string& out, Integer value)
    {
        char buffer[32];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
        out.append (buffer, result.ptr);
    }
} // namespace

std::string cabCacheKey (const State& request, const MicView& view, std::size_t n, double t0)
{
    // Fixed decimals let nearly equal positions share a key: 0.1 and 0.1000001 both become
    // 0.100000. A new input to the render needs a field here too, or a slot would match a response
    // made with another value.
    std::string key = request.box + "|" + view.model + "|" + view.speaker;
    key += view.wall ? "|wall|" : "||";
    key += view.cone + "|" + view.room;
    key += "|";
    appendFixed (key, view.x, 6);
    key += "|";
    appendFixed (key, view.y, 6);
    key += "|";
    appendFixed (key, view.distance, 6);
    key += "|";
    appendInteger (key, view.horn ? 1 : 0);
    key += "|";
    appendFixed (key, view.angle, 4);
    key += "|";
    appendFixed (key, view.hornDb, 4);
    key += "|";
    appendInteger (key, view.back);
    key += "|";
    appendGeneral (key, t0, 12);
    key += "|";
    appendInteger (key, n);
    key += "|48000|";
    return key;
}
} // namespace cabir::synth
