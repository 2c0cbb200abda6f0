/*
 * Checks that tuner settings pass through the settings store and come back, and that damaged files
 * fall back to defaults. A cache looks a value up through a read function made from the store,
 * with its own default and normaliser. Choices go to the cache and to the store separately, then
 * fresh caches must find them again.
 */
#include "processor/edition/SettingsStoreReader.h"

#include <gtest/gtest.h>

using namespace meridian;

TEST (SettingsStoreReader, ChoicesSurviveARestartThroughTheSettingsFile)
{
    auto& store = quillmark::appkit::SettingsStore::forProductKey ("TunerRestartTest");
    // Clears what an earlier run left behind, or the first lookups would find its values instead
    // of the defaults.
    store.file().getParentDirectory().deleteRecursively();
    // An unrelated key, read back near the end to show that saving tuner values leaves it in
    // place.
    ASSERT_TRUE (store.set ("cab_folder", "/somewhere"));
    const auto read = settingsReadFor (store);

    {
        TunerSettingCache display (tunerKeys::display, 0, normaliseTunerDisplay);
        TunerSettingCache reference (tunerKeys::referenceHz, 440, normaliseTunerReferenceHz);
        TunerSettingCache floor (tunerKeys::floorDb, -60, normaliseTunerFloorDb);
        EXPECT_EQ (display.lookup ("TunerRestartTest", read), 0);
        EXPECT_EQ (reference.lookup ("TunerRestartTest", read), 440);
        EXPECT_EQ (floor.lookup ("TunerRestartTest", read), -60);

        // The menu picks Strobe and 442 Hz: the cached value, then the store.
        display.lookup ("TunerRestartTest", read) = 1;
        // The assignment goes through the reference that lookup returns; the store gets the value
        // in its own call below.
        reference.lookup ("TunerRestartTest", read) = 442;
        ASSERT_TRUE (store.set (tunerKeys::display, 1));
        ASSERT_TRUE (store.set (tunerKeys::referenceHz, 442));
    }

    // A new process: new caches, the same file.
    TunerSettingCache display (tunerKeys::display, 0, normaliseTunerDisplay);
    TunerSettingCache reference (tunerKeys::referenceHz, 440, normaliseTunerReferenceHz);
    TunerSettingCache floor (tunerKeys::floorDb, -60, normaliseTunerFloorDb);
    EXPECT_EQ (display.lookup ("TunerRestartTest", read), 1);
    EXPECT_EQ (reference.lookup ("TunerRestartTest", read), 442);
    // The floor was never stored, so a fresh cache still gives its default.
    EXPECT_EQ (floor.lookup ("TunerRestartTest", read), -60);
    EXPECT_EQ (store.get ("cab_folder", {}).toString(), "/somewhere");

    // The reader that finds the store by the product's key reads the same file.
    const auto byProduct = settingsReadForProduct ("TunerRestartTest");
    // The fallback 440 differs from the stored 442, so a reader that missed the value would be
    // noticed.
    EXPECT_EQ ((int) byProduct (tunerKeys::referenceHz, 440), 442);
    EXPECT_EQ ((int) byProduct (tunerKeys::floorDb, -60), -60);
}

TEST (SettingsStoreReader, UnreadableSettingsFilesGiveTheDefaults)
{
    auto& store = quillmark::appkit::SettingsStore::forProductKey ("TunerUnreadableTest");
    store.file().getParentDirectory().createDirectory();
    const auto read = settingsReadFor (store);
    // In turn: valid JSON that is no object, an object cut off before its value, an empty file,
    // and a bare string.
    for (const char* text : { "[1,2]", "{ \"tuner_reference_hz\": ", "", "\"text\"" })
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (store.file().replaceWithText (text));
        EXPECT_EQ (normaliseTunerReferenceHz (read (tunerKeys::referenceHz, 440)), 440);
    }
}
