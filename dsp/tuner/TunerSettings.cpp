/*
 * Turns stored settings into the few values the tuner accepts and remembers them per product key.
 * Each accessor at the end owns one static cache, whose lookup reads, normalises and stores a
 * value the first time a key is asked for and afterwards hands out the same integer.
 */
#include "dsp/tuner/TunerSettings.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace meridian
{
namespace
{
constexpr std::array<int, 11> referencePitches { 432, 436, 437, 438, 439, 440, 441, 442, 443, 444, 445 };
constexpr std::array<int, 4> floorLevels { -80, -70, -60, -50 };

/** juce::var's integer conversion, except that a double outside the int range saturates
    (the plain cast is undefined there) and NaN counts as absent. */
int storedInteger (const juce::var& stored, int fallback)
{
    if (stored.isDouble())
    {
        const double value = static_cast<double> (stored);
        // NaN has to be caught before the range tests, since both comparisons are false for it and
        // it would reach the cast.
        if (std::isnan (value))
            return fallback;
        if (value >= static_cast<double> (std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        if (value <= static_cast<double> (std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        return static_cast<int> (value);
    }
    if (stored.isInt64())
    {
        const auto value = static_cast<juce::int64> (stored);
        // The clamp runs in 64 bits, so a large number ends at the int limit instead of losing its
        // upper bits.
        return static_cast<int> (juce::jlimit<juce::int64> (std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max(), value));
    }
    if (stored.isVoid() || stored.isUndefined())
        return fallback;
    // Other types take juce::var's own conversion: the text "441" gives 441, and text without a
    // number gives 0, which then becomes 432 Hz or -50 dB.
    return static_cast<int> (stored);
}

/** The table entry nearest to value; the first (lowest) on a tie. The table is ascending. */
template <std::size_t N>
int nearest (const std::array<int, N>& table, int value)
{
    int best = table[0];
    // The difference is taken in long long because a saturated value such as the lowest int minus
    // 445 does not fit an int.
    auto bestDistance = std::llabs (static_cast<long long> (value) - best);
    for (const int candidate : table)
    {
        const auto distance = std::llabs (static_cast<long long> (value) - candidate);
        // The strict comparison keeps the earlier entry on a tie: 434 is 2 away from both 432 and
        // 436 and gives 432.
        if (distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}
} // namespace

int normaliseTunerDisplay (const juce::var& stored)
{
    const int value = storedInteger (stored, 0);
    return value == 1 ? 1 : 0;
}

int normaliseTunerReferenceHz (const juce::var& stored)
{
    return nearest (referencePitches, storedInteger (stored, 440));
}

int normaliseTunerFloorDb (const juce::var& stored)
{
    return nearest (floorLevels, storedInteger (stored, -60));
}

TunerSettingCache::TunerSettingCache (juce::String key_, int defaultValue_, int (*normalise_) (const juce::var&))
    : settingsKey (std::move (key_)), defaultValue (defaultValue_), normalise (normalise_)
{
}

int& TunerSettingCache::lookup (const juce::String& productKey, const SettingsRead& read)
{
    // The lock is held during read as well, so two first lookups of a key cannot both read the
    // settings. For the same reason read must not call back into this cache: the mutex is not
    // recursive.
    const std::lock_guard<std::mutex> lock (mutex);
    auto& entry = values[productKey];
    if (entry == nullptr)
    {
        // With an empty read function the default is normalised and cached like a stored value, so
        // a reader passed later for the same key is not asked.
        const juce::var stored = read ? read (settingsKey, defaultValue) : juce::var (defaultValue);
        entry = std::make_unique<int> (normalise (stored));
    }
    return *entry;
}

int& tunerDisplayMode (const juce::String& productKey, const SettingsRead& read)
{
    static TunerSettingCache cache (tunerKeys::display, 0, normaliseTunerDisplay);
    return cache.lookup (productKey, read);
}

int& tunerReferenceHz (const juce::String& productKey, const SettingsRead& read)
{
    static TunerSettingCache cache (tunerKeys::referenceHz, 440, normaliseTunerReferenceHz);
    return cache.lookup (productKey, read);
}

int& tunerFloorDb (const juce::String& productKey, const SettingsRead& read)
{
    static TunerSettingCache cache (tunerKeys::floorDb, -60, normaliseTunerFloorDb);
    return cache.lookup (productKey, read);
}
} // namespace meridian
