/*
 * Checks how stored tuner settings become accepted values and how they are kept per product. The
 * first test passes each stored value to all three normalising functions, whatever setting it was
 * meant for. The second counts calls to the read callbacks to show that a setting is fetched once
 * and then served from memory.
 */
#include "dsp/tuner/TunerSettings.h"

#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

using namespace meridian;

TEST (TunerSettings, StoredValuesNormaliseToTheAcceptedOnes)
{
    struct Case
    {
        const char* name;
        juce::var stored;
        int display, referenceHz, floorDb;
    };
    // An absent value gives the defaults, 440 and -60, while a stored 0 is a real number and goes
    // to the nearest entry, 432 and -50. Ties go down: 434 is 2 from both 432 and 436, and -75 is
    // 5 from both -80 and -70. The 64-bit row is 2^40, whose low 32 bits are all zero: cutting it
    // to an int would give 0 and so 432, whereas saturating gives 445.
    const Case cases[] {
        { "absent", juce::var(), 0, 440, -60 },
        { "434 ties to the lower", 434, 0, 432, -50 },
        { "447 beyond the table", 447, 0, 445, -50 },
        { "zero", 0, 0, 432, -50 },
        { "negative", -5, 0, 432, -50 },
        { "440.7 converts as the variant does", 440.7, 0, 440, -50 },
        { "435 nearer to 436", 435, 0, 436, -50 },
        { "a numeric text", "442", 0, 442, -50 },
        { "a huge number saturates", 1.0e12, 0, 445, -50 },
        { "a huge negative number", -1.0e12, 0, 432, -80 },
        { "a 64-bit integer", juce::var (static_cast<juce::int64> (1) << 40), 0, 445, -50 },
        { "-100", -100, 0, 432, -80 },
        { "-40", -40, 0, 432, -50 },
        { "-75 ties to the lower", -75, 0, 432, -80 },
        { "-65 ties to the lower", -65, 0, 432, -70 },
        { "-55 ties to the lower", -55, 0, 432, -60 },
        { "display 1", 1, 1, 432, -50 },
        { "display 2", 2, 0, 432, -50 },
        { "display -1", -1, 0, 432, -50 },
        { "display true", true, 1, 432, -50 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (normaliseTunerDisplay (c.stored), c.display);
        EXPECT_EQ (normaliseTunerReferenceHz (c.stored), c.referenceHz);
        EXPECT_EQ (normaliseTunerFloorDb (c.stored), c.floorDb);
    }
}

TEST (TunerSettings, EachProductKeyIsReadOnceAndKeepsItsOwnValue)
{
    // Values stay in memory once read, so a fresh key per run keeps a repeated test in the same
    // process from finding the last run's values.
    const auto keyA = "TunerTestA" + juce::Uuid().toString();
    const auto keyB = "TunerTestB" + juce::Uuid().toString();
    int reads = 0;
    const SettingsRead readA = [&] (const juce::String& key, const juce::var&) { ++reads; return key == tunerKeys::referenceHz ? juce::var (443) : juce::var (1); };
    // Returning the fallback exposes the defaults that the lookups pass in.
    const SettingsRead readB = [&] (const juce::String&, const juce::var& fallback) { ++reads; return fallback; };

    int& referenceA = tunerReferenceHz (keyA, readA);
    EXPECT_EQ (referenceA, 443);
    EXPECT_EQ (tunerReferenceHz (keyB, readB), 440);
    EXPECT_EQ (tunerDisplayMode (keyA, readA), 1);
    EXPECT_EQ (tunerFloorDb (keyB, readB), -60);
    // Four different pairs of key and setting have been looked up, one read each.
    EXPECT_EQ (reads, 4);

    // The console writes through the reference; later lookups see it and read nothing.
    referenceA = 438;
    // The address must still match after the other key was added, because callers hold on to the
    // reference.
    EXPECT_EQ (&tunerReferenceHz (keyA, readA), &referenceA);
    EXPECT_EQ (tunerReferenceHz (keyA, readA), 438);
    EXPECT_EQ (tunerReferenceHz (keyB, readB), 440);
    EXPECT_EQ (reads, 4);
}
