/*
 * Damages settings files in many ways and checks that each ends up where it should: moved whole to
 * "<name>.damaged", or left in place. Tables of damage cases go through one helper, which makes
 * the damage, runs the reader, compares what was kept and deletes both paths so that the next case
 * can use the same file name. The first test calls the guard directly and then lets a
 * juce::PropertiesFile read what remains. The second goes through SettingsStore alone, whose first
 * read has to do the moving itself.
 */
#include "appkit/DamagedFileGuard.h"
#include "appkit/SettingsStore.h"
#include "resources/BoundedFile.h"
#include "resources/SettingsKeys.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamedPipe.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using quillmark::appkit::SetAsideResult;
using meridian::BoundedFile;
using vesper::test::DamagedFiles;
using vesper::test::NamedPipe;

namespace
{
using Finding = SetAsideResult::Finding;

/** What a damaged file's place holds once it was set aside. */
enum class Kept
{
    bytes,  // a regular file, byte for byte
    link,   // the link itself
    pipe,   // the pipe itself
    nothing // left where it was
};

// One row of a table: how to spoil the file and what must be found at the ".damaged" path once a
// reader has met it.
struct Damage
{
    const char* name;
    // Returns false when the damage could not be made; expectKept then stops before the reader
    // runs, so a failed setup is not mistaken for a failed guard.
    std::function<bool (const juce::File&)> make;
    Kept kept;
};

// Passes the string's own size, so bytes that are not text go into the file unchanged and no
// terminator is added.
bool writeText (const juce::File& file, const std::string& text) { return file.replaceWithData (text.data(), text.size()); }

// The running number makes each name distinct, so a reader that keeps one entry per name ends up
// with exactly `count` of them. A line takes 42 bytes plus its digits: 40000 values come to about
// 1.9 MB and 200000 to about 9.5 MB.
std::string manyValues (int count)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (int i = 0; i < count; ++i)
        text += "  <VALUE name=\"inputOf device " + std::to_string (i) + "\" val=\"1\"/>\n";
    return text + "</PROPERTIES>\n";
}

// Builds only the opening half of a nesting; the caller adds the innermost value and the matching
// closers.
std::string repeated (const std::string& part, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += part;
    return text;
}

// Wide rather than deep: a count of 2 gives {"k0":1,"k1":1}. The comma goes before each member but
// the first, so the text stays valid JSON and only the number of members is unusual.
std::string manyMembers (int count)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? ",\"k" : "\"k") + std::to_string (i) + "\":1";
    return text + "}";
}

/** Makes the damage, runs `use` (on a thread of its own: a pipe opened by mistake is let go),
    and checks what lies in the file's place and at "<name>.damaged" afterwards. */
void expectKept (const Damage& damage, const juce::File& file, const std::function<void()>& use)
{
    // The cases share the checks below, so a failure needs the case's name to be told apart.
    SCOPED_TRACE (damage.name);
    const auto kept = file.getSiblingFile (file.getFileName() + ".damaged");
    ASSERT_TRUE (damage.make (file));
    // A sparse giant is all zero bytes: its size tells it.
    const auto size = file.getSize();
    // Above 4 MiB only the size is compared, which spares loading a sparse file in full. The
    // 200000 values, at about 9.5 MB, are judged by size too.
    const bool compareBytes = damage.kept == Kept::bytes && size <= (4 << 20);
    // Has to be read before `use` runs, since the reader moves the file away from this path.
    juce::MemoryBlock before;
    if (compareBytes)
    {
        ASSERT_TRUE (file.loadFileAsData (before));
    }

    EXPECT_TRUE (NamedPipe::finishesUnblocked (file, use)) << "the reader opened a pipe";

    switch (damage.kept)
    {
        case Kept::bytes:
        {
            EXPECT_EQ (kept.getSize(), size);
            juce::MemoryBlock after;
            if (compareBytes && kept.loadFileAsData (after))
            {
                EXPECT_TRUE (after == before) << "the kept copy is the file's bytes";
            }
            break;
        }
        // The link has to be moved without being followed: the kept entry is still a link and
        // still points at the device, not a copy of what the device yields.
        case Kept::link:
            EXPECT_TRUE (kept.isSymbolicLink());
            EXPECT_EQ (kept.getLinkedTarget(), juce::File ("/dev/zero"));
            break;
        case Kept::pipe: EXPECT_TRUE (NamedPipe::isPipe (kept)); break;
        // Covers both a readable file and a folder: neither may leave anything at the ".damaged"
        // path.
        case Kept::nothing: EXPECT_FALSE (kept.exists()); break;
    }
    (void) kept.deleteRecursively();
    (void) file.deleteRecursively();
}
} // namespace

// The properties files ("standalone.settings", "update.settings") are judged before the
// framework reads them; what is set aside is moved whole and the reader then starts empty.
TEST (DamagedSettingsFiles, PropertiesFilesTooDeepLargeOrOtherThanFilesAreSetAsideAndStartEmpty)
{
    // Pairs the damage with the reason the guard must report, so a file set aside for the wrong
    // reason fails as well.
    const struct
    {
        Damage damage;
        Finding finding;
    } cases[] = {
        { { "random bytes", [] (const juce::File& f) { return writeText (f, "\x01\xfe PROP binary"); }, Kept::bytes }, Finding::notXml },
        { { "30000 nested elements", [] (const juce::File& f) { return writeText (f, DamagedFiles::nestedXml (30000, "PROPERTIES")); }, Kept::bytes },
          Finding::tooDeep },
        { { "200000 values", [] (const juce::File& f) { return writeText (f, manyValues (200000)); }, Kept::bytes }, Finding::tooManyValues },
        { { "a value holding elements after text",
            [] (const juce::File& f) { return writeText (f, "<PROPERTIES><VALUE name=\"audioSetup\"><X>t<Y><Z/></Y></X></VALUE></PROPERTIES>"); },
            Kept::bytes },
          Finding::malformedXml },
        { { "a sparse giant past the cap",
            [] (const juce::File& f) { return DamagedFiles::sparse (f, BoundedFile::standaloneSettingsBytes + 1); }, Kept::bytes },
          Finding::tooLarge },
        { { "a link to /dev/zero", [] (const juce::File& f) { return DamagedFiles::linkTo (f, "/dev/zero"); }, Kept::link }, Finding::notRegular },
        { { "a named pipe", NamedPipe::make, Kept::pipe }, Finding::notRegular },
        { { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, Kept::nothing }, Finding::notRegular },
        { { "another root", [] (const juce::File& f) { return writeText (f, "<?xml version=\"1.0\"?>\n<SETTINGS><VALUE name=\"a\" val=\"1\"/></SETTINGS>\n"); }, Kept::bytes },
          Finding::notProperties },
        { { "no values the reader takes",
            [] (const juce::File& f) { return writeText (f, "<PROPERTIES><VALUE val=\"nameless\"/><ENTRY name=\"a\" val=\"1\"/></PROPERTIES>"); }, Kept::bytes },
          Finding::noValues },
        { { "a header and nothing else", [] (const juce::File& f) { return writeText (f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"); }, Kept::bytes },
          Finding::malformedXml },
        { { "as many values as allowed", [] (const juce::File& f) { return writeText (f, manyValues (9999)); }, Kept::nothing },
          Finding::readable },
    };
    vesper::test::TemporaryFolder folder;
    const auto file = folder.get().getChildFile ("standalone.settings");
    for (const auto& c : cases)
    {
        // Lives outside the lambda because `use` runs on another thread and the finding is checked
        // after expectKept has returned.
        SetAsideResult result;
        expectKept (c.damage, file, [&]
        {
            result = quillmark::appkit::setAsideIfUnreadable (file, BoundedFile::standaloneSettingsBytes);
            // A folder is reported but stays in place, so there is no file here for the reader to
            // open.
            if (! file.isDirectory())
            {
                juce::PropertiesFile reader (file, juce::PropertiesFile::Options());
                // Of the cases that get this far, only the 9999 values stay in place; the others
                // were moved, so the reader finds no file and starts empty.
                EXPECT_EQ (reader.getAllProperties().size(), result.wasSetAside() ? 0 : 9999) << c.damage.name;
            }
        });
        EXPECT_EQ (result.finding, c.finding) << c.damage.name;
        // The finding and the move are separate answers: a folder is notRegular and yet not set
        // aside.
        EXPECT_EQ (result.wasSetAside(), c.damage.kept != Kept::nothing) << c.damage.name;
    }

    // What the framework writes when it holds no value is no damage.
    ASSERT_TRUE (writeText (file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES/>\n"));
    // An empty root counts as readable, whereas the earlier root whose entries all lack a usable
    // name or tag counts as noValues.
    EXPECT_EQ (quillmark::appkit::setAsideIfUnreadable (file).finding, Finding::readable);
    EXPECT_TRUE (file.existsAsFile());

    // "update.settings" holds three keys: its cap is the small one.
    const auto update = folder.get().getChildFile ("update.settings");
    // About 1.9 MB is over the default cap used when no size is passed. The answer is tooLarge,
    // not tooManyValues as for the 200000 values under the larger cap, so size is judged before
    // the values are counted.
    ASSERT_TRUE (writeText (update, manyValues (40000)));
    EXPECT_EQ (quillmark::appkit::setAsideIfUnreadable (update).finding, Finding::tooLarge);
}

// "settings.json" reads as defaults when damaged: it is kept aside at its first read, before
// anything writes, and the store says where.
TEST (DamagedSettingsFiles, SettingsJsonTooDeepLargeOrOtherThanAFileReadsAsDefaultsAndIsKeptAsideAtTheFirstRead)
{
    // No finding is listed, since the store is asked only for its values and for the place of the
    // kept file.
    const Damage cases[] = {
        { "random bytes", [] (const juce::File& f) { return writeText (f, "\x01\xfe{"); }, Kept::bytes },
        { "100000 nested arrays", [] (const juce::File& f) { return writeText (f, DamagedFiles::nestedJson (100000)); }, Kept::bytes },
        { "100000 nested objects", [] (const juce::File& f) { return writeText (f, repeated ("{\"a\":", 100000) + "1" + std::string (100000, '}')); }, Kept::bytes },
        { "20000 members", [] (const juce::File& f) { return writeText (f, manyMembers (20000)); }, Kept::bytes },
        { "a sparse giant past the cap", [] (const juce::File& f) { return DamagedFiles::sparse (f, BoundedFile::settingsBytes + 1); }, Kept::bytes },
        { "a link to /dev/zero", [] (const juce::File& f) { return DamagedFiles::linkTo (f, "/dev/zero"); }, Kept::link },
        { "a named pipe", NamedPipe::make, Kept::pipe },
    };
    vesper::test::TemporaryFolder folder;
    // One store serves all the cases. Each leaves 2 written and then has its files deleted, so the
    // next case's fallback of 7 also shows that the store does not answer from an earlier read.
    const quillmark::appkit::SettingsStore store (folder.get());
    for (const auto& c : cases)
        expectKept (c, store.file(), [&]
        {
            // This read must come first, as it is what sets the file aside; 7 is the fallback
            // passed in, so getting it back means nothing was taken from the damaged file.
            EXPECT_EQ (static_cast<int> (store.get (meridian::settingsKeys::tuner_display, 7)), 7) << c.name;
            EXPECT_EQ (store.keptAside(), store.file().getSiblingFile ("settings.json.damaged")) << c.name;
            EXPECT_FALSE (store.file().exists()) << c.name << ": kept aside before any write";
            EXPECT_TRUE (store.set (meridian::settingsKeys::tuner_display, 2)) << c.name;
            // The write has to leave an ordinary file within the cap at the old path, whatever
            // stood there before, a link or a pipe included.
            EXPECT_EQ (BoundedFile::inspect (store.file(), BoundedFile::settingsBytes), BoundedFile::Outcome::read);
            EXPECT_EQ (static_cast<int> (store.get (meridian::settingsKeys::tuner_display, 7)), 2) << c.name;
        });

    // Up to the bound, a settings file reads as it is.
    ASSERT_TRUE (writeText (store.file(), "{\"tuner_display\":3,\"deep\":" + DamagedFiles::nestedJson (255) + "}"));
    // The value 3 comes from the file and not from the fallback 7, although 255 nested levels sit
    // beside it inside the outer object.
    EXPECT_EQ (static_cast<int> (store.get (meridian::settingsKeys::tuner_display, 7)), 3);
}
