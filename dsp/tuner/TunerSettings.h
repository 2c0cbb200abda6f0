#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace meridian
{
/** Reads one key of a product's settings, giving the fallback when the key or file is absent. */
using SettingsRead = std::function<juce::var (const juce::String& key, const juce::var& fallback)>;

/** Settings keys of the tuner. */
namespace tunerKeys
{
inline constexpr const char* display = "tuner_display";
inline constexpr const char* referenceHz = "tuner_reference_hz";
inline constexpr const char* floorDb = "tuner_floor_db";
} // namespace tunerKeys

/** Stored values turned into the values the tuner uses: 0 "Needle" or 1 "Strobe"; the
    nearest reference pitch of 432, 436 ... 445 Hz; the nearest floor of -80, -70, -60, -50 dB.
    Ties go to the lower value. Numbers convert as juce::var does (440.7 is 440); a number out of
    the 32-bit range saturates instead of overflowing. */
[[nodiscard]] int normaliseTunerDisplay (const juce::var& stored);
[[nodiscard]] int normaliseTunerReferenceHz (const juce::var& stored);
[[nodiscard]] int normaliseTunerFloorDb (const juce::var& stored);

/** A cache of one tuner setting per product settings key. The value of a key is read from the
    settings once, normalised and kept; the returned reference stays valid for the cache's life,
    and writes through it are what later lookups give. Lookups lock the cache's own mutex; the
    integer itself is read and written on the message thread without a lock. */
class TunerSettingCache
{
public:
    TunerSettingCache (juce::String settingsKey, int defaultValue, int (*normalise) (const juce::var&));

    [[nodiscard]] int& lookup (const juce::String& productKey, const SettingsRead& read);

    const juce::String& key() const noexcept { return settingsKey; }

private:
    const juce::String settingsKey;
    const int defaultValue;
    int (*const normalise) (const juce::var&);
    std::mutex mutex;
    std::map<juce::String, std::unique_ptr<int>> values;
};

/** The process-wide caches: the display mode, reference pitch (Hz) and level floor (dB) of the
    product with this settings key ("VesperAmp"). `read` reads that product's settings store; it
    is called only on the first lookup of a key. Message thread. */
[[nodiscard]] int& tunerDisplayMode (const juce::String& productKey, const SettingsRead& read);
[[nodiscard]] int& tunerReferenceHz (const juce::String& productKey, const SettingsRead& read);
[[nodiscard]] int& tunerFloorDb (const juce::String& productKey, const SettingsRead& read);
} // namespace meridian
