/*
 * Checks what the stand-alone app does with its settings files at start. For each kind of damage,
 * savedSettings() writes a good file, a Damage row turns its bytes into bad ones and writeBytes()
 * puts them back in the same place. openStandaloneSettings() must then move that file aside, hand
 * out defaults and log the reason. Two further tests cover a readable file, which must stay where
 * it is, and the list of kept files that the start gathers.
 */
#include "app/StandaloneApp.h"
#include "resources/ProblemLog.h"
#include "resources/UserFolders.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace meridian;

namespace
{
const char* const key = "VesperAmp";

/** A stand-alone settings file as a run leaves it: the saved state, the window, the mute. */
juce::MemoryBlock savedSettings (const juce::File& file)
{
    {
        // The inner scope matters: the PropertiesFile writes itself to disk when it is destroyed,
        // and the bytes are loaded after that.
        juce::PropertiesFile settings (file, juce::PropertiesFile::Options());
        juce::MemoryBlock state;
        // Makes 30,000 bytes of state, far more than the rest of the file, so a cut in half falls
        // inside this value.
        for (int i = 0; i < 3000; ++i)
            state.append ("gain 7.25 ", 10);
        settings.setValue ("filterState", state.toBase64Encoding());
        settings.setValue ("windowX", 120);
        settings.setValue ("shouldMuteInput", true);
    }
    juce::MemoryBlock bytes;
    (void) file.loadFileAsData (bytes);
    return bytes;
}

juce::MemoryBlock randomBytes()
{
    // The fixed seed gives the same 300 bytes in each run, so the reason expected in the log stays
    // the same too.
    juce::Random random (7);
    juce::MemoryBlock bytes (300);
    random.fillBitsRandomly (bytes.getData(), bytes.getSize());
    return bytes;
}

/** `bytes` in `file`; none makes an empty file (the framework's replace would delete it). */
bool writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return file.deleteFile() && file.create().wasOk();
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

struct Damage
{
    const char* name;
    /** The damaged bytes made from a good file's. */
    std::function<juce::MemoryBlock (const juce::MemoryBlock&)> bytes;
    // True where the bytes stay good and the file's mode is what stops the reading.
    bool unreadable;
    const char* why;
};

juce::MemoryBlock withoutClosingTag (const juce::MemoryBlock& good)
{
    const auto text = good.toString();
    jassert (text.trimEnd().endsWith ("</PROPERTIES>"));
    // Keeps what stands before the last closing tag, so the values are whole and just the end of
    // the document is gone.
    const auto cut = text.upToLastOccurrenceOf ("</PROPERTIES>", false, false);
    return juce::MemoryBlock (cut.toRawUTF8(), cut.getNumBytesAsUTF8());
}

const Damage damages[] = {
    { "MissingClosingTag", withoutClosingTag, false, "cut short or malformed XML" },
    { "CutInHalf", [] (const juce::MemoryBlock& good) { return juce::MemoryBlock (good.getData(), good.getSize() / 2); }, false,
      "cut short or malformed XML" },
    { "Mode000", [] (const juce::MemoryBlock& good) { return good; }, true, "it cannot be read" },
    { "Empty", [] (const juce::MemoryBlock&) { return juce::MemoryBlock(); }, false, "empty" },
    { "RandomBytes", [] (const juce::MemoryBlock&) { return randomBytes(); }, false, "not XML text" },
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Damage; without it a failure would print the struct as raw bytes.
void PrintTo (const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedStandaloneSettings : public ::testing::TestWithParam<Damage>
{
};
} // namespace

// Whatever the damage, the file is kept byte for byte before the first save can replace it,
// the run starts on defaults, and the problem log says where the file went.
TEST_P (DamagedStandaloneSettings, IsKeptAsideByteForByteAndOutlivesTheSaveAtExit)
{
    const auto& damage = GetParam();
    if (damage.unreadable && ::geteuid() == 0)
        GTEST_SKIP() << "running as root, which reads a file of mode 000: no unreadable file can be made";
    // Comes before the first path is asked for, so that the settings file and the log lie in the
    // temporary home.
    const vesper::test::TemporaryHome home;
    const auto file = standaloneSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // savedSettings() leaves a good file at this path, which the next line overwrites with the
    // damaged bytes.
    const auto damaged = damage.bytes (savedSettings (file));
    ASSERT_TRUE (writeBytes (file, damaged));
    ASSERT_EQ (file.getSize(), static_cast<juce::int64> (damaged.getSize()));
    if (damage.unreadable)
    {
        // Done after the file is written and measured, since no ordinary user can open it from
        // here on.
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);
    }

    const auto kept = file.getSiblingFile ("standalone.settings.damaged");
    {
        auto opened = openStandaloneSettings();
        ASSERT_NE (opened.file, nullptr);
        EXPECT_EQ (opened.keptAs, kept);
        EXPECT_FALSE (opened.file->containsKey ("filterState")) << "a run on defaults";
        // Changes a value so that there is something to save. The save writes to the old path,
        // which would destroy the damaged file had it not been moved first.
        opened.file->setValue ("filterState", "default state");
        EXPECT_TRUE (opened.file->saveIfNeededOrLog());
    }
    // Reads through a fresh object, so the value comes from the disk and not from the memory of
    // the run above.
    EXPECT_EQ (juce::PropertiesFile (file, juce::PropertiesFile::Options()).getValue ("filterState"), "default state");

    if (damage.unreadable)
    {
        // The kept file still has mode 000, so its owner needs the right to read it back before
        // the bytes can be compared.
        ASSERT_EQ (::chmod (kept.getFullPathName().toRawUTF8(), 0600), 0) << "renamed, not copied: the mode came along";
    }
    juce::MemoryBlock after;
    ASSERT_TRUE (kept.existsAsFile());
    ASSERT_TRUE (kept.loadFileAsData (after));
    // (Two empty blocks are not compared: the framework's compare hands null to memcmp.)
    EXPECT_TRUE (after.getSize() == damaged.getSize() && (damaged.isEmpty() || after == damaged))
        << "the kept file is the damaged one, byte for byte";

    const auto log = ProblemLog::fileFor (key).loadFileAsString();
    EXPECT_TRUE (log.contains ("  kept aside  " + file.getFullPathName() + " as standalone.settings.damaged: " + damage.why)) << log;
}

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P (StandaloneApp, DamagedStandaloneSettings, ::testing::ValuesIn (damages),
                          [] (const ::testing::TestParamInfo<Damage>& param) { return std::string (param.param.name); });

TEST (StandaloneApp, AReadableSettingsFileIsReadInPlaceAndNothingIsLogged)
{
    const vesper::test::TemporaryHome home;
    const auto file = standaloneSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    (void) savedSettings (file);
    const auto opened = openStandaloneSettings();
    // An empty File stands for nothing kept; passed on to settingsKeptAtStart() below, it must not
    // appear in the list.
    EXPECT_EQ (opened.keptAs, juce::File());
    EXPECT_EQ (opened.file->getIntValue ("windowX"), 120);
    EXPECT_TRUE (opened.file->getValue ("filterState").isNotEmpty());
    EXPECT_TRUE (settingsKeptAtStart ({}).empty());
    EXPECT_FALSE (ProblemLog::fileFor (key).exists());
}

TEST (StandaloneApp, TheStartNamesEverySettingsFileItKeptAsideAndKeepsSettingsJsonBeforeAnyWrite)
{
    const vesper::test::TemporaryHome home;
    const auto folder = userFolder (key);
    ASSERT_TRUE (folder.createDirectory());
    // Lacks the closing PROPERTIES tag, while the JSON below stops after a comma with its brace
    // still open, so neither file parses.
    ASSERT_TRUE (folder.getChildFile ("update.settings").replaceWithText ("<PROPERTIES><VALUE name=\"updateAutoCheck\" val=\"1\"/>"));
    ASSERT_TRUE (folder.getChildFile ("settings.json").replaceWithText ("{\"tuner_display\": 2,"));
    const auto standaloneKept = folder.getChildFile ("standalone.settings.damaged");

    // The stand-alone file is handed in because opening it has already dealt with it; it heads the
    // list as given, though no such file exists here. The other two are found and moved by this
    // call.
    const auto kept = settingsKeptAtStart (standaloneKept);
    ASSERT_EQ (kept.size(), 3u);
    EXPECT_EQ (kept[0], standaloneKept);
    EXPECT_EQ (kept[1], folder.getChildFile ("update.settings.damaged"));
    EXPECT_EQ (kept[2], folder.getChildFile ("settings.json.damaged"));
    EXPECT_FALSE (folder.getChildFile ("settings.json").exists());
    EXPECT_EQ (kept[2].loadFileAsString(), "{\"tuner_display\": 2,");
}
