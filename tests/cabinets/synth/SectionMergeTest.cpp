/*
 * Checks the text key that identifies one microphone's render, and the merging of a request with
 * the section texts into the numeric cabinet model. Both work from a microphone view built from
 * the request, so the view has to be built again after the request changes. The key must differ
 * for each change that alters the sound and stay equal for those that do not, since a wrong match
 * would reuse the wrong response.
 */
#include "cabinets/synth/CabSynth.h"
#include "cabinets/synth/SectionMerge.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace cabir::synth;

TEST (CabCacheKey, WorkedExample)
{
    cabir::State request;
    request.box = "4x12-closed";
    request.speaker = "mid";
    cabir::Mic mic { true, "sm57", -0.3, 0.0, 0.05, 0.0 };
    const auto view = makeMicView (request, mic);
    // Position and distance are written with six decimals and the angle with four. Unset texts
    // leave empty fields, so the separators keep later values in place.
    EXPECT_EQ (cabCacheKey (request, view, 8192, -1.0), "4x12-closed|sm57|mid||||-0.300000|0.000000|0.050000|1|0.0000|0.0000|-1|-1|8192|48000|");
}

TEST (CabCacheKey, SeparatesEverySoundChangeAndNothingElse)
{
    cabir::State request;
    request.box = "2x12-open";
    const auto base = makeMicView (request, request.micA);
    const auto key = cabCacheKey (request, base, 16384, 0.00012345678901234);

    // Each entry changes one input. The functions take both objects because the box is read from
    // the request and the other values from the view.
    std::vector<std::pair<const char*, std::function<void (cabir::State&, MicView&)>>> changes {
        { "box", [] (cabir::State& s, MicView&) { s.box = "1x12-open"; } },
        { "model", [] (cabir::State&, MicView& v) { v.model = "e906"; } },
        { "speaker", [] (cabir::State&, MicView& v) { v.speaker = "dark"; } },
        { "wall", [] (cabir::State&, MicView& v) { v.wall = true; } },
        { "cone", [] (cabir::State&, MicView& v) { v.cone = "paper"; } },
        { "room", [] (cabir::State&, MicView& v) { v.room = "studio"; } },
        { "x", [] (cabir::State&, MicView& v) { v.x += 1e-5; } },
        { "y", [] (cabir::State&, MicView& v) { v.y += 1e-5; } },
        { "distance", [] (cabir::State&, MicView& v) { v.distance += 1e-5; } },
        { "horn", [] (cabir::State&, MicView& v) { v.horn = false; } },
        { "angle", [] (cabir::State&, MicView& v) { v.angle += 0.001; } },
        { "horn_db", [] (cabir::State&, MicView& v) { v.hornDb = -3; } },
        { "back", [] (cabir::State&, MicView& v) { v.back = 2; } },
    };
    for (auto& [name, change] : changes)
    {
        // Fresh copies, so one change cannot hide behind an earlier one.
        auto request2 = request;
        auto view2 = base;
        change (request2, view2);
        EXPECT_NE (cabCacheKey (request2, view2, 16384, 0.00012345678901234), key) << name;
    }
    EXPECT_NE (cabCacheKey (request, base, 8192, 0.00012345678901234), key);
    // The two numbers differ by less than 1e-14. Six decimals would write both as 0.000123, so
    // this field needs many more digits than the position.
    EXPECT_NE (cabCacheKey (request, base, 16384, 0.00012345678902), key);

    // Mixing and equaliser settings do not change one microphone's render, and 1e-7 of a radius is below the key's grain.
    auto mixOnly = request;
    mixOnly.blend = 0.9;
    mixOnly.invert = true;
    mixOnly.eq.on = true;
    auto close = base;
    // From -0.3 this gives -0.2999999, which rounds back to -0.300000; the 1e-5 step above gives
    // -0.299990 and shows.
    close.x += 1e-7;
    EXPECT_EQ (cabCacheKey (mixOnly, close, 16384, 0.00012345678901234), key);

    // The key ignores the process locale.
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = previous != nullptr ? previous : "C";
    // Returns null where the German locale is not installed, and the check is then skipped. That
    // locale writes a decimal comma, which would change the key if numbers were formatted through
    // it.
    if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr)
    {
        EXPECT_EQ (cabCacheKey (request, base, 16384, 0.00012345678901234), key);
        std::setlocale (LC_NUMERIC, saved.c_str());
    }
}

TEST (SectionMerge, RequestChoicesReachTheModel)
{
    cabir::State request;
    request.box = "2x12-vertical";
    request.cone = "paper";
    request.wall = true;
    // The same model is merged into again and again, so each merge must also clear what the last
    // one set, such as the back wall distance going from 0.4 to 0.
    Cab cab;
    auto view = makeMicView (request, request.micA);
    mergeCabSections (cab, guitarSections(), request, view);
    EXPECT_EQ (cab.coneDecoupleHz, 1200.0);   // from speaker-dark-paper, found through the cap's speaker_name
    EXPECT_EQ (cab.coneDecoupleFloor, 0.8);
    EXPECT_EQ (cab.backWallM, 0.4);   // wall on without a room keeps it
    EXPECT_EQ (cab.micX, -0.3);
    EXPECT_EQ (cab.micDistanceM, 0.05);
    // The reference distance does not follow the request; only the microphone's own distance
    // becomes 0.05.
    EXPECT_EQ (cab.refMicDistanceM, 0.03);
    EXPECT_EQ (cab.sampleRate, 48000.0);

    request.wall = false;
    view = makeMicView (request, request.micA);
    mergeCabSections (cab, guitarSections(), request, view);
    EXPECT_EQ (cab.backWallM, 0.0);

    // Back 1 on a sealed box makes it ported with a tuning from its resonance (85 Hz -> clamped 55 Hz).
    request.box = "4x12-closed";
    request.back = 1;
    view = makeMicView (request, request.micA);
    mergeCabSections (cab, guitarSections(), request, view);
    EXPECT_TRUE (cab.ported);
    EXPECT_FALSE (cab.backOpen);
    EXPECT_EQ (cab.fbHz, 55.0);
    EXPECT_DOUBLE_EQ (cab.portY, -0.76 / 2.0 + 0.045);

    // Opening the back must also undo the port from the previous merge. The horn is switched off
    // here, and its level of -3 must not bring it back.
    request.back = 2;
    request.horn = false;
    request.hornDb = -3;
    view = makeMicView (request, request.micA);
    mergeCabSections (cab, guitarSections(), request, view);
    EXPECT_TRUE (cab.backOpen);
    EXPECT_FALSE (cab.halfBack);
    EXPECT_FALSE (cab.ported);
    EXPECT_FALSE (cab.hasHorn);

    // An already ported bass box keeps its own tuning; an unknown box still gives a model of defaults.
    cabir::State bass;
    bass.box = "1x15-classic";
    bass.back = 1;
    mergeCabSections (cab, bassSections(), bass, makeMicView (bass, bass.micA));
    EXPECT_EQ (cab.fbHz, 40.0);
    bass.box = "no-such-box";
    mergeCabSections (cab, bassSections(), bass, makeMicView (bass, bass.micA));
    // The model last held the 1x15 box, so an empty list shows that its drivers did not stay
    // behind.
    EXPECT_TRUE (cab.driverXy.empty());
}
