/*
 * Tests the path that saves the capture nearest to the drive knob as a plain .nam file. A rig
 * writes a small device package to disk, scans it and selects it in a capture block; sourceOf then
 * reads the block's captures and knob position, prepare picks the nearest capture and yields its
 * bytes and file name or a refusal, and write or saveChosen puts the bytes on disk. The name rules
 * and the failing writes are tested without the rig. One test lets the processor's parameters
 * choose the capture instead of turning the block's knob directly.
 */
#include "face/console/CaptureExport.h"

#include "appkit/SettingsStore.h"
#include "capture/block/CapturedBlock.h"
#include "capture/nam/ModelLoader.h"
#include "face/console/DriveTurns.h"
#include "processor/AmpProcessor.h"
#include "resources/ParameterIds.h"
#include "resources/UserFolders.h"
#include "resources/SettingsKeys.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/DelayCapture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamkitModels.h"
#include "tests/support/NamzPacker.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace meridian;
using face::CaptureExport;

namespace
{
// Takes the length from the string, so no terminating zero ends up in the block and file sizes can
// be compared with it exactly.
juce::MemoryBlock blockOf (const std::string& text) { return { text.data(), text.size() }; }

// A 300° drive knob captured at 0°, 150° (a packed capture) and 300°, selected in a capture block.
struct DriveRig
{
    // Declared first because members are built in order and destroyed in reverse: the temporary
    // home stands before userFolder is asked for the path below, and it outlives the block that
    // was scanned from it.
    vesper::test::TemporaryHome home;
    juce::File devices = userFolder ("VesperAmp").getChildFile ("Devices");
    core::CapturedBlock block;
    // Kept as plain text so that a test can compare what is saved with what was packed. The three
    // captures are made with different arguments, so picking the wrong one shows in the sound or
    // in the text.
    std::string middleText = vesper::test::delayCaptureText (3, 0.5f);

    // Writes the two plain captures with the package, then the packed one by hand, and only then
    // scans and selects. The scan has to follow the writing, and index 0 is meaningful only after
    // it, since this package is the one device placed in the folder.
    DriveRig()
    {
        const auto packed = vesper::test::NamzPacker().pack (nlohmann::json::parse (middleText));
        vesper::test::writePackageFolder (devices, "Knob",
                                          R"({"format": "meridianrig", "schema": 1, "rig_id": "knob", "chain": [{"kind": "nam",
                                              "controls": [{"name": "drive", "role": "gain", "values": ["0", "300"], "sweep": 300}],
                                              "files": [{"file": "low.nam", "settings": {"drive": "0"}},
                                                        {"file": "caps/middle.namz", "settings": {"drive": "150"}},
                                                        {"file": "high.nam", "settings": {"drive": "300"}}]}]})",
                                          { { "low.nam", blockOf (vesper::test::delayCaptureText (0, 1.0f)) },
                                            { "high.nam", blockOf (vesper::test::delayCaptureText (1, -0.25f)) } });
        // The packed file lies in a subfolder, so its listed name contains a slash. The saved name
        // drops that slash, which is where "capsmiddle" in the tests below comes from.
        devices.getChildFile ("Knob/caps").createDirectory();
        devices.getChildFile ("Knob/caps/middle.namz").replaceWithData (packed.data(), packed.size());
        block.devices = device::DeviceLibrary::scanRoots (2, {}, devices, {});
        block.select (0);
    }

    // Turns the knob on the shared block and reads the source back, so a test states a position in
    // degrees and leaves the choice of file to the code under test. The knob stays where the last
    // call put it.
    std::optional<CaptureExport::Source> at (double degrees)
    {
        block.player.setControlValue ("drive", degrees);
        return CaptureExport::sourceOf (block);
    }
};

// Loads a fresh model on each call, so no state carries over from one render to the next, and
// feeds it the same signal, so two results differ only by what the capture texts differ in.
std::vector<float> render (const std::string& text)
{
    auto model = quillmark::nam::loadCaptureText (text);
    return vesper::test::renderMono (*model, vesper::test::pluckedSignal (4800), 256);
}
} // namespace

// A knob of 300° is centred on 12 o'clock and each hour is 30°. A capture at 240° is 90° past the
// middle at 150°, which gives 3h; 60° is 90° before it, which gives 9h; 75° is two and a half
// hours before it, which gives 9h30.
TEST (CaptureExport, TheNameTellsTheCaptureAndItsClockPosition)
{
    device::CaptureSet set;
    const auto add = [&set] (std::string file, std::string degrees, double inputDb = 0.0)
    {
        device::CaptureFile entry;
        entry.file = std::move (file);
        entry.settings["drive"] = std::move (degrees);
        entry.inputDb = inputDb;
        set.files.push_back (entry);
    };
    add ("crunch.nam", "240");
    add ("edge.nam", "60");
    add ("edge.half.nam", "75");
    // A packed capture is saved as text, so its name must end in .nam although the listed file
    // ends in .namz.
    add ("top.namz", "150");
    add ("hot.nam", "3", 6.0); // taken at another input level: not a reference
    add ("hot.nam", "high");
    // The slash and the colon are dropped from the name rather than replaced, giving "subdirx".
    add ("sub/dir:x.nam", "150");
    struct Case { int index; int travel; const char* name; };
    // Beyond the plain clock positions, the cases hold these rules: only the last extension is
    // cut, so "edge.half" keeps its dot; a knob with no travel gives a name without a clock
    // position; and an index one past the last file, 7, gives an empty name.
    const Case cases[] {
        { 0, 300, "VesperAmp-NamA2-crunch-3h.nam" }, { 1, 300, "VesperAmp-NamA2-edge-9h.nam" },
        { 2, 300, "VesperAmp-NamA2-edge.half-9h30.nam" }, { 3, 300, "VesperAmp-NamA2-top-12h.nam" },
        { 4, 300, "VesperAmp-NamA2-hot.nam" }, { 6, 300, "VesperAmp-NamA2-subdirx-12h.nam" },
        { 0, 0, "VesperAmp-NamA2-crunch.nam" }, { 7, 300, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (CaptureExport::fileNameFor (set, c.index, "drive", c.travel, "VesperAmp"), c.name);
    }
}

TEST (CaptureExport, TheSavedCapturePlaysLikeThePackedOne)
{
    DriveRig rig;
    const auto source = rig.at (140.0); // nearest to the packed capture at 150°
    ASSERT_TRUE (source.has_value());
    const auto prepared = CaptureExport::prepare (*source, "VesperAmp");
    ASSERT_TRUE (prepared.refusal.isEmpty()) << prepared.refusal;
    // The name carries the position of the capture, not of the knob: the knob stands at 140°, but
    // the chosen file was taken at 150° of 300°, which is 12h.
    EXPECT_EQ (prepared.fileName, "VesperAmp-NamA2-capsmiddle-12h.nam");
    EXPECT_FALSE (namz::isNamz (prepared.bytes.getData(), prepared.bytes.getSize())) << "saved as its capture text";

    // The settings live inside the temporary home and start without a stored folder, so the first
    // question for a folder must fall back to the documents folder.
    const quillmark::appkit::SettingsStore settings (rig.home.get().getChildFile ("user"));
    EXPECT_EQ (CaptureExport::initialFolder (settings), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    const auto folder = rig.home.get().getChildFile ("My Captures");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile (prepared.fileName);
    // saveChosen does two things: it writes the bytes and, as the next two checks show, stores the
    // parent folder so that the next save starts there.
    const auto written = CaptureExport::saveChosen (target, prepared.bytes, settings);
    ASSERT_TRUE (written.ok) << written.message;
    EXPECT_EQ (settings.get (consoleKeys::capture_folder, {}).toString(), folder.getFullPathName());
    EXPECT_EQ (CaptureExport::initialFolder (settings), folder);

    const auto saved = vesper::test::readText (target);
    // Compares the sound and not the text, so the unpacked capture may be written out differently
    // from middleText as long as it plays the same to within 1e-6.
    const auto difference = vesper::test::difference (render (saved), render (rig.middleText));
    EXPECT_LT (difference.maximum, 1e-6);

    // Past the middle the upper capture is the nearer one.
    const auto upper = CaptureExport::prepare (*rig.at (240.0), "VesperAmp");
    // 240° is 60° from the upper capture and 90° from the middle one. The upper capture stands at
    // 300°, five hours past the middle, hence 5h.
    EXPECT_EQ (upper.fileName, "VesperAmp-NamA2-high-5h.nam");
    // A capture that was not packed passes through byte for byte, so here the text itself can be
    // compared.
    EXPECT_EQ (upper.bytes.toString().toStdString(), vesper::test::delayCaptureText (1, -0.25f));
}

TEST (CaptureExport, TheProcessorsDriveChoosesTheCaptureAndItsSnapPositions)
{
    DriveRig rig; // its package lies in the user's Devices folder, where the processor looks
    // Built after the rig, so that the package is already on disk when the processor looks for
    // devices.
    AmpProcessor p (vesperProduct());
    auto& block = p.getCapturedBlock();
    // The index is looked up by name, as the test does not assume where the package stands in the
    // processor's list. A negative index means it was not found.
    const int knob = block.findDeviceIndex ("Knob");
    ASSERT_GE (knob, 0);
    const auto setPlain = [&p] (const char* id, float plain)
    {
        auto* parameter = p.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };
    setPlain (ids::preampDevice, static_cast<float> (knob));
    // The gain is set as a normalised value: 0.45 of 300° is 135°, nearest to the capture at 150°.
    // The device index above is a plain value and has to be converted first.
    p.parameterState().getParameter (ids::preampGain)->setValueNotifyingHost (0.45f);
    // Carries the parameters over to the capture block by hand, since no audio is processed here
    // and sourceOf reads the block.
    p.applySettings();

    const auto source = CaptureExport::sourceOf (block);
    ASSERT_TRUE (source.has_value());
    EXPECT_EQ (source->travelDegrees, 300);
    EXPECT_EQ (source->positionsDegrees, (std::vector<double> { 0.0, 150.0, 300.0 }));
    // 0.4 of 300° is 120°, which is 30° from 150° and 120° from 0°, so it snaps to 150 / 300 =
    // 0.5.
    EXPECT_FLOAT_EQ (face::DriveTurns::snap (0.4f, true, source->travelDegrees, source->positionsDegrees), 0.5f);
    EXPECT_EQ (CaptureExport::prepare (*source, p.getProduct().keyText()).fileName, "VesperAmp-NamA2-capsmiddle-12h.nam");
}

TEST (CaptureExport, APackedCaptureTooLargeAsTextIsRefusedByName)
{
    DriveRig rig;
    // The limit is half the length of the original text, so the unpacked capture exceeds it. A
    // refusal must come with empty bytes and name the file as the package lists it, subfolder
    // included.
    const auto prepared = CaptureExport::prepare (*rig.at (150.0), "VesperAmp", rig.middleText.size() / 2);
    EXPECT_TRUE (prepared.bytes.isEmpty());
    EXPECT_TRUE (prepared.refusal.contains ("caps/middle.namz")) << prepared.refusal;

    core::CapturedBlock empty;
    EXPECT_FALSE (CaptureExport::sourceOf (empty).has_value()) << "no device, nothing to save";
    // The source is altered after it was read: file 0 is the one chosen at 0°, and its new name
    // exists nowhere, so prepare has to report the file it could not read.
    CaptureExport::Source missing = *rig.at (0.0);
    missing.captures.files[0].file = "absent.nam";
    EXPECT_TRUE (CaptureExport::prepare (missing, "VesperAmp").refusal.contains ("absent.nam"));
}

TEST (CaptureExport, AFailedWriteNamesTheFileAndLeavesNothingHalfWritten)
{
    vesper::test::TemporaryHome home;
    const auto folder = home.get().getChildFile ("out");
    ASSERT_TRUE (folder.createDirectory());
    const auto bytes = blockOf (vesper::test::delayCaptureText (0, 1.0f));

    const auto existing = folder.getChildFile ("old.nam");
    // A write over a longer file that did not cut it off would leave a tail of the old content;
    // the size check below catches that.
    ASSERT_TRUE (existing.replaceWithText (juce::String::repeatedString ("x", 10000)));
    ASSERT_TRUE (CaptureExport::write (existing, bytes).ok);
    EXPECT_EQ (existing.getSize(), static_cast<juce::int64> (bytes.getSize())) << "the old content is replaced whole";

    const auto inTheWay = folder.getChildFile ("folder.nam");
    ASSERT_TRUE (inTheWay.createDirectory());
    struct Case { const char* name; juce::File target; };
    // One target is itself a directory, the other lies in a folder that does not exist and is not
    // created. Both must fail with the full path in the message.
    const Case cases[] { { "a folder in the way", inTheWay }, { "a missing folder", folder.getChildFile ("gone/x.nam") } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto written = CaptureExport::write (c.target, bytes);
        EXPECT_FALSE (written.ok);
        EXPECT_TRUE (written.message.contains (c.target.getFullPathName())) << written.message;
    }
    EXPECT_TRUE (inTheWay.isDirectory());

    // This count skips hidden entries but the listing at the end includes them, so a hidden
    // temporary file left by any of the writes makes the two numbers differ.
    const auto before = folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*");
    {
        // The inner braces end the life of readOnly before the folder is listed again.
        vesper::test::ReadOnlyFolder readOnly (folder);
        VESPER_REQUIRE_READ_ONLY (readOnly);
        const auto target = folder.getChildFile ("new.nam");
        const auto written = CaptureExport::write (target, bytes);
        EXPECT_FALSE (written.ok);
        EXPECT_TRUE (written.message.contains (target.getFullPathName())) << written.message;
    }
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), before) << "no temporary file is left";
}
