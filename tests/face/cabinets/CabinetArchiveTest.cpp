/*
 * Builds zip archives in memory, extracts them below a temporary folder and checks both what
 * landed there and which refusal list names the rest. The fixture's extract helper makes a new
 * CabinetArchive for a call, so its counts start from zero, while the refusals gather in the
 * fixture. Tests of the limits for one import therefore keep a single extractor and pass it their
 * archives in turn. Comparing the whole folder tree, not just the returned files, is what reveals
 * partial files and empty folders.
 */
#include "face/cabinets/CabinetArchive.h"

#include "tests/support/CabirIrFiles.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RawZip.h"

#include <gtest/gtest.h>

using meridian::face::CabinetArchive;
using meridian::face::CabinetRefusals;
using vesper::test::RawZip;

namespace
{
// One channel of 600 samples in the default file shape, a valid response that is small enough to
// stay clear of the size limits.
juce::MemoryBlock response (unsigned seed) { return vesper::test::makeWav ({ vesper::test::decayingNoise (600, seed) }, {}); }

/** An IR folder and a drop folder side by side in one temporary folder. */
struct ArchiveRig : ::testing::Test
{
    // Both folders must exist first: one receives the archives, the other the extracted files.
    ArchiveRig()
    {
        (void) irs().createDirectory();
        (void) drops().createDirectory();
    }

    juce::File irs() const { return root.get().getChildFile ("home/IRs"); }
    juce::File drops() const { return root.get().getChildFile ("drops"); }

    // A file of the same name is replaced, so a test can drop the same archive twice. The name
    // matters beyond the path, because it can become the destination folder.
    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        const auto file = drops().getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    /** Every file and folder below the temporary root but the drops, "/" separated, sorted. */
    juce::StringArray everything() const
    {
        juce::StringArray found;
        // The archives are left out because the tests put them there themselves; what remains is
        // the work of the extractor and the two folders made by the fixture.
        for (const auto& item : root.get().findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            if (! item.isAChildOf (drops()) && item != drops())
                found.add (item.getRelativePathFrom (root.get()));
        found.sort (false);
        return found;
    }

    // Paths come back relative to the IR folder and sorted by case, so the expected lists do not
    // depend on the order of the entries.
    juce::StringArray extract (const juce::File& archive)
    {
        CabinetArchive extractor (irs(), refusals);
        juce::StringArray written;
        for (const auto& file : extractor.extract (archive))
            written.add (file.getRelativePathFrom (irs()));
        written.sort (false);
        return written;
    }

    vesper::test::TemporaryFolder root;
    // Kept across calls to extract, so a test that needs a clean count has to reset it.
    CabinetRefusals refusals;
};

// Comparison of string arrays depends on order: expected files are listed sorted, expected
// refusals in the order of the archive's entries.
juce::StringArray lines (std::initializer_list<const char*> items)
{
    juce::StringArray list;
    for (const auto* item : items)
        list.add (item);
    return list;
}
} // namespace

// Covers the choice of destination. A folder shared by the kept entries is used as it is;
// otherwise the archive's name becomes the folder.
TEST_F (ArchiveRig, ACommonTopFolderBecomesTheDestinationAndDotEntriesAreDropped)
{
    RawZip pack;
    pack.add ("Pack/A.wav", response (1), true);
    pack.add ("Pack/sub/B.aif", vesper::test::makeAiff ({ vesper::test::decayingNoise (600, 2) }, {}));
    // This entry starts with a different folder. If it counted, Pack would not be common and the
    // first file would land at Pack/Pack/A.wav.
    pack.add ("__MACOSX/Pack/._A.wav", juce::MemoryBlock (120, true));
    pack.add ("Pack/notes.txt", juce::MemoryBlock (10, true));
    EXPECT_EQ (extract (write ("Pack.zip", pack.bytes())), lines ({ "Pack/A.wav", "Pack/sub/B.aif" }));

    RawZip mix;
    mix.add ("A.wav", response (3));
    // The backslash separates folders here, so the file lands in Mix/Other.
    mix.add ("Other\\B.wav", response (4));
    EXPECT_EQ (extract (write ("Mix.zip", mix.bytes())), lines ({ "Mix/A.wav", "Mix/Other/B.wav" }))
        << "one entry has a single part: no common top, the archive's name";
    // Pack exists from the first extraction, so the second gets a numbered folder and overwrites
    // nothing.
    EXPECT_EQ (extract (write ("Pack.zip", pack.bytes())), lines ({ "Pack 2/A.wav", "Pack 2/sub/B.aif" }));
    EXPECT_TRUE (refusals.isEmpty()) << refusals.message();
}

// Names that try to leave the folder, or that no file system takes as they are.
TEST_F (ArchiveRig, OddEntryNamesAreCleanedOrDroppedAndNothingLandsOutsideTheFolder)
{
    RawZip zip;
    zip.add ("../x.wav", response (1));
    zip.add ("/abs/x.wav", response (2));
    zip.add ("..\\..\\y.wav", response (3));
    zip.add ("Odd/.../z.wav", response (4));
    zip.add ("Odd/\x01tab\tbell\x07.wav", response (5));
    zip.add ("Odd/a:b?c.wav", response (6));
    // With its extension this name has 304 bytes, more than the 255 that common file systems
    // allow.
    zip.add ("Odd/" + std::string (300, 'n') + ".wav", response (7));
    std::string wide;
    for (int i = 0; i < 100; ++i)
        wide += "\xe9\x9f\xb3"; // 300 bytes of one three-byte character
    zip.add ("Odd/" + wide + ".wav", response (8));
    zip.add ("Odd/caf\xe9.wav", response (9)); // Latin-1, not UTF-8
    const auto written = extract (write ("Odd.zip", zip.bytes()));

    // Nine entries went in. The first four are dropped for their dot parts or absolute path, the
    // next four are written under cleaned or shortened names, and the ninth is refused.
    ASSERT_EQ (written.size(), 4) << written.joinIntoString (", ");
    EXPECT_TRUE (written.contains ("Odd/tabbell.wav"));
    EXPECT_TRUE (written.contains ("Odd/abc.wav"));
    for (const auto& path : written)
    {
        // Bytes are counted, not characters: the name of 100 three-byte characters looks short but
        // takes 300 bytes before its extension.
        EXPECT_LE (path.fromLastOccurrenceOf ("/", false, false).getNumBytesAsUTF8(), 255u) << path;
        EXPECT_TRUE (path.endsWith (".wav")) << path;
    }
    for (const auto& item : everything())
        EXPECT_TRUE (item == "home" || item.startsWith ("home/IRs")) << item;
    // The name cannot be shown as text, so the refusal gives the archive and the entry's position
    // counted from one. The four dropped entries are not reported.
    ASSERT_EQ (refusals.unreadable.size(), 1);
    EXPECT_TRUE (refusals.unreadable[0].startsWith ("Odd.zip, entry 9")) << refusals.unreadable[0];
}

TEST_F (ArchiveRig, DamagedAndOversizedEntriesAreNamedAndTheRestIsKept)
{
    auto cut = response (2);
    // The end of the file is lost while its header stays in place.
    cut.setSize (cut.getSize() / 2);
    auto garbage = juce::MemoryBlock (4000, true);
    // The padding alone is 8388608 bytes, so the whole file passes the 8 MiB limit by its headers
    // and audio.
    const auto big = vesper::test::makeWav ({ vesper::test::decayingNoise (1000, 3) }, { 48000.0, 1, 24, false, false, {}, 8'388'608 });
    RawZip zip;
    zip.add ("Kit/good.wav", response (1), true);
    zip.add ("Kit/cut.wav", cut, true);
    zip.add ("Kit/zeros.wav", garbage, true);
    zip.add ("Kit/big.wav", big, true);
    zip.add ("Kit/liar.wav", response (4), true, 100); // claims fewer bytes than it holds
    EXPECT_EQ (extract (write ("Kit.zip", zip.bytes())), lines ({ "Kit/good.wav" }));
    EXPECT_EQ (refusals.tooLarge, lines ({ "Kit/big.wav" }));
    EXPECT_EQ (refusals.unreadable, lines ({ "Kit/cut.wav", "Kit/zeros.wav", "Kit/liar.wav" }));
    EXPECT_EQ (everything(), lines ({ "home", "home/IRs", "home/IRs/Kit", "home/IRs/Kit/good.wav" })) << "no partial file stays";
}

// About 1 GB claimed by a few KB: whether the headers tell the truth or claim 4 KiB an entry,
// every entry is refused and named, almost nothing is inflated and nothing stays behind.
TEST_F (ArchiveRig, AZipBombAddsNothingAndLeavesNoPartialFile)
{
    for (const bool understated : { false, true })
    {
        SCOPED_TRACE (understated ? "headers claim 4 KiB" : "headers tell the truth");
        // Both rounds share the fixture, and the counts below hold for one round only.
        refusals = {};
        const auto bomb = vesper::test::overlappingZipBomb (114, 9u << 20, understated);
        ASSERT_LT (bomb.getSize(), 32'000u);
        CabinetArchive extractor (irs(), refusals);
        EXPECT_TRUE (extractor.extract (write ("Bomb.zip", bomb)).isEmpty());
        EXPECT_EQ (everything(), lines ({ "home", "home/IRs" }));
        // An honest header is enough to refuse an entry as too large. An understated one passes
        // that check and fails when the contents do not match, which puts it in the other list.
        const auto& named = understated ? refusals.unreadable : refusals.tooLarge;
        ASSERT_EQ (named.size(), 114);
        // Together with the size just checked, this shows that the other list is empty.
        EXPECT_EQ (refusals.tooLarge.size() + refusals.unreadable.size(), 114);
        EXPECT_EQ (named[0], "Bomb/cab 1.wav");
        EXPECT_EQ (extractor.bytesWritten(), 0);
    }
}

// Entries that are what they claim, 8 MiB each, sharing one member: the import keeps 256 MiB
// of them and names the archive for the rest.
TEST_F (ArchiveRig, OneImportWritesAtMost256MebibytesOfEntries)
{
    vesper::test::IrFileShape shape;
    shape.rate = 768000.0;
    shape.channels = 2;
    shape.bits = 16;
    const auto bare = vesper::test::makeWav ({ std::vector<float> (1000), std::vector<float> (1000) }, shape).getSize();
    // The padding has to fill the file to exactly 8 MiB; the 8 is the chunk's own header of a
    // four-byte name and a four-byte size.
    shape.junkBytes = 8'388'608 - bare - 8;
    const auto full = vesper::test::makeWav ({ std::vector<float> (1000), std::vector<float> (1000) }, shape);
    ASSERT_EQ (full.getSize(), 8'388'608u);
    RawZip zip;
    // The aliases below point at this member, so forty entries need the bytes only once.
    const int member = zip.add ("Full/cab 1.wav", full, true);
    for (int n = 2; n <= 40; ++n)
        zip.addAlias ("Full/cab " + std::to_string (n) + ".wav", member);

    CabinetArchive extractor (irs(), refusals);
    // Forty entries of 8 MiB make 320 MiB, and 32 of them reach 256 MiB exactly. The limit itself
    // can be filled, and so can the 8 MiB for one entry.
    EXPECT_EQ (extractor.extract (write ("Full.zip", zip.bytes())).size(), 32);
    EXPECT_EQ (extractor.bytesWritten(), CabinetArchive::mostBytes);
    EXPECT_EQ (refusals.cutShort, lines ({ "Full.zip" }));
    EXPECT_EQ (irs().getChildFile ("Full").getNumberOfChildFiles (juce::File::findFiles), 32) << "no partial file";
}

// Every entry taken counts, refused ones too, across the archives of one import.
TEST_F (ArchiveRig, OneImportTakesAtMostAThousandEntriesAcrossItsArchives)
{
    RawZip large;
    // Holds 16 bytes but claims 9 MiB, so it is refused for its size and still uses up one of the
    // thousand.
    const int big = large.add ("Large/cab 1.wav", juce::MemoryBlock (16, true), false, 9 << 20);
    for (int n = 2; n <= 990; ++n)
        large.addAlias ("Large/cab " + std::to_string (n) + ".wav", big);
    RawZip small;
    const int good = small.add ("Small/cab 1.wav", response (1));
    for (int n = 2; n <= 20; ++n)
        small.addAlias ("Small/cab " + std::to_string (n) + ".wav", good);

    // The one extractor for all three calls is what carries the count from archive to archive.
    CabinetArchive extractor (irs(), refusals);
    EXPECT_TRUE (extractor.extract (write ("Large.zip", large.bytes())).isEmpty());
    EXPECT_EQ (refusals.tooLarge.size(), 990);
    EXPECT_TRUE (refusals.cutShort.isEmpty());
    const auto smallZip = write ("Small.zip", small.bytes());
    // The first archive took 990 entries, which leaves 10 of the 20 in this one.
    EXPECT_EQ (extractor.extract (smallZip).size(), 10);
    EXPECT_EQ (extractor.entriesTaken(), 1000);
    EXPECT_EQ (refusals.cutShort, lines ({ "Small.zip" }));
    EXPECT_TRUE (extractor.extract (smallZip).isEmpty());
    // With the count used up, the third call must not even leave an empty folder.
    EXPECT_FALSE (irs().getChildFile ("Small 2").exists());
    EXPECT_FALSE (irs().getChildFile ("Large").exists());
}

TEST_F (ArchiveRig, AFileThatIsNoArchiveIsNamed)
{
    // A plain WAV under a zip name: the archive itself is listed, as there are no entries to name.
    EXPECT_TRUE (extract (write ("Fake.zip", response (1))).isEmpty());
    EXPECT_EQ (refusals.unreadable, lines ({ "Fake.zip" }));
    EXPECT_EQ (everything(), lines ({ "home", "home/IRs" }));
}
