#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace meridian
{
/** The tuner's recent input levels and pitches, a note classifier (idle, attack, sustained)
    over them, and the mains-hum flag: a sustained, level tone within 3.5 cents of 50 Hz or
    one of its first harmonics reads 50, of 60 Hz or its harmonics 60, anything else 0.
    One update per tuner tick on the message thread; nothing allocates. A gap of more than
    1.5 s without a level restarts the history from idle. Times are millisecond-counter values. */
class LevelHistory
{
public:
    enum NoteState : std::int32_t { idle = 0, attack = 1, sustained = 2 };

    static constexpr int capacity = 256;

    /** Forgets the entries and the note state (a new sample rate); the plateau stays. */
    void reset() noexcept;

    /** One tick: level is the standard deviation of the last 100 ms of input, or none when no
        snapshot was analysed; frequencyHz the pitch published this tick (0 = none).
        Returns the hum flag, also kept in humHz. */
    int update (std::optional<double> level, float frequencyHz, std::uint32_t nowMs) noexcept;

    /** 50 or 60 when f is within 3.5 cents of a mains frequency or of its 2nd to 4th harmonic. */
    [[nodiscard]] static int humTest (float frequencyHz) noexcept;

    [[nodiscard]] NoteState noteState() const noexcept { return static_cast<NoteState> (sustainState); }
    [[nodiscard]] float plateau() const noexcept { return plateauDb; }

    /** Published: 0, 50 or 60. */
    std::int32_t humHz = 0;

private:
    struct Entry
    {
        std::uint32_t timeMs = 0;
        float levelDb = 0.0f;
        float pitchHz = 0.0f;
    };

    struct Slope
    {
        bool counts = false;
        double dbPerSecond = 0.0;
    };

    [[nodiscard]] const Entry& fromNewest (int k) const noexcept;
    [[nodiscard]] const Entry* nearestToAge (std::uint32_t nowMs, std::uint32_t ageMs) const noexcept;
    [[nodiscard]] float spanDb (std::uint32_t nowMs, std::uint32_t maxAgeMs) const noexcept;
    [[nodiscard]] Slope slope (std::uint32_t nowMs, std::uint32_t spanMs) const noexcept;
    [[nodiscard]] bool decayScanExits (std::uint32_t nowMs) const noexcept;
    [[nodiscard]] bool keepsSustain (std::uint32_t nowMs) const noexcept;

    std::array<Entry, capacity> levelRing {};
    std::int32_t levelCount = 0;
    std::int32_t levelHead = 0;
    std::int32_t sustainState = idle;
    std::uint32_t attackMs = 0;
    std::uint32_t idleSinceMs = 0;
    std::uint32_t lastAppendMs = 0;
    float plateauDb = -1000.0f;
    std::uint32_t belowSinceMs = 0;
};
} // namespace meridian
