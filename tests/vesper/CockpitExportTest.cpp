// The cockpit's share of the web export, opened through the processor with the generated art
// and the CPU sky (no GL: every shot is the still), and its filter keys painted.
#include "appkit/SettingsStore.h"
#include "cabinets/UserIrFolder.h"
#include "face/art/ArtFiles.h"
#include "face/console/ChannelSection.h"
#include "face/console/WebExport.h"
#include "face/export/PosterRun.h"
#include "face/widgets/PushButton.h"
#include "face/widgets/RoundButtonLook.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/edition/Product.h"
#include "resources/CockpitLayout.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/CabirIrFiles.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/ProductWithFileCabinets.h"
#include "tests/support/TemporaryHome.h"
#include "vesper/FilterKeyPainter.h"
#include "vesper/VesperEditor.h"
#include "vesper/sky/StillSky.h"

#include <gtest/gtest.h>
#include <webp/decode.h>

#include <array>
#include <cstdlib>
#include <optional>

namespace
{
using namespace meridian;
using meridian::vesper::VesperEditor;

// What readWebp learns of a file: the size comes from decoding it, the alpha flag from its header.
struct WebpInfo
{
    int width = 0, height = 0;
    bool alpha = false;
};

// Gives no value when the file cannot be read, its header is not WebP or its pixels do not decode.
// Decoding the whole picture also catches a file that has a good header and broken data.
std::optional<WebpInfo> readWebp (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return std::nullopt;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures ((const uint8_t*) bytes.getData(), bytes.getSize(), &features) != VP8_STATUS_OK)
        return std::nullopt;
    int w = 0, h = 0;
    uint8_t* pixels = WebPDecodeRGBA ((const uint8_t*) bytes.getData(), bytes.getSize(), &w, &h);
    if (pixels == nullptr)
        return std::nullopt;
    // The decoder allocates the buffer and the caller must free it. The pixels themselves are not
    // looked at, so it goes back at once.
    WebPFree (pixels);
    return WebpInfo { w, h, features.has_alpha != 0 };
}

// Names come out in the order the object holds them, so comparing the result with a list checks
// order as well as presence. Anything but an object gives an empty list.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add (p.name.toString());
    return keys;
}

// A missing member reads as 0. A float widened to double and narrowed again is unchanged, so the
// results can be compared exactly.
juce::Rectangle<float> rectOf (const juce::var& r)
{
    return { (float) (double) r["x"], (float) (double) r["y"], (float) (double) r["w"], (float) (double) r["h"] };
}

// Shared set-up for the export tests. SetUp makes the processor and picks the folder's path, but
// opens no editor: a test calls open itself, after placing any obstacles or response files it
// needs. The processor is declared after the home, art and environment, so it is destroyed before
// them.
struct CockpitExportFixture : ::testing::Test
{
    ::vesper::test::TemporaryHome home;
    meridian::test::GeneratedArtScope art;
    ::vesper::test::EnvironmentScope environment;
    std::optional<AmpProcessor> processor;
    juce::TemporaryFile folderName;
    juce::File folder;

    void SetUp() override
    {
        VESPER_REQUIRE_GENERATED_ART();
        // As the processor and editor are built after these calls, they start under this
        // environment.
        environment.set ("VESPER_SKY", juce::String ("cpu"));
        environment.set ("VESPER_DETENT", juce::String ("1"));
        environment.set ("MERIDIAN_WEB_EXPORT", std::nullopt);
        processor.emplace (vesperProduct());
        ASSERT_TRUE (quillmark::appkit::SettingsStore::forProductKey ("VesperAmp").set ("window", 3));
        // TemporaryFile picks an unused name without creating anything, so the folder does not
        // exist until a test or the export makes it.
        folder = folderName.getFile();
    }

    /** The editor of this processor, or of a new one for another product. */
    std::unique_ptr<VesperEditor> open (const Product* product = nullptr)
    {
        // Emplacing destroys the processor already held, so an editor opened on it must be gone
        // before another product is asked for.
        if (product != nullptr)
            processor.emplace (*product);
        return ::meridian::test::editorAs<VesperEditor> (*processor);
    }
};

// One export feeds the whole test: first the files and the description it leaves, then the poster
// hooks, and last a poster run driven by those hooks. The description in top is a snapshot, so
// later changes to the editor do not show in it.
TEST_F (CockpitExportFixture, WritesTheCockpitFilesWorldAndPostersOfEveryChannel)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    editor->exportForWeb (folder);
    const auto top = editor->webExport().face;

    // "cockpit.json": the seven keys in order, written as "places.json" is.
    const auto cockpitText = folder.getChildFile ("cockpit.json").loadFileAsString();
    EXPECT_TRUE (cockpitText.contains ("\r\n"));
    // With the CR LF pairs taken out, a remaining LF would be a line ended the other way.
    EXPECT_FALSE (cockpitText.replace ("\r\n", "").containsChar ('\n'));
    const auto cockpit = juce::JSON::parse (cockpitText);
    EXPECT_EQ ((double) cockpit["leverAxis"], (double) meridian::vesper::Lever::leverAxis) << "where the app's grip pivots, the float widened";
    EXPECT_EQ (keysOf (cockpit), juce::StringArray ({ "glass", "windshield", "leverFrame", "leverAxis", "turboFrame", "channels", "lever" }));
    EXPECT_EQ (rectOf (cockpit["glass"]), cockpit::glass);
    EXPECT_EQ (rectOf (cockpit["windshield"]), cockpit::windshield);
    EXPECT_EQ (rectOf (cockpit["lever"]["box"]), juce::Rectangle<float> (220.0f, 376.0f, 295.0f, 217.0f));
    EXPECT_EQ ((double) cockpit["lever"]["stiffness"], 260.0);
    EXPECT_EQ ((double) cockpit["lever"]["damping"], 22.0);
    // The float 0.05f widens to about 0.05000000074505806, some 7e-10 away from the double 0.05.
    // The tolerance of 1e-15 therefore accepts the widened float and refuses a value rounded to
    // 0.05.
    EXPECT_NEAR ((double) cockpit["lever"]["gripGrowth"], (double) 0.05f, 1.0e-15);
    // getArray gives a null pointer for anything but an array, and the loop below dereferences it.
    ASSERT_TRUE (cockpit["channels"].isArray());
    juce::StringArray names;
    for (const auto& n : *cockpit["channels"].getArray())
        names.add (n.toString());
    EXPECT_EQ (names, juce::StringArray ({ "Clean", "Edge", "Crunch", "Hi-Gain" }));

    // The world: its members in order, the cockpit's seven among them with the same values.
    const auto world = top["world"];
    EXPECT_EQ (keysOf (world), juce::StringArray ({ "rows", "monitor", "glass", "windshield", "leverFrame", "leverAxis", "turboFrame",
                                                    "channels", "lever", "turbo", "keys", "knobRing", "keyNames", "filterKeys",
                                                    "claimedKeys" }));
    // Two object vars compare by identity, so their text is compared instead. One side was parsed
    // back from the file and the other comes from memory, which also shows that the values survive
    // writing.
    EXPECT_EQ (juce::JSON::toString (world["lever"]), juce::JSON::toString (cockpit["lever"]));
    EXPECT_EQ (world["rows"]["socket"].toString(), "sprites/socket.webp");
    EXPECT_EQ ((int) world["rows"]["socketSize"], 144);
    EXPECT_EQ (world["monitor"]["firstView"].toString(), "Shape");
    EXPECT_EQ (rectOf (world["monitor"]["shape"]["band"]), juce::Rectangle<float> (152.0f, 100.0f, 1368.0f, 134.0f));
    EXPECT_EQ (world["monitor"]["shape"]["dry"]["colour"].toString(), "#b9a6ffbf");
    EXPECT_EQ (world["monitor"]["shape"]["wet"]["colour"].toString(), "#ff8a3dff");
    EXPECT_TRUE ((bool) world["monitor"]["shape"]["silence"]["fades"]);
    EXPECT_EQ (world["keyNames"]["colour"].toString(), "#c9b8f5ff");
    EXPECT_EQ (world["turbo"]["param"].toString(), "preamp_boost");
    EXPECT_EQ (world["claimedKeys"].size(), 0);
    EXPECT_EQ (rectOf (top["window"]), cockpit::glass);
    const auto topKeys = keysOf (top);
    const int look = topKeys.indexOf ("look");
    // indexOf gives -1 for a missing key, which would be a bad offset for the slice below.
    ASSERT_GT (look, 0);
    // Pins the members from "look" to the end, in order. Those before it are not checked here.
    EXPECT_EQ (juce::StringArray (topKeys.begin() + look, topKeys.size() - look),
               juce::StringArray ({ "look", "window", "stills", "world", "poster", "poster1x", "posterHalf", "posterStill", "posterHole",
                                    "posterWindow", "posters", "posterPatches", "spriteBounds" }));

    // The filter keys: their boxes on the board and their off and on sprites.
    for (int k = 0; k < 2; ++k)
    {
        // Index 0 is the high-pass and 1 the low-pass, the same order in which the channel face
        // holds its keys.
        const juce::String name (k == 0 ? "hpf" : "lpf");
        SCOPED_TRACE (name);
        const auto key = world["filterKeys"][juce::Identifier (name)];
        const auto box = rectOf (key["box"]);
        EXPECT_EQ (box, editor->channelFace().keys[(size_t) k]->getBounds().toFloat());
        EXPECT_EQ (box.getHeight(), 66.0f);
        EXPECT_EQ (key["off"].toString(), "sprites/" + name + "-key-off.webp");
        EXPECT_EQ (key["on"].toString(), "sprites/" + name + "-key-on.webp");
        EXPECT_TRUE (top["spriteBounds"].getDynamicObject()->hasProperty (name + "-key-on"));
    }

    // Sprites decoded back: the art's own sizes with alpha, the keys at twice their size.
    const auto& images = face::cockpitArt().images;
    // Pairs each sprite's file name with the art image it is cut from. The indices follow the
    // art's own list, so the socket, for one, is image 3. The art sets the expected size, so new
    // art of another size needs no change here.
    const std::vector<std::pair<const char*, juce::Image>> artSprites { { "lever-grip", images[4] }, { "guard-closed", images[5] },
                                                                        { "socket", images[3] },     { "guard-open", images[6] },
                                                                        { "guard-on", images[7] } };
    for (const auto& [name, image] : artSprites)
    {
        SCOPED_TRACE (name);
        const auto info = readWebp (folder.getChildFile ("sprites").getChildFile (juce::String (name) + ".webp"));
        ASSERT_TRUE (info.has_value());
        EXPECT_EQ (info->width, image.getWidth());
        EXPECT_EQ (info->height, image.getHeight());
        EXPECT_TRUE (info->alpha);
    }
    // The first key's box serves for all four sprites, so both keys must have the same size. The
    // height of 66 checked above gives 132 pixels.
    const auto keyBox = editor->channelFace().keys[0]->getBounds();
    for (const auto* name : { "hpf-key-off", "hpf-key-on", "lpf-key-off", "lpf-key-on" })
    {
        SCOPED_TRACE (name);
        const auto info = readWebp (folder.getChildFile ("sprites").getChildFile (juce::String (name) + ".webp"));
        ASSERT_TRUE (info.has_value());
        EXPECT_EQ (info->width, 2 * keyBox.getWidth());
        EXPECT_EQ (info->height, 2 * keyBox.getHeight());
        EXPECT_TRUE (info->alpha) << "the key's corners stay clear";
    }

    // The stills: one per channel, named in the description, each the channel's sky.
    ASSERT_EQ (top["stills"].size(), 4);
    // This compares sizes with the app's own art; a pixel of each sky is compared further down,
    // through stillFor.
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto name = "sky-" + juce::String (i) + ".webp";
        EXPECT_EQ (top["stills"][i].toString(), name);
        const auto sky = face::loadArt ("VesperAmp", meridian::vesper::StillSky::stillNames[(size_t) i]);
        const auto info = readWebp (folder.getChildFile (name));
        ASSERT_TRUE (info.has_value());
        EXPECT_EQ (info->width, sky.getWidth());
        EXPECT_EQ (info->height, sky.getHeight());
    }

    // The lineup's cabinets: the drawn ones by id and catalogue name, the channel's own current.
    const auto lineup = top["lineup"];
    const auto cabinets = lineup["cabinets"];
    // A fatal check, because the loop below indexes both this list and the product's table by the
    // same twelve positions.
    ASSERT_EQ (cabinets.size(), 12);
    EXPECT_EQ ((int) lineup["cabSteps"], 12);
    EXPECT_EQ (keysOf (lineup), juce::StringArray ({ "channels", "cabinet", "cabinets", "cabSteps", "delay" }));
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (cabinets[i]["file"].toString(), channels::topCabinetsGuitar[(size_t) i]);
        EXPECT_EQ (cabinets[i]["name"].toString(), editor->engine->channels.cabinetSlotLabel (i));
        EXPECT_TRUE (cabinets[i]["name"].toString().isNotEmpty());
        EXPECT_EQ (cabinets[i]["folder"].toString(), "");
    }
    // The slot is read back after the selection instead of being taken as 4, and the lineup is
    // built anew because the one in top was made before it.
    editor->engine->channels.selectCabinetSlot (4);
    const auto current = editor->engine->channels.activeCabinetSlot();
    EXPECT_EQ (editor->webExport().lineupJson (folder)["cabinet"].toString(), channels::topCabinetsGuitar[(size_t) current]);

    // The hooks: every channel a place, the glass the window, the sky layers hidden in shots.
    const auto& hooks = editor->posterHooks;
    EXPECT_EQ (hooks.placeCount, 4);
    EXPECT_EQ (hooks.openingPlace, 1);
    EXPECT_EQ (hooks.window, cockpit::glass);
    ASSERT_EQ (hooks.hideDuringShots.size(), 3u);
    EXPECT_EQ (hooks.hideDuringShots[0].getComponent(), &editor->space);
    EXPECT_EQ (hooks.hideDuringShots[2].getComponent(), &editor->monitor);
    EXPECT_FALSE (hooks.holeMode);
    juce::StringArray patches;
    for (const auto& p : *top["posterPatches"].getArray())
        patches.add (p["name"].toString());
    EXPECT_TRUE (patches.contains ("gateFader"));
    EXPECT_TRUE (patches.contains ("limiterFader"));

    // Without GL the frame comes later, through the message loop, and is no frame.
    std::optional<juce::Image> frame;
    hooks.grabFrame (2, [&frame] (juce::Image image) { frame = image; });
    EXPECT_FALSE (frame.has_value()) << "delivered later, not before grabFrame returns";
    ASSERT_TRUE (::vesper::test::pumpMessagesUntil ([&] { return frame.has_value(); }));
    EXPECT_FALSE (frame->isValid());
    // Places outside 0 to 3 are held to the nearest end: -1 must give the first sky and 7 the
    // last.
    for (const int i : { -1, 0, 3, 7 })
    {
        const auto still = hooks.stillFor (i);
        const auto expected = face::loadArt ("VesperAmp", meridian::vesper::StillSky::stillNames[(size_t) juce::jlimit (0, 3, i)]);
        ASSERT_TRUE (still.isValid()) << i;
        EXPECT_EQ (still.getBounds(), expected.getBounds()) << i;
        // One pixel at half the width and a third of the height stands for the picture.
        const juce::Point<int> at (still.getWidth() / 2, still.getHeight() / 3);
        EXPECT_EQ (still.getPixelAt (at.x, at.y).getARGB(), expected.getPixelAt (at.x, at.y).getARGB()) << i;
    }

    // The run, with its waits cut short: each place posed in turn, every shot the still.
    std::vector<int> posed, levers, channels;
    // A copy, so that the recording wrapper below is not left in the editor's own hooks.
    auto hooksSeen = hooks;
    // Calls the real pose first and records afterwards, so the lists hold the detent and channel
    // that the pose led to. The original function is captured by value; going through hooksSeen
    // would make the wrapper call itself.
    hooksSeen.poseAt = [&, pose = hooks.poseAt] (int i)
    {
        pose (i);
        posed.push_back (i);
        levers.push_back (editor->lever.detent);
        channels.push_back (editor->engine->channels.activeChannel());
    };
    // The second argument is the run's way of waiting. This one ignores the requested delay and
    // posts the task to the message loop, so the steps keep their order and still run one message
    // at a time.
    face::PosterRun run (editor->board, [] (int, std::function<void()> task) { juce::MessageManager::callAsync (std::move (task)); });
    // Drops the poster run held by the editor's export, so that it does not work in the same
    // folder as the one started here.
    editor->webExport().posterRun.reset();
    run.start (folder, hooksSeen, top);
    ASSERT_TRUE (::vesper::test::pumpMessagesUntil ([&] { return run.isFinished(); }, 120000));
    EXPECT_EQ (posed, (std::vector<int> { 0, 1, 2, 3 }));
    // Place, lever detent and channel share one numbering, so the three lists must match: place 2
    // puts the lever at detent 2 and makes channel 2 active.
    EXPECT_EQ (levers, posed);
    EXPECT_EQ (channels, posed);
    EXPECT_TRUE (run.failedFiles().isEmpty()) << run.failedFiles().joinIntoString (", ");
    EXPECT_EQ (folder.getChildFile ("done.txt").loadFileAsString(), "done");

    // Read again from disk, since top was taken before the run and lacks what the run adds.
    const auto places = juce::JSON::parse (folder.getChildFile ("places.json").loadFileAsString());
    EXPECT_EQ (places["posterWindow"].toString(), "still: the still the app ships, as its STILL mode shows it");
    EXPECT_EQ (places["poster"].toString(), "poster-still.webp");
    ASSERT_EQ (places["posters"].size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto shot = "poster-" + juce::String (i);
        EXPECT_EQ (places["posters"][i]["poster"].toString(), shot + "-still.webp");
        EXPECT_FALSE (folder.getChildFile (shot + ".webp").exists()) << "no live frame, no poster image";
        for (const auto* set : { "-still", "-hole" })
            for (const auto* size : { ".webp", "@1x.webp", "@half.webp" })
                EXPECT_TRUE (folder.getChildFile (shot + set + size).existsAsFile()) << shot << set << size;
    }
    const auto still = readWebp (folder.getChildFile ("poster-2-still.webp"));
    ASSERT_TRUE (still.has_value());
    // Twice the board's 1672 x 941.
    EXPECT_EQ (still->width, 3344);
    EXPECT_EQ (still->height, 1882);
}

// Blocks two targets before the export runs: a file takes the place of the sprites' folder, and a
// folder takes the place of cockpit.json. The description must then carry nulls for the sprites,
// while the parts that do not depend on either are still written.
TEST_F (CockpitExportFixture, FilesThatCannotBeWrittenLeaveNullsAndTheExportGoesOn)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (folder.getChildFile ("sprites").create()); // a file where the sprites' folder goes
    const auto kept = folder.getChildFile ("cockpit.json").getChildFile ("kept.txt");
    // A folder of the player's where the description goes.
    ASSERT_TRUE (kept.getParentDirectory().createDirectory());
    // The text lets the check below tell that the export neither removed nor replaced what it
    // found there.
    ASSERT_TRUE (kept.replaceWithText ("mine"));
    editor->exportForWeb (folder);

    const auto top = editor->webExport().face;
    const auto world = top["world"];
    // A sprite that could not be written has no path, and a void var is what JSON writes as null.
    EXPECT_TRUE (world["rows"]["socket"].isVoid());
    EXPECT_TRUE (world["filterKeys"]["hpf"]["off"].isVoid());
    EXPECT_TRUE (world["filterKeys"]["lpf"]["on"].isVoid());
    EXPECT_FALSE (top["spriteBounds"].getDynamicObject()->hasProperty ("socket"));
    EXPECT_EQ (kept.loadFileAsString(), "mine");
    EXPECT_TRUE (world["lever"].isObject()) << "the world still carries the cockpit";
    EXPECT_EQ (top["stills"].size(), 4);
    EXPECT_TRUE (folder.getChildFile ("sky-3.webp").existsAsFile());
    EXPECT_EQ (editor->posterHooks.placeCount, 4);
    // Looks at the written text as well: the key must stay with the value null, not drop out of
    // the object.
    EXPECT_TRUE (juce::JSON::toString (world).contains ("\"off\": null"));
}

TEST_F (CockpitExportFixture, WithResponseFilesTheLineupListsThemByNameAndFolderAndStepsAtLeastTwo)
{
    const auto& product = ::vesper::test::productWithFileCabinets();
    const auto irs = userIrFolder (product.keyText());
    // Made before the editor opens; the files themselves are added one at a time further down.
    ASSERT_TRUE (irs.createDirectory());
    auto editor = open (&product);
    ASSERT_NE (editor, nullptr);
    // A reference into the editor's engine, so it is valid only while this editor lives.
    auto& ch = editor->engine->channels;

    struct Case
    {
        const char* added;
        int steps;
    };
    // The files pile up from case to case. With none, one, two and three added, the steps are 2,
    // 2, 2 and 3: the count of files, but at least two. The null entry is the case that adds
    // nothing.
    const Case cases[] { { nullptr, 2 }, { "01-big_cab.wav", 2 }, { "sub/02-small-one.wav", 2 }, { "2024.wav", 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.added != nullptr ? c.added : "none");
        if (c.added != nullptr)
        {
            const auto bytes = ::vesper::test::makeWav ({ ::vesper::test::decayingNoise (2400, 7u) }, {});
            const auto file = irs.getChildFile (c.added);
            // Needed for "sub/02-small-one.wav", whose folder does not exist yet; for the others
            // the folder is already there and the call still succeeds.
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        }
        // The file was added while the library was already loaded, so it must look at the folder
        // again before the lineup is read.
        ch.rescanIrFiles();
        const auto lineup = editor->webExport().lineupJson (folder);
        EXPECT_EQ ((int) lineup["cabSteps"], c.steps);
        EXPECT_EQ (lineup["cabinets"].size(), ch.irLibrary.files().size());
        // Adding files does not change the choice: the default response stays current in all four
        // cases.
        EXPECT_EQ (lineup["cabinet"].toString(), ch.def.defaultIrName);
    }
    const auto cabinets = editor->webExport().lineupJson (folder)["cabinets"];
    juce::StringArray seen;
    for (const auto& c : *cabinets.getArray())
        seen.add (c["file"].toString() + "|" + c["name"].toString() + "|" + c["folder"].toString());
    EXPECT_TRUE (seen.contains ("big_cab|big cab|")) << seen.joinIntoString (", ");
    EXPECT_TRUE (seen.contains ("small-one|small one|")) << "a user's sub-folder is no factory folder";
    EXPECT_TRUE (seen.contains ("2024|2024|")) << "digits only are kept whole";
}

/** Where the sign lies in one column of a painted key: the mean row of the pixels that differ
    from the bare push key, weighted by how much; -1 when none differ. */
float inkRow (const juce::Image& withSign, const juce::Image& bare, int x)
{
    // A mean weighted by colour difference: a difference of 30 in row 10 and of 10 in row 20 gives
    // (300 + 200) / 40 = 12.5. Faint edge pixels thus pull less than the stroke itself.
    float sum = 0.0f, weight = 0.0f;
    for (int y = 0; y < bare.getHeight(); ++y)
    {
        const auto a = withSign.getPixelAt (x, y), b = bare.getPixelAt (x, y);
        const auto d = (float) (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                + std::abs (a.getBlue() - b.getBlue()));
        sum += d * (float) y;
        weight += d;
    }
    // Rows start at 0, so -1 cannot be mistaken for a real position, and the test also avoids
    // dividing by zero.
    return weight > 0.0f ? sum / weight : -1.0f;
}

TEST (FilterKeyPainter, DrawsTheHighPassRisingAndTheLowPassFallingOnTheKeyCap)
{
    const juce::Rectangle<float> key (0.0f, 0.0f, 83.0f, 66.0f);
    // Paints at twice the key's size, 83 x 66 becoming 166 x 132, on a clear image. The result
    // must match the painter's sprite pixel for pixel in size, since inkRow reads both at the same
    // coordinates.
    auto paint = [&] (std::function<void (juce::Graphics&)> draw)
    {
        juce::Image image (juce::Image::ARGB, 166, 132, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        draw (g);
        return image;
    };
    std::array<float, 2> middleRow {};
    for (const bool on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        // The bare key is drawn in the same state as the sprite, pressed and lit when on, so that
        // the sign is what remains as a difference and not the light or the press.
        const auto bare = paint ([&] (juce::Graphics& g) { face::drawRoundButton (g, key, on ? face::PushButton::litPress : 0.0f, on ? 1.0f : 0.0f); });
        const auto high = meridian::vesper::FilterKeyPainter (0).sprite (key, on);
        const auto low = meridian::vesper::FilterKeyPainter (1).sprite (key, on);
        // The sign spans 0.52 of the key's height, centred: columns near its left and right ends.
        const int left = juce::roundToInt (2.0f * (41.5f - 0.24f * 66.0f)), right = juce::roundToInt (2.0f * (41.5f + 0.24f * 66.0f));
        // The columns work out as 2 x (41.5 - 15.84) = 51.32, so 51, and 2 x (41.5 + 15.84) =
        // 114.68, so 115.
        const float highLeft = inkRow (high, bare, left), highRight = inkRow (high, bare, right);
        const float lowLeft = inkRow (low, bare, left), lowRight = inkRow (low, bare, right);
        ASSERT_GE (highLeft, 0.0f);
        ASSERT_GE (lowRight, 0.0f);
        // Rows count downwards, so a line rising to the right has the larger row on its left. The
        // margin of 8 pixels is 4 units of the key.
        EXPECT_GT (highLeft, highRight + 8.0f) << "the high-pass sign rises from the bottom left";
        EXPECT_LT (lowLeft + 8.0f, lowRight) << "the low-pass sign falls to the bottom right";
        EXPECT_EQ (high.getPixelAt (0, 0).getAlpha(), 0) << "the corners stay clear";
        // Column 83 is the middle of the 166 pixels. The off state fills slot 0 and the on state
        // slot 1, so the final check can subtract them; it accepts a shift from 0.8 to 2.0 pixels.
        middleRow[on ? 1 : 0] = inkRow (high, bare, 83);
    }
    // 0.7 units lower while on: 1.4 pixels at twice the size.
    EXPECT_NEAR (middleRow[1] - middleRow[0], 1.4f, 0.6f);
}
} // namespace
