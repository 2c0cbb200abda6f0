/*
 * Sorts the tuner's level and pitch readings into idle, attack and sustained notes and reports 50
 * or 60 for a sustained tone on a mains frequency. An update with a level compares it with entries
 * already in the ring, then stores it, and only then judges flatness and slope, so those include
 * the current reading. The resulting state gates the pitch test, and a hum found there can raise
 * the plateau that later updates compare against.
 */
#include "dsp/tuner/LevelHistory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace meridian
{
namespace
{
// Marks the plateau as unset. Levels are floored at 1e-8, or -160 dB, so no measured level comes
// near it.
constexpr float noPlateau = -1000.0f;

bool isWithinHumCents (float frequencyHz, float mainsHz) noexcept
{
    return std::fabs (1200.0f * std::log2 (frequencyHz / mainsHz)) <= 3.5f;
}
} // namespace

void LevelHistory::reset() noexcept
{
    // A zero count is enough to drop the entries. It also sends the next level through the restart
    // branch of update, which clears the plateau.
    levelCount = 0;
    sustainState = idle;
    humHz = 0;
}

int LevelHistory::humTest (float frequencyHz) noexcept
{
    if (! (frequencyHz > 0.0f))
        return 0;
    for (const float h : { 50.0f, 100.0f, 150.0f, 200.0f })
        if (isWithinHumCents (frequencyHz, h))
            return 50;
    for (const float h : { 60.0f, 120.0f, 180.0f, 240.0f })
        if (isWithinHumCents (frequencyHz, h))
            return 60;
    return 0;
}

const LevelHistory::Entry& LevelHistory::fromNewest (int k) const noexcept
{
    return levelRing[static_cast<std::size_t> ((levelHead - k + capacity) % capacity)];
}

const LevelHistory::Entry* LevelHistory::nearestToAge (std::uint32_t nowMs, std::uint32_t ageMs) const noexcept
{
    const Entry* best = nullptr;
    std::int64_t bestDistance = 0;
    for (int k = 0; k < levelCount; ++k)
    {
        const auto& entry = fromNewest (k);
        // The unsigned difference stays right when the millisecond counter wraps; it is widened
        // only afterwards, so that the distance can go negative before llabs.
        const auto age = static_cast<std::int64_t> (nowMs - entry.timeMs);
        const auto distance = std::llabs (age - static_cast<std::int64_t> (ageMs));
        // Null means no entry lies within 30 ms of the wanted age. On a tie the newer entry stays,
        // since the scan starts there.
        if (distance <= 30 && (best == nullptr || distance < bestDistance))
        {
            best = &entry;
            bestDistance = distance;
        }
    }
    return best;
}

float LevelHistory::spanDb (std::uint32_t nowMs, std::uint32_t maxAgeMs) const noexcept
{
    float highest = -1.0e30f;
    float lowest = 1.0e30f;
    for (int k = 0; k < levelCount; ++k)
    {
        const auto& entry = fromNewest (k);
        if (nowMs - entry.timeMs > maxAgeMs)
            continue;
        highest = std::max (highest, entry.levelDb);
        lowest = std::min (lowest, entry.levelDb);
    }
    return highest >= lowest ? highest - lowest : 0.0f;
}

LevelHistory::Slope LevelHistory::slope (std::uint32_t nowMs, std::uint32_t spanMs) const noexcept
{
    double n = 0, sumT = 0, sumTT = 0, sumY = 0, sumTY = 0;
    for (int k = 0; k < levelCount; ++k)
    {
        const auto& entry = fromNewest (k);
        const auto age = nowMs - entry.timeMs;
        if (age > spanMs)
            continue;
        const double t = -static_cast<double> (age) / 1000.0;
        n += 1;
        sumT += t;
        sumTT += t * t;
        sumY += entry.levelDb;
        sumTY += t * entry.levelDb;
    }
    const double denominator = n * sumTT - sumT * sumT;
    if (n < 8 || ! (denominator > 0))
        return {};
    return { true, (n * sumTY - sumT * sumY) / denominator };
}

// Looks, oldest entry first, for what a smooth decay lacks: a climb of more than 0.5 dB above the
// lowest level so far, or a drop of 3 dB against the closest entry at least 100 ms older. True
// speaks for staying sustained.
bool LevelHistory::decayScanExits (std::uint32_t nowMs) const noexcept
{
    float runningMin = 1000.0f;
    for (int k = levelCount - 1; k >= 0; --k)
    {
        const auto& entry = fromNewest (k);
        if (nowMs - entry.timeMs > 2499)
            continue;
        if (entry.levelDb > runningMin + 0.5f)
            return true;
        runningMin = std::min (runningMin, entry.levelDb);
        if (k == levelCount - 1)
            continue; // the oldest entry of the ring has nothing before it
        for (int older = k + 1; older < levelCount; ++older)
        {
            const auto& before = fromNewest (older);
            if (entry.timeMs - before.timeMs >= 100)
            {
                if (before.levelDb - entry.levelDb >= 3.0f)
                    return true;
                break;
            }
        }
    }
    return false;
}

bool LevelHistory::keepsSustain (std::uint32_t nowMs) const noexcept
{
    // History too short to judge a decay: the oldest entry younger than 2.5 s is under 2.4 s old.
    std::uint32_t oldestYoungAge = 0;
    for (int k = 0; k < levelCount; ++k)
    {
        const auto age = nowMs - fromNewest (k).timeMs;
        if (age < 2500)
            oldestYoungAge = std::max (oldestYoungAge, age);
    }
    if (oldestYoungAge < 2400)
        return true;
    if (const auto longSlope = slope (nowMs, 2499); longSlope.counts && longSlope.dbPerSecond > -0.25)
        return true;
    if (const auto shortSlope = slope (nowMs, 799); shortSlope.counts && shortSlope.dbPerSecond > -0.25)
        return true;
    return decayScanExits (nowMs);
}

int LevelHistory::update (std::optional<double> level, float frequencyHz, std::uint32_t nowMs) noexcept
{
    if (! level.has_value())
    {
        humHz = (sustainState == sustained && frequencyHz > 0.0f) ? humTest (frequencyHz) : 0;
        return humHz;
    }

    // 1. Restart after silence.
    bool isFresh = false;
    if (levelCount == 0 || nowMs - fromNewest (0).timeMs > 1500)
    {
        levelCount = 0;
        sustainState = idle;
        plateauDb = noPlateau;
        idleSinceMs = nowMs;
        isFresh = true;
    }
    const float plateauBefore = plateauDb;

    // 2. Level in dB.
    const float levelDb = 20.0f * std::log10 (static_cast<float> (std::max (*level, 1.0e-8)));

    // 3. Reference entries about 100, 200 and 300 ms back, and the window 300 to 1100 ms back.
    const Entry* a = nearestToAge (nowMs, 100);
    // These pointers lead into the ring, so they are used only before step 6, which may overwrite
    // an entry.
    const Entry* b = nearestToAge (nowMs, 200);
    const Entry* c = nearestToAge (nowMs, 300);
    bool hasWindow = false;
    float windowMax = -1.0e30f, windowMin = 1.0e30f;
    for (int k = 0; k < levelCount; ++k)
    {
        const auto& entry = fromNewest (k);
        const auto age = nowMs - entry.timeMs;
        if (age >= 300 && age <= 1100)
        {
            hasWindow = true;
            windowMax = std::max (windowMax, entry.levelDb);
            windowMin = std::min (windowMin, entry.levelDb);
        }
    }

    // 4. Events.
    const bool rise = a != nullptr && levelDb - a->levelDb >= 3.0f && (b == nullptr || a->levelDb - b->levelDb < 1.0f);
    const bool fall = a != nullptr && a->levelDb - levelDb >= 3.0f;
    // Catches a new note too small for rise, if the level dipped first: -40, -42, then -40 dB
    // climbs only 2 dB but counts.
    const bool dipRise = sustainState != sustained && a != nullptr && b != nullptr
                         && levelDb - a->levelDb >= 1.5f && b->levelDb > a->levelDb;
    bool change = false;
    // Judged only when the level 300 to 1100 ms back was flat to 0.1 dB, or that window is empty.
    // Then 1 dB, or more than 1 cent of pitch (about 0.03 Hz at 50 Hz), ends the sustained state.
    if (sustainState == sustained && (! hasWindow || windowMax - windowMin <= 0.1f) && c != nullptr)
        change = std::fabs (levelDb - c->levelDb) >= 1.0f
                 || (c->pitchHz > 0.0f && frequencyHz > 0.0f
                     && std::fabs (1200.0f * std::log2 (frequencyHz / c->pitchHz)) > 1.0f);

    // 5. Transitions.
    if (rise)
    {
        // A jump that stays near a known plateau goes to idle, not attack, and so faces the
        // shorter waits of step 7. With the plateau at -50 dB, a rise from -52 to -48 gives idle,
        // one to -46 gives attack.
        if (sustainState == sustained && plateauBefore > noPlateau && belowSinceMs == 0 && levelDb < plateauBefore + 3.0f)
        {
            sustainState = idle;
            idleSinceMs = nowMs;
        }
        else
        {
            sustainState = attack;
            attackMs = nowMs;
        }
    }
    else if (dipRise)
    {
        sustainState = attack;
        attackMs = nowMs;
    }
    else if (sustainState == sustained && (fall || change))
    {
        sustainState = idle;
        idleSinceMs = nowMs;
    }

    // 6. Store: a new entry at most every 20 ms, else the newest is overwritten.
    if (isFresh || nowMs - lastAppendMs > 19)
    {
        // A fresh history must append even within 20 ms of the last append, as can happen after
        // reset(), or levelCount would stay 0. Overwriting leaves lastAppendMs alone, so frequent
        // ticks cannot put off the next append.
        levelHead = (levelHead + 1) % capacity;
        levelCount = std::min (levelCount + 1, capacity);
        lastAppendMs = nowMs;
    }
    levelRing[static_cast<std::size_t> (levelHead)] = { nowMs, levelDb, frequencyHz };

    // 7. Classify.
    const bool isFlat = spanDb (nowMs, 800) <= 0.1f;
    enum class Decision { keep, noHum };
    auto decision = Decision::keep;
    // A flat level sustains as soon as flatAfterMs has passed. Otherwise the hum is withheld until
    // judgeAfterMs, after which a climb above 0.1 dB per second also sustains. An attack waits 950
    // ms because the 800 ms flatness span then begins 150 ms after the onset.
    auto growsOrSustains = [&] (std::uint32_t since, std::uint32_t flatAfterMs, std::uint32_t judgeAfterMs)
    {
        if (nowMs - since >= flatAfterMs && isFlat)
            sustainState = sustained;
        else if (nowMs - since < judgeAfterMs)
            decision = Decision::noHum;
        else if (const auto longSlope = slope (nowMs, 2499); longSlope.counts && longSlope.dbPerSecond > 0.1)
            sustainState = sustained;
    };
    if (sustainState == attack)
        growsOrSustains (attackMs, 950, 2650);
    else if (sustainState == idle)
        growsOrSustains (idleSinceMs, 800, 2500);
    else if (! keepsSustain (nowMs) && ! (plateauBefore > noPlateau && levelDb >= plateauBefore - 2.5f))
    {
        // A decaying note, not a steady tone.
        sustainState = idle;
        // Reached only with no plateau or more than 2.5 dB below it; closer to the plateau, a
        // sustained tone survives a failed keepsSustain.
        idleSinceMs = nowMs;
        decision = Decision::noHum;
    }

    if (decision == Decision::keep && sustainState == sustained && frequencyHz > 0.0f)
        humHz = humTest (frequencyHz);
    else
        humHz = 0;

    // 8. Plateau: the level of a steady hum, forgotten after 2.5 s more than 3 dB below it.
    if (plateauBefore > noPlateau && levelDb < plateauBefore - 3.0f)
    {
        if (belowSinceMs == 0)
            belowSinceMs = nowMs;
        else if (nowMs - belowSinceMs >= 2500)
            plateauDb = noPlateau;
    }
    else
    {
        belowSinceMs = 0;
        // The plateau only moves up here: from -50 dB, a hum at -49 lifts it to -49, while one at
        // -51 leaves it.
        if (humHz != 0 && spanDb (nowMs, 800) <= 1.0f)
            plateauDb = std::max (levelDb, plateauBefore);
    }
    return humHz;
}
} // namespace meridian
