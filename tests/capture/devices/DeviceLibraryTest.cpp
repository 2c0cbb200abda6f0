/*
 * Builds device folders on disk, scans them and checks which captures and packages are listed,
 * under which names and in which order. Most tests pass explicit roots to scanRoots; the last two
 * go through scan with a product key, inside a temporary home. A package is a folder or archive
 * with a rig.json at its top, while a loose capture gets a one-stage rig made from its own
 * metadata. Refused items are gathered in a SkipList, and items ruled out by their slot just
 * vanish, so tests often check both the list and the skips.
 */
#include "capture/devices/DeviceLibrary.h"

#include "resources/UserFolders.h"
#include "capture/devices/NamzMetadataHook.h"
#include "capture/devices/PackMemberReader.h"
#include "capture/devices/detail/DeviceOrdering.h"
#include "tests/support/DevicesTestPackages.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProblemLogLines.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

using namespace meridian::device;
using vesper::test::bytesOf;
using Pack = DeviceLibrary::Pack;

namespace
{
// Builds a description with a single nam stage and one file. An empty rigId leaves the "rig_id"
// member out altogether, which exempts the package from the duplicate check, whereas the other
// empty arguments are written as empty strings. Arguments go in unescaped, so a quote or backslash
// in one would break the JSON.
juce::String rigJson (const juce::String& rigId, const juce::String& name, const juce::String& family = {},
                      const juce::String& toneType = {}, const juce::String& slot = {}, const juce::String& file = "a.nam")
{
    return "{\"format\": \"meridianrig\", \"schema\": 1"
           + (rigId.isEmpty() ? juce::String() : ", \"rig_id\": \"" + rigId + "\"")
           + ", \"name\": \"" + name + "\", \"family_id\": \"" + family + "\", \"chain\": [{\"kind\": \"nam\", \"slot\": \""
           + slot + "\", \"tone_type\": \"" + toneType + "\", \"files\": [{\"file\": \"" + file + "\"}]}]}";
}

// A failed ASSERT leaves only this helper, not the test that called it; the test goes on with the
// failure recorded. The same holds for the other void helpers here.
void writeFolderPackage (const juce::File& folder, const juce::String& rig)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("rig.json").replaceWithText (rig));
}

void writeZipPackage (const juce::File& file, const juce::String& rig, std::vector<vesper::test::ZipMemberSpec> extra = {})
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // The description goes in front of the extra members, so callers pass just the captures. The
    // list is taken by value because it is changed here.
    extra.insert (extra.begin(), { "rig.json", bytesOf (rig), 9 });
    ASSERT_TRUE (vesper::test::writeZip (file, extra));
}

// The metadata argument is the inside of a JSON object, such as "slot": "pedal". An empty string
// gives an empty object, and the capture is then listed under its file name.
void writeCapture (const juce::File& file, const juce::String& metadata)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("{\"version\": \"0.5.4\", \"architecture\": \"Linear\", \"metadata\": {" + metadata + "}}"));
}

void copyFixture (const juce::File& fixture, const juce::File& target)
{
    ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (fixture.copyFileTo (target));
}

juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (file.loadFileAsData (block));
    return block;
}

std::vector<juce::String> displayNames (const juce::Array<Pack>& list)
{
    // Keeps the order of the scan, so comparing the result with a vector checks order and content
    // together.
    std::vector<juce::String> names;
    for (const auto& entry : list)
        names.push_back (entry.displayName());
    return names;
}

// Scans without a factory root or set list. The default filter of 2 lets amps, pedals and items
// without a slot through, as SlotsFromMetadataFilterTheList shows.
juce::Array<Pack> scanUser (const juce::File& devices, DeviceLibrary::SkipList* skipped = nullptr, int kindFilter = 2)
{
    return DeviceLibrary::scanRoots (kindFilter, {}, devices, {}, skipped);
}

/** A symbolic link at `at` holding `target` as written (a relative one stays relative). */
bool makeLink (const juce::File& at, const juce::String& target)
{
    // The target need not exist, which is how the dangling link is made.
    return ::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0;
}

// Writes the absolute path. A literal such as ".." goes to the String overload instead and stays
// relative.
bool makeLink (const juce::File& at, const juce::File& target) { return makeLink (at, target.getFullPathName()); }

// The pointer refers into the given list, so it holds only while that list is alive and unchanged.
// It is null when no entry has exactly this path.
const Pack* findByPath (const juce::Array<Pack>& list, const juce::File& file)
{
    for (const auto& entry : list)
        if (entry.path == file.getFullPathName())
            return &entry;
    return nullptr;
}
} // namespace

// Mixes real captures, broken files, folder packages and archives in one tree, then checks order,
// skips and the fields of chosen entries. Changing a file name or its metadata here can move the
// fixed indexes used further down.
TEST (DeviceLibraryScan, ListsRealCapturesAndPackagesInPresentationOrder)
{
    VESPER_REQUIRE_FIXTURE (mesa, "real/nam/Mesa Mk3 HiGain.nam");
    VESPER_REQUIRE_FIXTURE (wavenet, "real/nam/wavenet.nam");
    VESPER_REQUIRE_FIXTURE (jcm, "real/nam/jcm.nam");
    VESPER_REQUIRE_FIXTURE (ampeg, "real/nam/ampeg.nam");
    VESPER_REQUIRE_FIXTURE (minimal, "real/nam/wavenet_minimal.nam");
    VESPER_REQUIRE_FIXTURE (linear, "real/nam/linear_1.nam");
    VESPER_REQUIRE_FIXTURE (a2, "capture/A2.nam");
    VESPER_REQUIRE_FIXTURE (truncatedZip, "broken/zip_truncated.zip");
    VESPER_REQUIRE_FIXTURE (notJson, "broken/nam_not_json.nam");
    VESPER_REQUIRE_FIXTURE (deepNested, "broken/nam_deep_nested_document.nam");

    vesper::test::TemporaryFolder temp;
    const auto devices = temp.get().getChildFile ("Devices");
    copyFixture (mesa, devices.getChildFile (mesa.getFileName()));
    copyFixture (wavenet, devices.getChildFile ("wavenet.nam"));
    copyFixture (jcm, devices.getChildFile ("jcm.nam"));
    copyFixture (a2, devices.getChildFile ("A2.nam"));
    // Both broken captures are expected in the list under their file names; of the broken files,
    // only the archive is skipped.
    copyFixture (notJson, devices.getChildFile ("nam_not_json.nam"));
    copyFixture (deepNested, devices.getChildFile ("Deep.nam"));
    copyFixture (truncatedZip, devices.getChildFile ("Broken.meridianrig.zip"));
    ASSERT_TRUE (devices.getChildFile ("notes.txt").replaceWithText ("not a device"));

    const auto crunchRig = rigJson ("plexi-crunch", "Plexi Crunch Rig", "plexi", "crunch", "amp", "jcm.nam");
    writeZipPackage (devices.getChildFile ("Plexi Lead Crunch.meridianrig.zip"), crunchRig, { { "jcm.nam", contentsOf (jcm), 9 } });

    // Has no rig id on purpose: the folder and the archive below share this description, and with
    // a common id one of them would be dropped as a duplicate.
    const auto cleanRig = rigJson ({}, "Plexi Clean Rig", "plexi", "clean", "amp", "ampeg.nam");
    const auto cleanFolder = devices.getChildFile ("Plexi Lead Clean");
    writeFolderPackage (cleanFolder, cleanRig);
    copyFixture (ampeg, cleanFolder.getChildFile ("ampeg.nam"));
    copyFixture (minimal, cleanFolder.getChildFile ("extra/inside.nam")); // inside a package: not listed alone
    writeZipPackage (devices.getChildFile ("Archive/Plexi Lead Clean.meridianrig.zip"), cleanRig, { { "ampeg.nam", contentsOf (ampeg), 9 } });

    copyFixture (minimal, devices.getChildFile ("A/wavenet_minimal.nam"));
    copyFixture (linear, devices.getChildFile ("A/B/linear_1.nam"));

    DeviceLibrary::SkipList skipped;
    const auto list = scanUser (devices, &skipped);

    // Items directly in the root come first, then each folder in path order. Names compare without
    // regard to case, so "jcm" stands before "Microtubes 900 v2" and "MKIII". Captures show the
    // model name from their metadata where there is one, and packages show their file or folder
    // name, not the name inside the description.
    const std::vector<juce::String> expected = {
        "A2", "Deep", "jcm", "Microtubes 900 v2", "MKIII", "nam_not_json",
        "Plexi Lead Clean", "Plexi Lead Crunch",                         // family "plexi", tone class order
        "wavenet_minimal", "linear_1",                                     // folder A, then A/B
        "Plexi Lead Clean",                                                // folder Archive
    };
    EXPECT_EQ (displayNames (list), expected);
    ASSERT_EQ (list.size(), (int) expected.size());

    // The text file is neither listed nor reported, so a skip stands for something that looked
    // like a device and failed.
    ASSERT_EQ (skipped.size(), 1u);
    EXPECT_TRUE (skipped[0].path.endsWith ("Broken.meridianrig.zip"));
    EXPECT_TRUE (skipped[0].reason.contains ("not a readable archive")) << skipped[0].reason;

    // A loose capture has no rig.json, so its rig is made up: one nam stage, named after the
    // metadata and pointing at the capture's own file. Its modified time stays 0, unlike that of
    // the package checked below.
    const auto* mesaEntry = findByPath (list, devices.getChildFile (mesa.getFileName()));
    ASSERT_NE (mesaEntry, nullptr);
    EXPECT_TRUE (mesaEntry->loose);
    EXPECT_EQ (mesaEntry->gearSlot, DeviceLibrary::amp);     // from "gear_type"
    EXPECT_EQ (mesaEntry->toneClass, DeviceLibrary::toneClean); // "hi_gain" is not a listed tone text
    EXPECT_EQ (mesaEntry->modified, 0);
    ASSERT_EQ (mesaEntry->rig.stages.size(), 1u);
    EXPECT_EQ (mesaEntry->rig.name, "MKIII");
    EXPECT_EQ (mesaEntry->rig.stages[0].kind, stageNam);
    EXPECT_EQ (mesaEntry->rig.stages[0].toneType, "hi_gain");
    EXPECT_EQ (mesaEntry->rig.stages[0].captures.title, "MKIII");
    ASSERT_EQ (mesaEntry->rig.stages[0].captures.files.size(), 1u);
    EXPECT_EQ (mesaEntry->rig.stages[0].captures.files[0].file, "Mesa Mk3 HiGain.nam");

    // Index 7 is "Plexi Lead Crunch" in the expected order above. The name from rig.json ends up
    // in alias.
    const auto& crunch = list.getReference (7);
    EXPECT_TRUE (crunch.zipped);
    EXPECT_EQ (crunch.alias, "Plexi Crunch Rig");
    EXPECT_EQ (crunch.rigId, "plexi-crunch");
    EXPECT_EQ (crunch.familyId, "plexi");
    EXPECT_EQ (crunch.toneClass, DeviceLibrary::toneCrunch);
    EXPECT_EQ (crunch.gearSlot, DeviceLibrary::amp);
    EXPECT_GT (crunch.modified, 0);
    EXPECT_EQ (crunch.rig.stages[0].captures.rigId, "plexi-crunch");
    EXPECT_EQ (readPackMember (crunch, "jcm.nam"), contentsOf (jcm)); // capture read from inside the archive

    const auto& folderClean = list.getReference (6);
    EXPECT_FALSE (folderClean.zipped);
    EXPECT_EQ (folderClean.path, cleanFolder.getFullPathName());
    EXPECT_EQ (readPackMember (folderClean, "ampeg.nam"), contentsOf (ampeg));

    // The same description as index 6, this time from an archive one folder down; folders holds
    // the path below the root, one name per level.
    const auto& zippedClean = list.getReference (10);
    EXPECT_TRUE (zippedClean.zipped);
    EXPECT_EQ (zippedClean.folders, juce::StringArray ("Archive"));
    EXPECT_EQ (zippedClean.alias, "Plexi Clean Rig");
    // The archive stores "ampeg.nam", so member names are matched without regard to case.
    EXPECT_EQ (readPackMember (zippedClean, "AMPEG.NAM"), contentsOf (ampeg));

    EXPECT_EQ (list.getReference (9).folders, juce::StringArray ("A", "B"));
    EXPECT_EQ (list.getReference (5).gearSlot, DeviceLibrary::unset); // unparseable capture listed by file name
}

// Each case becomes its own package beside one good package. The test shows that a bad description
// costs only its own entry, and that some faults inside a stage cost no entry at all, just the
// faulty part.
TEST (DeviceLibraryScan, MalformedDescriptionsSkipOnlyTheirPackage)
{
    struct Case
    {
        const char* what;
        juce::String rig;
        bool listed;
    };
    // Wraps stage text in an otherwise valid description, so only the stage can be at fault. An
    // empty argument gives an empty chain.
    const auto stageDoc = [] (const juce::String& stage) { return "{\"format\": \"meridianrig\", \"chain\": [" + stage + "]}"; };
    const std::vector<Case> cases = {
        { "format of the wrong type", "{\"format\": 1, \"chain\": [{\"kind\": \"nam\"}]}", false },
        { "missing format", "{\"chain\": [{\"kind\": \"nam\"}]}", false },
        { "missing chain", "{\"format\": \"meridianrig\"}", false },
        { "empty chain", stageDoc (""), false },
        { "schema out of range", "{\"format\": \"meridianrig\", \"schema\": 9, \"chain\": [{\"kind\": \"nam\"}]}", false },
        { "not JSON", "{\"format\": ", false },
        { "empty document", "", false },
        { "unknown stage kinds only", stageDoc ("{\"kind\": \"fx\", \"slot\": \"cab\"}"), true },
        { "unrecognised slot", stageDoc ("{\"kind\": \"ir\", \"slot\": \"cab\"}"), false },
        { "chain of wrong types", stageDoc ("1, \"x\", {\"kind\": \"ir\", \"files\": [\"a.wav\", 2]}"), true },
        { "filter that cannot be parsed", stageDoc ("{\"kind\": \"nam\", \"high_pass\": {\"hz\": \"80\", \"db_per_oct\": 12.5}}"), true },
        { "swept selector with unsorted points",
          stageDoc ("{\"kind\": \"nam\", \"tone\": [{\"name\": \"f\", \"sweep\": 1, \"reference\": \"a\", \"positions\": [{\"value\": \"a\", \"hz\": 100, \"norm\": 0.8}, {\"value\": \"b\", \"hz\": 200, \"norm\": 0.2}]},"
                    "{\"name\": \"m\", \"sweep\": 4, \"reference\": \"2\", \"sections\": [{\"type\": \"bell\", \"hz\": 100, \"q\": 1, \"range_db\": [-6, 6], \"hz_by\": \"f\"}]}]}"),
          true },
        { "fatal tone", stageDoc ("{\"kind\": \"nam\", \"tone\": [{\"name\": \"x\", \"positions\": [], \"sections\": []}]}"), false },
        { "fatal blend", stageDoc ("{\"kind\": \"nam\", \"blend\": [{\"name\": \"x\", \"sweep\": 1, \"positions\": [{\"value\": \"a\"}]}]}"), false },
    };

    vesper::test::TemporaryFolder temp;
    const auto devices = temp.get().getChildFile ("Devices");
    int index = 0;
    for (const auto& c : cases)
    {
        // The index has already moved on when its parity is tested: case 0 sees 1 and becomes an
        // archive, case 1 sees 2 and becomes a folder. Faults are thus spread over both package
        // forms. The number in the name is the position in the table, and the checks for cases 7,
        // 10 and 11 below rely on it.
        const auto name = "Case " + juce::String (index++);
        if (index % 2 == 0)
            writeFolderPackage (devices.getChildFile (name), c.rig);
        else
            writeZipPackage (devices.getChildFile (name + ".meridianrig.zip"), c.rig);
    }
    writeFolderPackage (devices.getChildFile ("Zz Good"), rigJson ("good", "Good"));

    DeviceLibrary::SkipList skipped;
    const auto list = scanUser (devices, &skipped);
    const auto names = displayNames (list);

    index = 0;
    size_t expectedSkips = 0;
    // Repeats the numbering of the writing loop. Of the 14 cases, 10 are unlisted, and case 8
    // among them is left out for its slot without a skip, so 9 skips are expected. Case 7 also
    // mentions "cab" but is listed, because its stage kind is unknown and its slot is not
    // considered.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto name = "Case " + juce::String (index++);
        EXPECT_EQ (std::find (names.begin(), names.end(), name) != names.end(), c.listed);
        if (! c.listed && ! c.rig.contains ("\"cab\""))
            ++expectedSkips; // an unrecognised slot is filtered, not skipped
    }
    // Sorting last, the good package also shows that the scan got past the refused ones.
    EXPECT_EQ (names.back(), "Zz Good");
    EXPECT_EQ (skipped.size(), expectedSkips);

    for (const auto& entry : list)
    {
        if (entry.displayName() == "Case 11") // the unsorted selector tone is dropped, its section's hz_by cleared
        {
            // The norm values of "f" fall from 0.8 to 0.2 along its positions. With that tone
            // gone, index 0 is "m", the second one in the description.
            ASSERT_EQ (entry.rig.stages[0].tones.size(), 1u);
            EXPECT_TRUE (entry.rig.stages[0].tones[0].sections[0].hzBy.empty());
        }
        if (entry.displayName() == "Case 10")
        {
            // The unusable filter is left at 0 Hz, and the stage stays.
            EXPECT_EQ (entry.rig.stages[0].highPass.hz, 0.0);
        }
        if (entry.displayName() == "Case 7")
        {
            EXPECT_EQ (entry.gearSlot, DeviceLibrary::unset); // no recognised stage keeps the defaults
        }
    }
}

// Covers how packages are recognised and where names come from. The suffix and the member name
// rig.json match in any case, but a rig.json inside an inner folder of the archive doesn't count,
// so "Nested" is missing.
TEST (DeviceLibraryScan, PackageDetectionAndNaming)
{
    vesper::test::TemporaryFolder temp;
    const auto devices = temp.get().getChildFile ("Devices");
    writeZipPackage (devices.getChildFile ("Foo Mk 1.2.meridianrig.zip"), rigJson ("foo", "Bar"));
    // With nothing before the suffix there is no file name to show, so the name from the
    // description is used, trimmed to "Rig Name".
    writeZipPackage (devices.getChildFile (".meridianrig.zip"), rigJson ("nameless", "  Rig Name  "));
    writeZipPackage (devices.getChildFile ("LOUD.MERIDIANRIG.ZIP"), rigJson ("loud", "Loud"));
    ASSERT_TRUE (vesper::test::writeZip (devices.getChildFile ("Nested.meridianrig.zip"),
                                         { { "inner/rig.json", bytesOf (rigJson ("nested", "Nested")), 9 } }));
    ASSERT_TRUE (vesper::test::writeZip (devices.getChildFile ("Caps.meridianrig.zip"),
                                         { { "RIG.JSON", bytesOf (rigJson ("caps", "Caps")), 9 } }));
    ASSERT_TRUE (devices.getChildFile ("x.NAMZ").replaceWithText ("NAMZ"));
    writeCapture (devices.getChildFile ("Named.nam"), "\"gear_model\": \" Spaced \", \"alias\": \"  Nick \", \"device\": \"JMP\", \"tone_type\": \" Crunch \"");

    const auto list = scanUser (devices);
    const auto names = displayNames (list);
    // "Foo Mk 1.2" loses its last part along with the suffix. " Spaced " keeps its blanks for
    // display yet sorts between "Rig Name" and "x", so the leading blank doesn't move it to the
    // front.
    EXPECT_EQ (names, (std::vector<juce::String> { "Caps", "Foo Mk 1", "LOUD", "Rig Name", " Spaced ", "x" }));

    for (const auto& entry : list)
    {
        if (entry.name == "Foo Mk 1")
        {
            EXPECT_EQ (entry.alias, "Bar");
        }
        // The alias is trimmed, and the tone text is matched to its class despite blanks and
        // capitals, while the stage keeps the text as written.
        if (entry.name == " Spaced ")
        {
            EXPECT_EQ (entry.alias, "Nick");
            EXPECT_EQ (entry.toneClass, DeviceLibrary::toneCrunch);
            EXPECT_EQ (entry.rig.stages[0].circuit, "JMP");
            EXPECT_EQ (entry.rig.stages[0].toneType, " Crunch ");
        }
        if (entry.name == "x")
        {
            EXPECT_TRUE (entry.loose);
        }
    }
}

TEST (DeviceLibraryScan, PackedCaptureMetadataComesFromTheInstalledReader)
{
    vesper::test::TemporaryFolder temp;
    const auto devices = temp.get().getChildFile ("Devices");
    ASSERT_TRUE (devices.getChildFile ("p.namz").create().wasOk());
    ASSERT_TRUE (devices.getChildFile ("p.namz").replaceWithText ("NAMZ...."));

    // The hook belongs to the whole process, so it is installed just for this scan and cleared
    // before the ASSERT, which could otherwise leave the test with the reader still in place.
    installNamzMetadataReader ([] (const void*, std::size_t) { return TextMap { { "gear_model", "Packed" }, { "slot", "pedal" } }; });
    const auto list = scanUser (devices);
    installNamzMetadataReader (nullptr);
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0].name, "Packed");
    EXPECT_EQ (list[0].gearSlot, DeviceLibrary::pedal);

    // The same file scanned without a reader falls back to its file name.
    EXPECT_EQ (scanUser (devices)[0].name, "p");
}

TEST (DeviceLibraryScan, ALongCaptureIsListedByTheMetadataAfterItsWeights)
{
    vesper::test::TemporaryFolder temp;
    const auto devices = temp.get().getChildFile ("Devices");
    ASSERT_TRUE (devices.createDirectory().wasOk());
    // 2 << 20 is 2097152 spaces, which put the metadata more than two million bytes into the file.
    // The scan has to find it there and use it for name, slot and tone class.
    const std::string text = "{\"version\": \"0.5.4\", \"architecture\": \"Linear\", \"weights\": [" + std::string (2 << 20, ' ')
                             + "0.5], \"metadata\": {\"gear_model\": \"Long Lead\", \"gear_type\": \"pedal\", \"tone_type\": \"edge\"}}";
    ASSERT_TRUE (devices.getChildFile ("Long.nam").replaceWithData (text.data(), text.size()));

    const auto list = scanUser (devices);
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0].name, "Long Lead");
    EXPECT_EQ (list[0].gearSlot, DeviceLibrary::pedal);
    EXPECT_EQ (list[0].toneClass, DeviceLibrary::toneEdge);
}

TEST (DeviceLibraryScan, FindsItemsDownToEightFolderLevels)
{
    vesper::test::TemporaryFolder temp;
    const auto devices = temp.get().getChildFile ("Devices");
    juce::String path;
    // The path grows by one folder on every turn, so depth1.nam lies in L1 and depth9.nam nine
    // folders down. The last one is beyond the limit and must be missing.
    for (int level = 1; level <= 9; ++level)
    {
        path += "L" + juce::String (level) + "/";
        writeCapture (devices.getChildFile (path + "depth" + juce::String (level) + ".nam"), {});
    }
    const auto list = scanUser (devices);
    ASSERT_EQ (list.size(), 8);
    // Deeper folders sort later here, so the last entry is the deepest one found.
    EXPECT_EQ (list.getLast().name, "depth8");
    EXPECT_EQ (list.getLast().folders.size(), 8);
}

// Links come in three groups. Those leading back to folders inside the root add nothing and are
// not reported, those leading outside or nowhere are reported as skips, and a link to a capture
// inside the root is listed as an item of its own.
TEST (DeviceLibraryScan, LinkCyclesAndLinksOutAreNotFollowed)
{
    vesper::test::TemporaryFolder temp;
    const auto devices = temp.get().getChildFile ("Devices");
    writeCapture (devices.getChildFile ("Top.nam"), {});
    writeCapture (devices.getChildFile ("A/InA.nam"), {});
    writeCapture (devices.getChildFile ("B/InB.nam"), {});
    writeCapture (temp.get().getChildFile ("Elsewhere/Outside.nam"), {});
    writeFolderPackage (temp.get().getChildFile ("Elsewhere/Outside Package"), rigJson ("out", "Outside Package"));

    // These four form loops between A, B and the root. Followed blindly, they would list InA and
    // InB many times over.
    ASSERT_TRUE (makeLink (devices.getChildFile ("A/up"), ".."));
    ASSERT_TRUE (makeLink (devices.getChildFile ("A/toB"), devices.getChildFile ("B")));
    ASSERT_TRUE (makeLink (devices.getChildFile ("B/toA"), devices.getChildFile ("A")));
    ASSERT_TRUE (makeLink (devices.getChildFile ("B/self"), devices.getChildFile ("B/.")));
    ASSERT_TRUE (makeLink (devices.getChildFile ("Out"), temp.get().getChildFile ("Elsewhere")));
    ASSERT_TRUE (makeLink (devices.getChildFile ("Linked.nam"), temp.get().getChildFile ("Elsewhere/Outside.nam")));
    ASSERT_TRUE (makeLink (devices.getChildFile ("Linked Package"), temp.get().getChildFile ("Elsewhere/Outside Package")));
    ASSERT_TRUE (makeLink (devices.getChildFile ("Dangling"), temp.get().getChildFile ("Nowhere")));
    // Stays inside the root, so it appears next to "Top" although both names lead to the same
    // file.
    ASSERT_TRUE (makeLink (devices.getChildFile ("Top Again.nam"), devices.getChildFile ("Top.nam")));

    DeviceLibrary::SkipList skipped;
    const auto list = scanUser (devices, &skipped);
    auto names = displayNames (list);
    // Sorted because only the set of names matters here, not the presentation order.
    std::sort (names.begin(), names.end());
    EXPECT_EQ (names, (std::vector<juce::String> { "InA", "InB", "Top", "Top Again" }));

    // Skips carry the path of the link, not of its target: the list has "Linked.nam", not
    // "Outside.nam". Sorting makes the comparison independent of the order in which folders are
    // visited.
    juce::StringArray skippedNames;
    for (const auto& s : skipped)
        skippedNames.add (juce::File (s.path).getFileName());
    skippedNames.sort (false);
    EXPECT_EQ (skippedNames.joinIntoString ("|"), "Dangling|Linked Package|Linked.nam|Out");
}

TEST (DeviceLibraryScan, ADevicesFolderBehindALinkListsEachRealFolderOnce)
{
    vesper::test::TemporaryFolder temp;
    const auto real = temp.get().getChildFile ("Drive/Devices");
    writeCapture (real.getChildFile ("Amps/Amp.nam"), {});
    // The link stores an absolute path below Drive, while the scan starts from the other path to
    // the same place. The folder is recognised as already seen only if real locations are
    // compared, not path texts.
    ASSERT_TRUE (makeLink (real.getChildFile ("Favourites"), real.getChildFile ("Amps")));
    const auto devices = temp.get().getChildFile ("Devices");
    ASSERT_TRUE (makeLink (devices, real));

    const auto list = scanUser (devices);
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0].name, "Amp");
}

// Several packages may carry one rig id, and only one of them may be listed. A factory package
// beats a user one, then the newer file wins, and equal times need a further rule. Packages
// without an id are never treated as duplicates of each other.
TEST (DeviceLibraryScan, DuplicateRigIdsKeepOnePackage)
{
    vesper::test::TemporaryFolder temp;
    const auto factory = temp.get().getChildFile ("Factory");
    const auto devices = temp.get().getChildFile ("Devices");
    // juce::Time counts months from 0, so these are the first of January and the first of June.
    const juce::Time older (2024, 0, 1, 0, 0), newer (2024, 5, 1, 0, 0);

    const auto olderPack = devices.getChildFile ("Old.meridianrig.zip");
    const auto newerPack = devices.getChildFile ("Sub/New.meridianrig.zip");
    writeZipPackage (olderPack, rigJson ("same", "Same"));
    writeZipPackage (newerPack, rigJson ("same", "Same"));
    ASSERT_TRUE (olderPack.setLastModificationTime (older));
    ASSERT_TRUE (newerPack.setLastModificationTime (newer));

    // Equal times leave the choice to the tie rule, which must give the same answer on every scan.
    // The mixed case is deliberate: "B" comes first by character code but second when case is
    // ignored, and "B" is the one expected.
    for (const auto* name : { "a", "B" })
    {
        const auto file = devices.getChildFile (juce::String (name) + ".meridianrig.zip");
        writeZipPackage (file, rigJson ("tie", "Tie"));
        ASSERT_TRUE (file.setLastModificationTime (older));
    }

    writeZipPackage (factory.getChildFile ("Factory Amp.meridianrig.zip"), rigJson ("shared", "F"));
    const auto userCopy = devices.getChildFile ("User Copy.meridianrig.zip");
    writeZipPackage (userCopy, rigJson ("shared", "U"));
    // Dated a day ahead, the user copy would win on time, so the result shows that the factory
    // package goes first whatever the dates.
    ASSERT_TRUE (userCopy.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::days (1)));

    writeZipPackage (devices.getChildFile ("NoId 1.meridianrig.zip"), rigJson ({}, "NoId"));
    writeFolderPackage (devices.getChildFile ("NoId 1"), rigJson ({}, "NoId"));

    const auto list = DeviceLibrary::scanRoots (2, factory, devices, juce::StringArray ("Factory Amp.meridianrig.zip"));
    const auto names = displayNames (list);
    // "NoId 1" appears twice, as archive and as folder. "New" comes last because it lies in the
    // folder Sub.
    EXPECT_EQ (names, (std::vector<juce::String> { "Factory Amp", "B", "NoId 1", "NoId 1", "New" }));
    EXPECT_TRUE (list[0].factory);
}

// The set list decides which files of the factory folder are used, by exact name. "Listed2.NAM"
// doesn't match the file "listed2.NAM", "Sub" is a plain folder and is not searched, and a missing
// name is passed over.
TEST (DeviceLibraryScan, FactoryItemsComeFromTheSetListOnly)
{
    vesper::test::TemporaryFolder temp;
    const auto factory = temp.get().getChildFile ("Factory");
    const auto devices = temp.get().getChildFile ("Devices");
    writeCapture (factory.getChildFile ("Listed.nam"), {});
    writeCapture (factory.getChildFile ("Unlisted.nam"), {});
    writeCapture (factory.getChildFile ("listed2.NAM"), {});
    writeCapture (factory.getChildFile ("Sub/Listed.nam"), {});
    writeCapture (devices.getChildFile ("Alpha.nam"), {});

    const juce::StringArray setList ("Listed.nam", "Listed2.NAM", "Sub", "Missing.nam");
    auto list = DeviceLibrary::scanRoots (2, factory, devices, setList);
    EXPECT_EQ (displayNames (list), (std::vector<juce::String> { "Listed", "Alpha" }));
    EXPECT_TRUE (list[0].factory);
    EXPECT_FALSE (list[1].factory);

    // An empty set list means no factory items, not all of them.
    list = DeviceLibrary::scanRoots (2, factory, devices, {});
    EXPECT_EQ (displayNames (list), (std::vector<juce::String> { "Alpha" }));
    // Roots that don't exist give an empty list.
    list = DeviceLibrary::scanRoots (2, temp.get().getChildFile ("Nowhere"), temp.get().getChildFile ("Nothing"), setList);
    EXPECT_TRUE (list.isEmpty());
}

// The slot text is trimmed and matched without regard to case, and "Preamp" counts as an amp. An
// empty slot falls back to gear_type. A filled but unrecognised one hides the capture even when
// gear_type is valid, as in "Cab.nam".
TEST (DeviceLibraryScan, SlotsFromMetadataFilterTheList)
{
    vesper::test::TemporaryFolder temp;
    const auto devices = temp.get().getChildFile ("Devices");
    writeCapture (devices.getChildFile ("Pre.nam"), "\"slot\": \" Preamp \"");
    writeCapture (devices.getChildFile ("Ped.nam"), "\"slot\": \"\", \"gear_type\": \"pedal\"");
    writeCapture (devices.getChildFile ("Cab.nam"), "\"slot\": \"cab\", \"gear_type\": \"amp\"");
    writeCapture (devices.getChildFile ("None.nam"), "\"slot\": \"\"");
    writeCapture (devices.getChildFile ("Number.nam"), "\"slot\": 3"); // the text "3" is an unrecognised slot

    const auto slotOf = [] (const juce::Array<Pack>& list, const char* name) {
        for (const auto& entry : list)
            if (entry.name == name)
                return entry.gearSlot;
        // Marks a name that is not in the list, which is what the two hidden captures should give.
        return -1;
    };
    const auto all = scanUser (devices);
    EXPECT_EQ (all.size(), 3);
    EXPECT_EQ (slotOf (all, "Pre"), DeviceLibrary::amp);
    EXPECT_EQ (slotOf (all, "Ped"), DeviceLibrary::pedal);
    EXPECT_EQ (slotOf (all, "None"), DeviceLibrary::unset);
    EXPECT_EQ (slotOf (all, "Cab"), -1);
    EXPECT_EQ (slotOf (all, "Number"), -1);

    // Filtering by pedal keeps the capture without a slot, so an undescribed device can still be
    // found under a filter; only the amp drops out.
    EXPECT_EQ (displayNames (scanUser (devices, nullptr, DeviceLibrary::pedal)), (std::vector<juce::String> { "None", "Ped" }));
}

TEST (DeviceLibraryScan, OrderGroupsFamiliesNamesAndFolders)
{
    vesper::test::TemporaryFolder temp;
    const auto devices = temp.get().getChildFile ("Devices");
    // Numbers in names compare by value, giving 2, 3, 10, and the lower case "amp 3" still falls
    // between its neighbours.
    for (const auto* name : { "Amp 10", "Amp 2", "amp 3" })
        writeCapture (devices.getChildFile (juce::String (name) + ".nam"), {});
    // Both pairs are written in the reverse of their expected order. Each package has its own rig
    // id, otherwise the duplicate check would drop some.
    writeZipPackage (devices.getChildFile ("Plexi Lead Crunch.meridianrig.zip"), rigJson ("p1", "", "plexi", "crunch"));
    writeZipPackage (devices.getChildFile ("Plexi Lead Clean.meridianrig.zip"), rigJson ("p2", "", "plexi", "clean"));
    writeZipPackage (devices.getChildFile ("Beta.meridianrig.zip"), rigJson ("g1", "", "Greek"));
    writeZipPackage (devices.getChildFile ("Alpha.meridianrig.zip"), rigJson ("g2", "", "Greek"));
    writeCapture (devices.getChildFile ("b/In b.nam"), {});
    writeCapture (devices.getChildFile ("A/B/In AB.nam"), {});
    writeCapture (devices.getChildFile ("A/In A.nam"), {});

    // The Greek pair stays together after the amps, although "Alpha" on its own would sort before
    // "Amp 2". Folder contents follow the root, with A before A/B.
    EXPECT_EQ (displayNames (scanUser (devices)),
               (std::vector<juce::String> { "Amp 2", "amp 3", "Amp 10", "Alpha", "Beta", "Plexi Lead Clean", "Plexi Lead Crunch",
                                            "In A", "In AB", "In b" }));
}

TEST (DeviceLibraryScan, GroupNameIsTheSharedLeadingWords)
{
    const auto groupNameOf = [] (const std::vector<juce::String>& names, const juce::String& family = {}) {
        // Sized in advance because members holds pointers to the elements; growing the vector
        // later would leave them dangling.
        std::vector<Pack> packs (names.size());
        std::vector<const Pack*> members;
        for (size_t i = 0; i < names.size(); ++i)
        {
            packs[i].name = names[i];
            packs[i].familyId = family;
            members.push_back (&packs[i]);
        }
        return detail::groupName (members);
    };
    EXPECT_EQ (groupNameOf ({ "Plexi Lead Clean", "Plexi Lead Crunch" }), "Plexi Lead");
    // Without a shared first word the family id is used, and without an id the name of the first
    // member.
    EXPECT_EQ (groupNameOf ({ "Alpha", "Beta" }, "greek"), "greek");
    EXPECT_EQ (groupNameOf ({ "Alpha", "Beta" }), "Alpha");
    EXPECT_EQ (groupNameOf ({ "Solo  Amp" }), "Solo Amp");              // empty words dropped
    // Splitting at single blanks gives Twin, an empty word and Reverb against Twin and Reverb, so
    // the second words differ. In the next check both names start with an empty word; these match,
    // the run goes on to "Lead", and the empty word is dropped from the result.
    EXPECT_EQ (groupNameOf ({ "Twin  Reverb", "Twin Reverb" }), "Twin"); // an empty word breaks the run
    EXPECT_EQ (groupNameOf ({ " Lead", " Lead" }), "Lead");
}

TEST (DeviceLibraryScan, ProductKeyScanUsesAndCreatesTheUserDevicesFolder)
{
    // Has to exist before userFolder is called, so that the path is formed below the temporary
    // home and the scan creates its folder there.
    const vesper::test::TemporaryHome home;
    const auto devices = meridian::userFolder ("VesperAmp").getChildFile ("Devices");
    EXPECT_TRUE (devices.isAChildOf (home.get()));
    EXPECT_TRUE (devices.getFullPathName().endsWith (".config/Tolland Rook/Amps/Vesper Amp/Devices"));
    // The first scan finds nothing but creates the folder, which the next line checks. It must
    // therefore run before any capture is written.
    EXPECT_TRUE (DeviceLibrary::scan ("VesperAmp", 2).isEmpty());
    EXPECT_TRUE (devices.isDirectory());

    writeCapture (devices.getChildFile ("Lead.nam"), "\"gear_model\": \"Lead Amp\"");
    const auto list = DeviceLibrary::scan ("VesperAmp", 2);
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0].name, "Lead Amp");
}


// Follows a refusal from the scan to the problem log. The skip list is complete on every scan,
// while the log gets one line per package however often it is scanned.
TEST (DeviceLibraryScan, EachPackageTheScanRefusesIsLoggedOnceWithItsReason)
{
    VESPER_REQUIRE_FIXTURE (truncatedZip, "broken/zip_truncated.zip");
    const vesper::test::TemporaryHome home;
    vesper::test::EnvironmentScope environment;
    const auto factory = home.get().getChildFile ("Factory");
    // The factory root comes from this variable and the set list from sets/, named after the
    // product key with one file name per line. Both must be in place before the scan.
    environment.set ("VESPER_FACTORY_DIR", factory.getFullPathName());
    ASSERT_TRUE (factory.getChildFile ("sets/VesperAmp.txt").create().wasOk());
    ASSERT_TRUE (factory.getChildFile ("sets/VesperAmp.txt").replaceWithText ("Nova Clean.meridianrig.zip\n"));
    const auto devices = meridian::userFolder ("VesperAmp").getChildFile ("Devices");

    struct Case
    {
        const char* what;
        juce::File file;
        juce::String reason;
    };
    // Only paths and expected texts so far; the files are written below by index, so the order of
    // this table and of those calls must match.
    const std::vector<Case> cases = {
        { "a damaged archive", devices.getChildFile ("Plexi.meridianrig.zip"), "rig.json: not a readable archive (truncated or no central directory)" },
        { "a rig.json that is not JSON", devices.getChildFile ("Twin"), "rig.json: rejected" },
        { "the factory's own rig", factory.getChildFile ("Nova Clean.meridianrig.zip"), "rig.json: rejected" },
    };
    copyFixture (truncatedZip, cases[0].file);
    writeFolderPackage (cases[1].file, "{\"format\": ");
    writeZipPackage (cases[2].file, "{\"format\": ");
    writeFolderPackage (devices.getChildFile ("Good"), rigJson ("good", "Good"));

    // The second pass would double the log lines if refusals were logged on every scan, and would
    // shorten the skip list if known ones were left out of it.
    for (int scan = 0; scan < 2; ++scan)
    {
        DeviceLibrary::SkipList skipped;
        EXPECT_EQ (displayNames (DeviceLibrary::scan ("VesperAmp", 2, &skipped)), (std::vector<juce::String> { "Good" }));
        EXPECT_EQ (skipped.size(), cases.size());
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto lines = vesper::test::refusalsOf ("VesperAmp", c.file);
        ASSERT_EQ (lines.size(), 1) << "once, however often the folder is scanned";
        // Compares only the end of the line, as the reason stands last.
        EXPECT_TRUE (lines[0].endsWith (c.reason)) << lines[0];
    }
    // The total rules out stray lines, such as one for the good package.
    EXPECT_EQ (vesper::test::problemLogLines ("VesperAmp").size(), (int) cases.size());
}
