/*
 * Checks presets from the name a player types to the sound that comes back. A name becomes a file
 * name in one folder, save() writes the state there as XML, and load() checks a file before
 * anything in the processor changes. Presets also remembers the loaded name and a fingerprint of
 * the sound, from which isModified() is answered. After a load or init() the tests call poll() so
 * that the engine settles on the channel. The last tests cover response paths taken from files and
 * a set of seed presets.
 */
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/channels/Presets.h"
#include "processor/channels/UserIrPath.h"
#include "cabinets/UserIrStore.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/ParameterIds.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamedPipe.h"
#include "tests/support/ProblemLogLines.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace meridian;

namespace
{
channels::Engine& engineOf (AmpProcessor& p) { return dynamic_cast<channels::Engine&> (*p.getEngine()); }

float value (AmpProcessor& p, const char* id)
{
    auto* parameter = p.parameterState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// Takes a value in the parameter's own range, converts it to 0 to 1 and notifies listeners, as an
// edit from a control would.
void set (AmpProcessor& p, const char* id, float v)
{
    auto* parameter = p.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (v));
}

// A processor and its presets over an emptied presets folder.
struct PresetRig
{
    // Members are built in the order written, and that order matters: engine refers into p, and
    // presets refers to both. The body runs after them, so it can ask presets for the folder and
    // remove what an earlier test left.
    PresetRig() { (void) presets.files().folder().deleteRecursively(); }
    AmpProcessor p { vesperProduct() };
    channels::Engine& engine = engineOf (p);
    channels::Presets presets { p, engine.channels };
};
} // namespace

TEST (PresetNames, NamesBecomeSafeFileNamesOrNone)
{
    const channels::PresetFile files ("VesperAmp");
    struct Case { const char* name; juce::String input; juce::String fileName; };
    // Characters that are not allowed are dropped, not replaced: "Lead: solo?" loses the colon and
    // the question mark. Windows reserves device names in either case and with an extension, hence
    // the underscore before "NUL" and "con.txt". When nothing usable remains, as with ".." or
    // blanks, the result is an empty string, which later stands for "no file".
    const Case cases[] {
        { "plain", "Clean Lead", "Clean Lead.vesperamp" },
        { "the legal-name rule", "Lead: solo?", "Lead solo.vesperamp" },
        { "a climb out of the folder", "../../evil", "evil.vesperamp" },
        { "both separators", "a/b\\c", "abc.vesperamp" },
        { "control characters", "tab\there", "tabhere.vesperamp" },
        { "a hidden name", ".hidden", "hidden.vesperamp" },
        { "a reserved device name", "NUL", "_NUL.vesperamp" },
        { "a reserved name with a dot", "con.txt", "_con.txt.vesperamp" },
        { "empty", "", "" },
        { "only dots", "..", "" },
        { "only spaces", "   ", "" },
        { "only separators", "//\\", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (files.fileNameFor (c.input), c.fileName);
    }
    // The cut applies to the name before the extension is added: 300 letters give at most 128 plus
    // the 10 characters of ".vesperamp", and the ending survives.
    const auto longName = files.fileNameFor (juce::String::repeatedString ("x", 300));
    EXPECT_LE (longName.length(), 128 + juce::String (".vesperamp").length());
    EXPECT_TRUE (longName.endsWith (".vesperamp"));
    EXPECT_EQ (files.fileFor ("..").getFullPathName(), juce::File().getFullPathName());
    EXPECT_TRUE (files.fileFor ("../../evil").isAChildOf (files.folder()));
}

TEST (PresetFiles, ASavedPresetIsCrlfXmlWithItsProductAndChain)
{
    PresetRig rig;
    const auto saved = rig.presets.save ("Lead: solo?");
    ASSERT_TRUE (saved.ok) << saved.message;
    const auto file = rig.presets.files().folder().getChildFile ("Lead solo.vesperamp");
    ASSERT_TRUE (file.existsAsFile());
    // The raw bytes are read so that the line ends and the start of the file are seen exactly as
    // written.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml")) << "no byte-order mark";
    EXPECT_TRUE (text.contains ("\r\n"));
    // With the CRLF pairs taken out, a remaining line feed would be a bare one. The next check
    // looks for a doubled carriage return, which converting the line ends twice would leave.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_FALSE (text.contains ("\r\r"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "state");
    EXPECT_EQ (xml->getStringAttribute ("product"), "VesperAmp");
    EXPECT_EQ (xml->getStringAttribute ("chain"), "guitar");
    EXPECT_TRUE (rig.presets.exists ("Lead: solo?"));
    EXPECT_EQ (rig.presets.loadedName(), "Lead: solo?");
    // The pattern matches names that begin with a dot, where a temporary file from the write would
    // still lie.
    EXPECT_FALSE (rig.presets.files().folder().findChildFiles (juce::File::findFiles, false, ".*").size() > 0)
        << "no temporary file is left";

    EXPECT_FALSE (rig.presets.save ("").ok);
    EXPECT_FALSE (rig.presets.save ("..").ok);
    EXPECT_EQ (rig.presets.files().folder().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (PresetFiles, TwoNamesOfOneFileDoNotOverwriteEachOther)
{
    PresetRig rig;
    set (rig.p, ids::reverbMix, 41.0f);
    ASSERT_TRUE (rig.presets.save ("Lead: solo?").ok);
    // "Lead solo" and "Lead: solo?" lead to the same file, because the colon and question mark are
    // dropped.
    const auto file = rig.presets.files().fileFor ("Lead solo");
    const auto before = file.loadFileAsString();
    // The sound is changed before the clash, so an overwrite would show up as different file text.
    set (rig.p, ids::reverbMix, 9.0f);
    const auto clash = rig.presets.save ("Lead solo");
    EXPECT_FALSE (clash.ok);
    EXPECT_TRUE (clash.message.contains ("Lead: solo?")) << clash.message;
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (rig.presets.loadedName(), "Lead: solo?");
    EXPECT_TRUE (rig.presets.save ("Lead: solo?").ok) << "the same name saves over its own file";
}

TEST (PresetFiles, AFailedWriteReportsFailureAndLeavesTheOldFile)
{
    PresetRig rig;
    ASSERT_TRUE (rig.presets.save ("Keep").ok);
    const auto file = rig.presets.files().fileFor ("Keep");
    const auto before = file.loadFileAsString();
    // A file where a folder must be: nothing can be written beneath it.
    vesper::test::TemporaryFolder temp;
    const auto notAFolder = temp.get().getChildFile ("plain");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    EXPECT_FALSE (channels::PresetFile::write (notAFolder.getChildFile ("p.vesperamp"), "text"));

    // The target is a folder: the rename into place fails, and the save says so.
    ASSERT_TRUE (rig.presets.files().fileFor ("Blocked").createDirectory());
    // The file inside keeps the folder from being empty, so it cannot be removed like an empty
    // folder to make room for the preset.
    ASSERT_TRUE (rig.presets.files().fileFor ("Blocked").getChildFile ("inside").replaceWithText ("x"));
    // An edit after saving "Keep" makes the state modified. If the failed save moved the mark,
    // isModified() would turn false.
    set (rig.p, ids::reverbMix, 3.0f);
    const auto failed = rig.presets.save ("Blocked");
    EXPECT_FALSE (failed.ok);
    EXPECT_FALSE (failed.message.isEmpty());
    EXPECT_EQ (rig.presets.loadedName(), "Keep") << "a failed save does not look like a saved preset";
    EXPECT_TRUE (rig.presets.isModified());
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST (PresetFiles, TheChangedMarkFollowsTheSound)
{
    PresetRig rig;
    EXPECT_FALSE (rig.presets.isModified()) << "no preset loaded";
    // Without devices on this machine the first switch names Clean's missing device; do it before the mark.
    rig.engine.selectChannel (1);
    rig.engine.selectChannel (0);
    set (rig.p, ids::delayMix, 33.0f);
    EXPECT_FALSE (rig.presets.isModified());
    // Takes the present sound, with delayMix at 33, as the point of comparison without writing a
    // file.
    rig.presets.markLoaded ("Mine");
    EXPECT_FALSE (rig.presets.isModified());
    EXPECT_EQ (rig.presets.fingerprint(), rig.presets.fingerprint());
    set (rig.p, ids::inTrim, 6.0f);
    set (rig.p, ids::preampSmooth, 0.0f);
    EXPECT_FALSE (rig.presets.isModified()) << "input trim and smoothing are not sound";
    set (rig.p, ids::delayMix, 34.0f);
    EXPECT_TRUE (rig.presets.isModified());
    // The mark compares sounds and does not remember that an edit took place: 34 sets it, and
    // going back to 33 clears it.
    set (rig.p, ids::delayMix, 33.0f);
    EXPECT_FALSE (rig.presets.isModified());
    rig.engine.channels.setToneSwitch (1, true);
    EXPECT_TRUE (rig.presets.isModified()) << "tone switches are sound";
    rig.engine.channels.setToneSwitch (1, false);
    // Visiting a channel and coming back with its defaults intact changes nothing.
    rig.engine.selectChannel (2);
    rig.engine.selectChannel (0);
    EXPECT_FALSE (rig.presets.isModified());
}

TEST (PresetFiles, APresetRoundTripBringsBackEveryChannel)
{
    PresetRig rig;
    set (rig.p, ids::reverbMix, 27.0f);
    rig.engine.channels.setToneSwitch (3, true);
    rig.engine.channels.selectCabinetSlot (2);
    // Clean's reverb 27, tone switch 3 and slot 2 are stored by this switch. The edits after it
    // belong to channel 3 and are still live when the preset is saved.
    rig.engine.selectChannel (3);
    set (rig.p, ids::delayMix, 12.0f);
    set (rig.p, ids::preampSelectors[1], 1.0f);
    rig.engine.channels.setToneSwitch (0, true);
    rig.engine.channels.selectCabinetSlot (10);
    ASSERT_TRUE (rig.presets.save ("Trip").ok);
    const auto file = rig.presets.files().fileFor ("Trip");

    AmpProcessor q (vesperProduct());
    auto& engine = engineOf (q);
    channels::Presets presets (q, engine.channels);
    // Set on the receiving processor before the load, to a value the preset does not hold, so that
    // a trim taken from the file would be noticed.
    set (q, ids::inTrim, -5.0f);
    const auto loaded = presets.load (file);
    ASSERT_TRUE (loaded.ok) << loaded.message;
    engine.poll();
    EXPECT_EQ (engine.channels.activeChannel(), 3);
    EXPECT_EQ (value (q, ids::vesperChannel), 3.0f);
    EXPECT_EQ (value (q, ids::delayMix), 12.0f);
    EXPECT_EQ (value (q, ids::preampSelectors[1]), 1.0f);
    EXPECT_EQ (value (q, ids::inTrim), -5.0f) << "the live input trim stays";
    EXPECT_TRUE (engine.channels.toneSwitch (0));
    EXPECT_EQ (engine.channels.activeCabinetSlot(), 10);
    EXPECT_EQ (presets.loadedName(), "Trip");
    // Asked after poll(), so settling on the restored channel must not count as an edit.
    EXPECT_FALSE (presets.isModified());
    engine.selectChannel (0);
    EXPECT_EQ (value (q, ids::reverbMix), 27.0f);
    EXPECT_TRUE (engine.channels.toneSwitch (3));
    EXPECT_EQ (engine.channels.activeCabinetSlot(), 2);
}

TEST (PresetFiles, RefusedFilesChangeNothing)
{
    PresetRig rig;
    ASSERT_TRUE (rig.presets.save ("Good").ok);
    const auto good = rig.presets.files().fileFor ("Good").loadFileAsString();
    auto withResponse = juce::ValueTree::fromXml (good);
    juce::ValueTree embedded ("EmbeddedIRs"), ir ("IR");
    // One byte more than the limit, so the refusal is tested right at the edge.
    ir.setProperty ("data", juce::var (juce::MemoryBlock (UserIrStore::maxBytes + 1, true)), nullptr);
    embedded.appendChild (ir, nullptr);
    withResponse.appendChild (embedded, nullptr);
    struct Case { const char* name; std::string bytes; const char* reason; };
    const auto text = [] (const juce::String& t) { return t.toStdString(); };
    // Several cases alter the good text. Searching for "<state " with its trailing space matches
    // the opening tag and leaves "</state>" alone. The byte 0xF0 begins a four-byte UTF-8
    // character, so that file ends in the middle of one. The bass case differs from a good preset
    // in its chain attribute alone. Depth is tried twice: 30000 levels from the root, and 300
    // levels placed inside an otherwise good preset.
    const Case cases[] {
        { "damaged", text (good.substring (0, good.length() / 2)), "parse" },
        { "not xml", "\x01\x02 garbage", "parse" },
        { "broken UTF-8 at the end", "<state a=\"\xf0", "parse" },
        { "a document type", "<!DOCTYPE state [<!ENTITY a \"aaaa\">]><state/>", "parse" },
        { "a processing instruction", text (good.replace ("<state ", "<?x y?>a<state ")), "parse" },
        { "another root", "<Workspace/>", "product" },
        { "a later version", text (good.replace ("<state ", "<state format=\"99\" ")), "later version" },
        { "a bass chain", text (good.replace ("chain=\"guitar\"", "chain=\"bass\"")), "bass" },
        { "an oversized response", text (channels::PresetFile::textOf (withResponse)), "too large" },
        { "30000 nested elements", vesper::test::DamagedFiles::nestedXml (30000, "state"), "nest too deep" },
        { "a preset with deep children", text (good.replace ("</state>", vesper::test::DamagedFiles::nestedXml (300, "PARAM") + "</state>")),
          "nest too deep" },
    };
    // An unsaved edit is made first, so a load that reset or partly applied the state would differ
    // from the copy taken here. The revision shows that a refusal leaves no step in the history
    // either.
    set (rig.p, ids::delayMix, 44.0f);
    const auto before = rig.p.parameterState().copyState();
    const int revision = rig.p.getHistory().revision;
    vesper::test::TemporaryFolder temp;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp.get().getChildFile ("case.vesperamp");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto outcome = rig.presets.load (file);
        EXPECT_FALSE (outcome.ok);
        EXPECT_TRUE (outcome.message.contains (c.reason)) << outcome.message;
        EXPECT_TRUE (rig.p.parameterState().copyState().isEquivalentTo (before));
        EXPECT_EQ (rig.p.getHistory().revision, revision);
    }
    EXPECT_FALSE (rig.presets.load (temp.get().getChildFile ("missing.vesperamp")).ok);
}

TEST (PresetFiles, ARefusedPresetIsLoggedOnceWithItsReason)
{
    // Declared before the rig, so it is in place when the processor is made and is taken down
    // after the processor is gone.
    const vesper::test::TemporaryHome home;
    PresetRig rig;
    const auto key = rig.p.getProduct().keyText();
    const auto file = rig.presets.files().folder().getChildFile ("Broken.vesperamp");
    ASSERT_TRUE (file.replaceWithText ("<state a=\"1\"><PARAM"));
    juce::String message;
    // The same file is refused twice with the same text, yet one line is expected in the log.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const auto outcome = rig.presets.load (file);
        EXPECT_FALSE (outcome.ok);
        message = outcome.message;
    }
    EXPECT_FALSE (rig.presets.load (rig.presets.files().folder().getChildFile ("Gone.vesperamp")).ok);

    const auto lines = vesper::test::problemLogLines (key);
    ASSERT_EQ (lines.size(), 1) << "the file that is not there is no refusal";
    // Compares the end of the line, which leaves whatever stands before "refused" unchecked. The
    // logged reason is the same message the player gets.
    EXPECT_TRUE (lines[0].endsWith ("  refused  " + file.getFullPathName() + ": " + message)) << lines[0];
}

// A preset is read only from a regular file within the cap; a pipe is refused unopened.
TEST (PresetFiles, FilesThatAreNotPresetFilesAreRefusedUnread)
{
    PresetRig rig;
    using vesper::test::DamagedFiles;
    // make puts something other than a normal preset at the given path. /dev/zero has no end, so
    // reading it through would not finish. The sparse file has a length one byte over the cap
    // while taking up hardly any disk space, and its refusal names the size instead of the kind of
    // file.
    const struct
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
        const char* reason;
    } cases[] = {
        { "a named pipe", vesper::test::NamedPipe::make, "cannot be read" },
        { "a link to /dev/zero", [] (const juce::File& f) { return DamagedFiles::linkTo (f, "/dev/zero"); }, "cannot be read" },
        { "a sparse giant", [] (const juce::File& f) { return DamagedFiles::sparse (f, channels::PresetFile::maxFileBytes + 1); }, "too large" },
        { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, "cannot be read" },
    };
    vesper::test::TemporaryFolder temp;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The position of the case in the array goes into the name, so each object gets a path of
        // its own: case0, case1 and so on.
        const auto file = temp.get().getChildFile ("case" + juce::String (static_cast<int> (&c - cases)) + ".vesperamp");
        ASSERT_TRUE (c.make (file));
        channels::PresetFile::Read read;
        // Opening a pipe for reading normally waits for a writer. The read therefore runs under a
        // helper that reports whether it came back without being released.
        EXPECT_TRUE (vesper::test::NamedPipe::finishesUnblocked (file, [&] { read = channels::PresetFile::read (file, false); }));
        EXPECT_FALSE (read.tree.isValid());
        EXPECT_TRUE (read.error.contains (c.reason)) << read.error;
    }
}

TEST (PresetFiles, RenameMovesTheLoadedPresetOnly)
{
    PresetRig rig;
    ASSERT_TRUE (rig.presets.save ("Other").ok);
    ASSERT_TRUE (rig.presets.save ("First").ok);
    struct Case { const char* name; const char* newName; };
    // "First" was saved last, so it is the loaded preset. Its own name and the name of another
    // preset are refused, and so are two texts that give no file name; after each the old file is
    // still there.
    for (const auto& c : { Case { "the same name", "First" }, Case { "an existing preset", "Other" }, Case { "empty", "" },
                           Case { "no file name", ".." } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (rig.presets.rename (c.newName).ok);
        EXPECT_EQ (rig.presets.loadedName(), "First");
        EXPECT_TRUE (rig.presets.exists ("First"));
    }
    ASSERT_TRUE (rig.presets.rename ("Second").ok);
    EXPECT_FALSE (rig.presets.exists ("First"));
    EXPECT_TRUE (rig.presets.exists ("Second"));
    EXPECT_EQ (rig.presets.loadedName(), "Second");
    EXPECT_FALSE (rig.presets.isModified());
    // The name is still remembered as loaded, but there is no file left to move, so the rename
    // must fail.
    ASSERT_TRUE (rig.presets.files().fileFor ("Second").deleteFile());
    EXPECT_FALSE (rig.presets.rename ("Third").ok) << "the loaded preset's file is gone";
}

TEST (PresetFiles, InitReturnsEveryParameterButTheInputTrimToItsDefault)
{
    PresetRig rig;
    set (rig.p, ids::inTrim, 4.0f);
    set (rig.p, ids::delayMix, 40.0f);
    set (rig.p, ids::tunerOn, 0.0f);
    rig.engine.selectChannel (2);
    // A reference to the processor's member, not a copy of the tree: if init() puts another tree
    // in its place, the checks below see the new one.
    auto& state = rig.p.parameterState().state;
    state.setProperty (keys::cabIrUser, "key", nullptr);
    state.setProperty (keys::cabIrName, "name", nullptr);
    state.setProperty (keys::cabIrFrom, "name.wav", nullptr);
    rig.presets.init();
    // Checked before poll(), because the tick that follows builds a new channel tree on Clean, as
    // the next checks show.
    EXPECT_FALSE (state.getChildWithName ("vesper").isValid());
    for (const char* key : { keys::cabIrUser, keys::cabIrName, keys::cabIrFrom })
        EXPECT_FALSE (state.hasProperty (key)) << key;
    rig.engine.poll();
    EXPECT_EQ (rig.engine.channels.activeChannel(), 0);
    EXPECT_EQ (value (rig.p, ids::vesperChannel), 0.0f);
    EXPECT_EQ (value (rig.p, ids::inTrim), 4.0f);
    EXPECT_EQ (value (rig.p, ids::delayMix), 15.0f);
    EXPECT_EQ (value (rig.p, ids::tunerOn), 1.0f);
}

TEST (PresetPaths, PathsFromFilesStayInsideTheResponseFolder)
{
    vesper::test::TemporaryFolder temp;
    const auto folder = temp.get().getChildFile ("IRs");
    ASSERT_TRUE (folder.createDirectory());
    struct Case { const char* path; bool inside; };
    // A backslash counts as a separator, so "sub\room.wav" is inside. "sub/../../x.wav" goes down
    // one level and up two, which ends above the folder. Absolute, drive, server and home paths
    // are refused, and so is an empty one. None of these files exists, so the answer depends on
    // the path and not on finding a file.
    const Case cases[] { { "room.wav", true }, { "sub/room.wav", true }, { "sub\\room.wav", true }, { "../../etc/passwd", false },
                         { "sub/../../x.wav", false }, { "/etc/passwd", false }, { "C:/x.wav", false }, { "", false },
                         { "\\\\server\\x.wav", false }, { "~/x.wav", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto file = channels::userIrFileAt (folder, c.path);
        EXPECT_EQ (file.has_value(), c.inside);
        if (file)
        {
            EXPECT_TRUE (file->isAChildOf (folder));
        }
    }
    // A link inside the folder that points out of it is refused too.
    const auto outside = temp.get().getChildFile ("outside.wav");
    ASSERT_TRUE (outside.replaceWithText ("x"));
    // The text "link.wav" looks harmless by itself; the refusal has to come from where the link
    // leads.
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("link.wav"), true));
    EXPECT_FALSE (channels::userIrFileAt (folder, "link.wav").has_value());

    // The bad path sits on the outer tree and a good one on its child. The count of 1 and the kept
    // "room.wav" show that each tree is judged by itself and that one bad path does not clear the
    // others.
    juce::ValueTree tree ("state");
    tree.setProperty (keys::cabIrFrom, "../../etc/passwd", nullptr);
    juce::ValueTree inner ("state");
    inner.setProperty (keys::cabIrFrom, "room.wav", nullptr);
    tree.appendChild (inner, nullptr);
    EXPECT_EQ (channels::dropUnsafeIrPaths (tree, folder), 1);
    EXPECT_FALSE (tree.hasProperty (keys::cabIrFrom));
    EXPECT_EQ (inner.getProperty (keys::cabIrFrom).toString(), "room.wav");
}

TEST (PresetPaths, ARestoredStateDropsAPathOutOfTheResponseFolder)
{
    AmpProcessor p (vesperProduct());
    auto tree = p.parameterState().copyState();
    tree.setProperty (keys::cabIrFrom, "../../../etc/passwd", nullptr);
    p.restoreState (tree);
    // The channel tree must be there after the restore, so the state was taken over and only the
    // path was left out.
    EXPECT_TRUE (p.parameterState().state.getChildWithName ("vesper").isValid());
    EXPECT_FALSE (p.parameterState().state.getProperty (keys::cabIrFrom).toString().contains (".."));
}

// The fuzz seeds: saved presets load, the altered ones are refused with a reason.
TEST (PresetFiles, TheSeedPresetsLoadOrAreRefusedWithAReason)
{
    const juce::File corpus (VESPER_SOURCE_DIR "/fuzz/corpus/PresetFileFuzz");
    struct Case { const char* file; bool loads; };
    // The crafted path is listed as loading: such a preset is accepted without its path, as the
    // last check in the loop confirms. The bass chain and the truncated file are refused as a
    // whole.
    const Case cases[] { { "default.vesperamp", true }, { "crunch-slot6.vesperamp", true }, { "higain-crafted-path.vesperamp", true },
                         { "bass-chain.vesperamp", false }, { "truncated.vesperamp", false } };
    // One rig serves all cases, so the refused files are tried on a processor that already holds a
    // loaded preset.
    PresetRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto outcome = rig.presets.load (corpus.getChildFile (c.file));
        EXPECT_EQ (outcome.ok, c.loads) << outcome.message;
        // The message is empty exactly when the load succeeds, so a refusal without a reason fails
        // here.
        EXPECT_EQ (outcome.message.isEmpty(), c.loads);
        EXPECT_FALSE (rig.p.parameterState().state.getProperty (keys::cabIrFrom).toString().contains (".."));
    }
}
