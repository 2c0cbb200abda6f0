/*
 * Turns a 14-digit UTC number into local date, time and zone text. The digits are split and
 * checked by hand, converted to an instant as UTC, then broken down again in the current zone.
 * Every failure along the way returns the number's plain digits.
 */
#include "appkit/credits/BuildDateText.h"

#include <ctime>

namespace quillmark::appkit
{
namespace
{
bool isLeapYear (juce::int64 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysIn (juce::int64 year, juce::int64 month)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month must already be within 1 to 12, as it indexes the table.
    return month == 2 && isLeapYear (year) ? 29 : days[month - 1];
}

juce::String twoDigits (int value)
{
    return juce::String (value).paddedLeft ('0', 2);
}

juce::String zoneText (long offsetSeconds)
{
    if (offsetSeconds > -60 && offsetSeconds < 60)
        return "UTC";
    // Working on the magnitude keeps the sign out of the division: -12600 gives 3 hours and 1800 /
    // 60 = 30 minutes, so "UTC-3:30".
    const long magnitude = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    auto text = juce::String ("UTC") + (offsetSeconds > 0 ? "+" : "-") + juce::String ((int) (magnitude / 3600));
    const int minutes = (int) (magnitude % 3600 / 60);
    if (minutes != 0)
        text << ":" << twoDigits (minutes);
    return text;
}
} // namespace

juce::String buildDateText (juce::int64 moment)
{
    const juce::String plain (moment);
    if (moment < 10'000'000'000'000LL || moment >= 100'000'000'000'000LL)
        return plain;

    // Each division drops the lower fields and % 100 keeps one pair: 20261201153500 / 100000000 is
    // 202612, which leaves month 12.
    const auto year = moment / 10'000'000'000LL;
    const auto month = moment / 100'000'000LL % 100;
    const auto day = moment / 1'000'000LL % 100;
    const auto hour = moment / 10'000 % 100;
    const auto minute = moment / 100 % 100;
    const auto second = moment % 100;
    // The month is tested before daysIn uses it. Without these checks timegm would silently roll
    // 31 February over into March.
    if (month < 1 || month > 12 || day < 1 || day > daysIn (year, month) || hour > 23 || minute > 59 || second > 59)
        return plain;

    std::tm utc {};
    utc.tm_year = (int) (year - 1900);
    utc.tm_mon = (int) (month - 1);
    utc.tm_mday = (int) day;
    utc.tm_hour = (int) hour;
    utc.tm_min = (int) minute;
    utc.tm_sec = (int) second;
    // Reads the fields as UTC, where mktime would take them as local time.
    const std::time_t instant = ::timegm (&utc);

    // localtime_r need not read TZ again; tzset makes a changed zone count.
    ::tzset();
    std::tm local {};
    if (::localtime_r (&instant, &local) == nullptr)
        return plain;

    // The offset belongs to this very instant, so daylight saving at the build date is included.
    return juce::String (local.tm_year + 1900) + "-" + twoDigits (local.tm_mon + 1) + "-" + twoDigits (local.tm_mday) + " "
         + twoDigits (local.tm_hour) + ":" + twoDigits (local.tm_min) + " (" + zoneText (local.tm_gmtoff) + ")";
}
} // namespace quillmark::appkit
