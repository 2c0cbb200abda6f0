#pragma once

#include "dsp/effects/plumbing/StageSpec.h"

#include <array>
#include <atomic>

namespace meridian::dsp
{
struct EqSettings
{
    bool hpOn = false;
    double hpHz = 80.0;
    int hpSlope = 12;
    double loDb = 0.0, loHz = 100.0;
    double b1Db = 0.0, b1Hz = 500.0, b1Q = 1.0;
    double b2Db = 0.0, b2Hz = 2500.0, b2Q = 1.0;
    bool b3On = false;
    double b3Db = 0.0, b3Hz = 3000.0, b3Q = 8.0;
    double hiDb = 0.0, hiHz = 8000.0;
    bool lpOn = false;
    double lpHz = 10000.0;
    int lpSlope = 12;
};

/** One second-order section: double coefficients, float states for two channels. */
struct EqSection
{
    bool on = false;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    float z1[2] {}, z2[2] {};
};

/** The amp equaliser: up to four high-pass and four low-pass sections, a low shelf,
    three peaking bands and a high shelf, matched to the analogue magnitude (impulse-invariant
    poles, zeros solved from the prototype's magnitude at chosen frequencies).
    Redesigns only on a settings change; states survive redesigns. */
class Equaliser
{
public:
    static constexpr int numSections = 13;

    void prepare (const StageSpec& spec) noexcept;
    /** Zero states; the design stays. */
    void reset() noexcept;
    /** Applies the bass restrictions when isBass, then redesigns if anything changed. */
    void update (EqSettings settings, bool isBass) noexcept;
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    [[nodiscard]] const EqSection& section (int index) const noexcept { return sections[static_cast<size_t> (index)]; }
    [[nodiscard]] double sampleRateHz() const noexcept { return sampleRate; }

    /** Slope choice index (rounded, clamped 0..4) to 6, 12, 18, 24 or 48 dB/oct. */
    [[nodiscard]] static int slopeForChoice (float choice) noexcept;

private:
    void redesign() noexcept;

    std::array<EqSection, numSections> sections;
    EqSettings last;
    bool hasLast = false;
    double sampleRate = 48000.0;
    int channels = 1;
};

/** Raw parameter values of the equaliser (null: id absent). */
struct EqParameterSources
{
    using Raw = const std::atomic<float>*;
    Raw hpOn = nullptr, hpHz = nullptr, hpSlope = nullptr, lpOn = nullptr, lpHz = nullptr, lpSlope = nullptr;
    Raw loDb = nullptr, loHz = nullptr, hiDb = nullptr, hiHz = nullptr;
    Raw b1Db = nullptr, b1Hz = nullptr, b1Q = nullptr, b2Db = nullptr, b2Hz = nullptr, b2Q = nullptr;
    Raw b3On = nullptr, b3Db = nullptr, b3Hz = nullptr, b3Q = nullptr;
};

[[nodiscard]] EqSettings eqSettingsFromParameters (const EqParameterSources& sources) noexcept;
} // namespace meridian::dsp
