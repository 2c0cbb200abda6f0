/*
 * Checks how one member of a device pack is turned into bytes, whether the pack is a ZIP archive,
 * a folder or a single loose capture. The tests build such packs in temporary folders or take
 * fixture files, describe them with a Pack entry, and hand the entry and a member name to the
 * reader. readPackMember gives just the bytes, so a failure shows as an empty block, while
 * readPackMemberWithFault also gives the text that tells why. Several tests feed in pipes,
 * devices, names that climb out of the pack and damaged archives, where no bytes may come back.
 */
#include "capture/devices/PackMemberReader.h"

#include "tests/support/DamagedFiles.h"
#include "tests/support/DevicesTestPackages.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamedPipe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace meridian::device;
using vesper::test::bytesOf;
using vesper::test::ZipMemberSpec;

namespace
{
// Both this entry and a folder entry carry a path; the zipped flag is what makes the reader look
// inside the file.
DeviceLibrary::Pack zipEntry (const juce::File& file)
{
    DeviceLibrary::Pack entry;
    entry.path = file.getFullPathName();
    entry.zipped = true;
    return entry;
}

// Leaves zipped and loose at their defaults, which the reader takes to mean a folder whose members
// are files below path.
DeviceLibrary::Pack folderEntry (const juce::File& folder)
{
    DeviceLibrary::Pack entry;
    entry.path = folder.getFullPathName();
    return entry;
}

juce::String textOf (const juce::MemoryBlock& block) { return block.toString(); }
} // namespace

TEST (PackMemberReader, ZipMembersMatchWholeNamesIgnoringCase)
{
    vesper::test::TemporaryFolder temp;
    const auto zip = temp.get().getChildFile ("p.meridianrig.zip");
    ASSERT_TRUE (vesper::test::writeZip (zip, { { "Amp.NAM", bytesOf ("top"), 9 },
                                                { "captures/lead.nam", bytesOf ("inner"), 0 } }));
    const auto entry = zipEntry (zip);

    EXPECT_EQ (textOf (readPackMember (entry, "amp.nam")), "top");
    EXPECT_EQ (textOf (readPackMember (entry, "CAPTURES/LEAD.NAM")), "inner");
    // This member exists only as captures/lead.nam. A bare file name must not find it, or members
    // in different folders could be mixed up.
    EXPECT_TRUE (readPackMember (entry, "lead.nam").isEmpty());
    EXPECT_TRUE (readPackMember (entry, "rig.json").isEmpty());
}

TEST (PackMemberReader, ReadsRealArchiveMembersDeflatedAndStored)
{
    VESPER_REQUIRE_FIXTURE (cabs, "real/zip/cabs.zip");
    VESPER_REQUIRE_FIXTURE (celestion, "real/ir/celestion.wav");
    const auto entry = zipEntry (cabs);

    juce::MemoryBlock expected;
    // The same recording is kept outside the archive, so the member is compared byte for byte and
    // not just by length.
    ASSERT_TRUE (celestion.loadFileAsData (expected));
    EXPECT_EQ (readPackMember (entry, "cabs/celestion.wav"), expected);
    EXPECT_EQ (readPackMember (entry, "cabs/more/pipe-3.wav").getSize(), 219014u);
}

TEST (PackMemberReader, SingleCapturesAndFoldersReadFiles)
{
    vesper::test::TemporaryFolder temp;
    const auto capture = temp.get().getChildFile ("Lead.nam");
    ASSERT_TRUE (capture.replaceWithText ("{capture}"));
    DeviceLibrary::Pack loose;
    loose.path = capture.getFullPathName();
    // With loose set, path points at the capture file itself and not at a container.
    loose.loose = true;
    // A loose capture has no members, so the requested name is ignored: both names give the text
    // of Lead.nam.
    EXPECT_EQ (textOf (readPackMember (loose, "rig.json")), "{capture}");
    EXPECT_EQ (textOf (readPackMember (loose, "anything")), "{capture}");

    const auto package = temp.get().getChildFile ("Pack");
    ASSERT_TRUE (package.getChildFile ("sub/a.nam").create().wasOk());
    ASSERT_TRUE (package.getChildFile ("sub/a.nam").replaceWithText ("inner"));
    const auto entry = folderEntry (package);
    EXPECT_EQ (textOf (readPackMember (entry, "sub/a.nam")), "inner");
    EXPECT_TRUE (readPackMember (entry, "rig.json").isEmpty());
    EXPECT_TRUE (readPackMember (entry, "sub").isEmpty()); // a folder where a file is expected

    // A folder or capture that is gone gives an empty block, just like a missing member, so
    // callers of readPackMember can't tell these cases apart.
    EXPECT_TRUE (readPackMember (folderEntry (temp.get().getChildFile ("Gone")), "rig.json").isEmpty());
    loose.path = temp.get().getChildFile ("Gone.nam").getFullPathName();
    EXPECT_TRUE (readPackMember (loose, "x").isEmpty());
}

// Opening a pipe for reading normally waits for a writer, and /dev/zero and /dev/urandom have no
// end, so file type and size must be checked before the contents are read.
TEST (PackMemberReader, APipeADeviceOrAGiantIsRefusedUnopened)
{
    using vesper::test::DamagedFiles;
    using vesper::test::NamedPipe;
    const struct
    {
        const char* name;
        // Creates the damaged file at the given path and returns whether that worked. The test
        // asserts the result, since a file that was not created would also give empty bytes.
        std::function<bool (const juce::File&)> make;
        const char* says; // for a member file; an archive says "archive" or is no archive
    } damaged[] = {
        { "a named pipe", NamedPipe::make, "not a regular file" },
        { "a link to /dev/zero", [] (const juce::File& f) { return DamagedFiles::linkTo (f, "/dev/zero"); }, "not a regular file" },
        { "a link to /dev/urandom", [] (const juce::File& f) { return DamagedFiles::linkTo (f, "/dev/urandom"); }, "not a regular file" },
        { "a sparse giant", [] (const juce::File& f) { return DamagedFiles::sparse (f, maxPackMemberBytes + 1); }, "larger than the limit" },
    };
    for (const auto& d : damaged)
    {
        SCOPED_TRACE (d.name);
        vesper::test::TemporaryFolder temp;
        const auto package = temp.get().getChildFile ("Pack");
        ASSERT_TRUE (package.createDirectory().wasOk());
        ASSERT_TRUE (d.make (package.getChildFile ("rig.json")));
        DeviceLibrary::Pack loose;
        loose.path = temp.get().getChildFile ("Lead.nam").getFullPathName();
        loose.loose = true;
        ASSERT_TRUE (d.make (juce::File (loose.path)));
        const auto zip = temp.get().getChildFile ("p.meridianrig.zip");
        ASSERT_TRUE (d.make (zip));

        // The same kind of damage is reached by three routes: as a member of a folder, as a loose
        // capture and as the archive itself.
        const struct
        {
            const char* what;
            DeviceLibrary::Pack entry;
            juce::File file;
            const char* says;
        } reads[] = {
            { "rig.json of a package folder", folderEntry (package), package.getChildFile ("rig.json"), d.says },
            { "a single capture", loose, juce::File (loose.path), d.says },
            { "an archive", zipEntry (zip), zip, "" },
        };
        for (const auto& r : reads)
        {
            SCOPED_TRACE (r.what);
            PackMemberRead read;
            // The guard gets the file the read could hang on, and a reader that waits on the pipe
            // fails here. The lambda stores its result in read by reference for the checks that
            // follow.
            EXPECT_TRUE (NamedPipe::finishesUnblocked (r.file, [&] { read = readPackMemberWithFault (r.entry, "rig.json"); }));
            EXPECT_TRUE (read.bytes.isEmpty());
            EXPECT_TRUE (read.fault.contains (r.says)) << read.fault;
            EXPECT_TRUE (read.fault.isNotEmpty());
        }
    }
}

// One unreadable package must not hide the others: Blocked goes to the skip list with a reason,
// while Good is still listed.
TEST (PackMemberReader, ARigJsonPipeInAPackageFolderIsSkippedAndTheScanGoesOn)
{
    vesper::test::TemporaryFolder devices;
    const auto blocked = devices.get().getChildFile ("Blocked");
    ASSERT_TRUE (blocked.createDirectory().wasOk());
    ASSERT_TRUE (vesper::test::NamedPipe::make (blocked.getChildFile ("rig.json")));
    const auto good = devices.get().getChildFile ("Good");
    ASSERT_TRUE (good.createDirectory().wasOk());
    ASSERT_TRUE (good.getChildFile ("rig.json").replaceWithText (
        R"({"format": "meridianrig", "schema": 1, "name": "Good", "chain": [{"kind": "nam", "files": [{"file": "a.nam"}]}]})"));

    DeviceLibrary::SkipList skipped;
    juce::Array<DeviceLibrary::Pack> list;
    EXPECT_TRUE (vesper::test::NamedPipe::finishesUnblocked (blocked.getChildFile ("rig.json"), [&]
    {
        list = DeviceLibrary::scanRoots (2, {}, devices.get(), {}, &skipped);
    }));
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0].name, "Good");
    ASSERT_EQ (skipped.size(), 1u);
    EXPECT_EQ (skipped[0].path, blocked.getFullPathName());
    // The reason starts with the member name and then gives the fault, compared here in full, so
    // rewording the fault breaks this check.
    EXPECT_EQ (skipped[0].reason, "rig.json: file is not a regular file");
}

TEST (PackMemberReader, NamesThatLeaveThePackageAreNeverFollowed)
{
    vesper::test::TemporaryFolder temp;
    // A real file sits beside the package, so ../secret.nam would resolve if it were followed.
    // Empty bytes then show a refusal and not a mere miss.
    const auto secret = temp.get().getChildFile ("secret.nam");
    ASSERT_TRUE (secret.replaceWithText ("secret"));
    const auto package = temp.get().getChildFile ("Pack");
    ASSERT_TRUE (package.createDirectory().wasOk());
    ASSERT_TRUE (package.getChildFile ("rig.json").replaceWithText ("{}"));

    const auto zip = temp.get().getChildFile ("evil.meridianrig.zip");
    // These members carry the odd names literally, so a plain lookup would find them. The refusal
    // has to come from the name check.
    ASSERT_TRUE (vesper::test::writeZip (zip, { { "../secret.nam", bytesOf ("from zip"), 9 },
                                                { "/abs.nam", bytesOf ("abs"), 9 },
                                                { "C:/drive.nam", bytesOf ("drive"), 9 },
                                                { "rig.json", bytesOf ("{}"), 9 } }));

    const juce::String hostile[] = { "../secret.nam", "./../secret.nam", "sub/../../secret.nam", "..\\secret.nam",
                                     secret.getFullPathName(), "/abs.nam", "\\abs.nam", "C:/drive.nam", "c:drive.nam", "", ".." };
    for (const auto& name : hostile)
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (isSafeMemberName (name));
        for (const auto& entry : { folderEntry (package), zipEntry (zip) })
        {
            const auto read = readPackMemberWithFault (entry, name);
            EXPECT_TRUE (read.bytes.isEmpty());
            EXPECT_TRUE (read.fault.isNotEmpty());
        }
    }
    // Asking for the bare name must not reach the member ../secret.nam by ignoring its leading
    // part.
    EXPECT_TRUE (readPackMember (zipEntry (zip), "secret.nam").isEmpty());
    EXPECT_EQ (textOf (readPackMember (zipEntry (zip), "rig.json")), "{}");
    // Two dots inside a longer file name are allowed; a path part that is exactly two dots is not.
    EXPECT_TRUE (isSafeMemberName ("captures/a..b.nam"));
}

TEST (PackMemberReader, HostileArchivesAreRefusedBeforeInflating)
{
    vesper::test::TemporaryFolder temp;
    // Eight MiB of zeros deflate to a tiny member that will declare 1000 bytes, so the reader must
    // stop once its output passes the declared size.
    juce::MemoryBlock zeros (8 * 1024 * 1024, true);
    // Four characters repeated 1000 times give 4000 bytes, so the third case declares 4100 and
    // runs out 100 bytes early.
    const auto body = bytesOf (juce::String::repeatedString ("rig ", 1000));

    struct Case
    {
        const char* what;
        juce::uint32 declaredSize;
        juce::MemoryBlock content;
        const char* fault;
    };
    const Case cases[] = {
        { "huge declared size", 0xfffffff0u, body, "declares a size above the limit" },
        { "bomb declaring a small size", 1000u, zeros, "inflates past its declared size" },
        { "member shorter than declared", (juce::uint32) body.getSize() + 100, body, "truncated" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto bytes = vesper::test::makeZip ({ { "rig.json", c.content, 9 } });
        // The archive is built first and then altered, so the declared size no longer agrees with
        // the content.
        ASSERT_TRUE (vesper::test::patchDeclaredSize (bytes, "rig.json", c.declaredSize));
        const auto zip = temp.get().getChildFile ("p.meridianrig.zip");
        ASSERT_TRUE (zip.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto read = readPackMemberWithFault (zipEntry (zip), "rig.json");
        EXPECT_TRUE (read.bytes.isEmpty());
        EXPECT_TRUE (read.fault.contains (c.fault)) << read.fault;
    }
}

TEST (PackMemberReader, TruncatedArchivesGiveNothing)
{
    VESPER_REQUIRE_FIXTURE (truncated, "broken/zip_truncated.zip");
    auto read = readPackMemberWithFault (zipEntry (truncated), "rig.json");
    EXPECT_TRUE (read.bytes.isEmpty());
    EXPECT_TRUE (read.fault.contains ("not a readable archive")) << read.fault;

    vesper::test::TemporaryFolder temp;
    const auto whole = vesper::test::makeZip ({ { "rig.json", bytesOf ("{\"format\": \"meridianrig\"}"), 0 },
                                                { "a.nam", juce::MemoryBlock (4000, true), 9 } });
    // A ZIP keeps its directory at the end, so losing even the last 10 bytes must count as damage,
    // as must an empty file.
    for (const size_t keep : { whole.getSize() / 2, whole.getSize() - 10, (size_t) 0 })
    {
        const auto zip = temp.get().getChildFile ("cut.meridianrig.zip");
        ASSERT_TRUE (zip.replaceWithData (whole.getData(), keep));
        read = readPackMemberWithFault (zipEntry (zip), "rig.json");
        EXPECT_TRUE (read.bytes.isEmpty()) << keep;
        EXPECT_TRUE (read.fault.isNotEmpty()) << keep;
    }
}

TEST (PackMemberReader, BytesByNameKeepsItsEntryAlive)
{
    vesper::test::TemporaryFolder temp;
    const auto zip = temp.get().getChildFile ("p.meridianrig.zip");
    ASSERT_TRUE (vesper::test::writeZip (zip, { { "a.nam", bytesOf ("abc"), 9 } }));

    auto shared = std::make_shared<const DeviceLibrary::Pack> (zipEntry (zip));
    const auto read = bytesByName (shared);
    // The test gives up its own share before the first read, so the callable has to hold one
    // itself; a plain reference would dangle here.
    shared.reset();
    EXPECT_EQ (read ("A.nam"), (std::vector<std::uint8_t> { 'a', 'b', 'c' }));
    EXPECT_TRUE (read ("missing").empty());
}
