#pragma once

#include "dsp/effects/plumbing/ParameterSnapshot.h"
#include "dsp/effects/plumbing/StageSpec.h"

#include <array>
#include <atomic>
#include <vector>

namespace meridian::dsp
{
/** The reverb pedal: a Freeverb tank (eight damped combs and four allpasses per
    channel, public-domain design by Jezar) voiced by six types, with pre-delay, a
    chorus for "Modulated" and a high-pass on the wet part. process returns dry + wet.
    Unprepared it passes audio through; a non-finite wet output clears the tank. */
class reverbModule
{
public:
    enum Type { ambience, room, hall, plate, spring, modulated };

    struct Voicing
    {
        float roomSize = 0.5f, damping = 0.5f, wet = 0.33f, dry = 0.4f, width = 1.0f, freeze = 0.0f;
    };

    reverbModule();

    /** False for a rate outside 1..768 kHz, no block, or other than one or two channels. */
    [[nodiscard]] bool prepare (const StageSpec& spec);
    void setVoicing (const Voicing& voicing) noexcept;
    void setType (int type) noexcept;
    void setMix (float mix) noexcept;
    void setDecay (float decay) noexcept;
    void setPredelayMs (float ms) noexcept;
    void setHighPassHz (float hz) noexcept;
    void estimateTail() noexcept;

    void process (float* const* channelData, int numChannels, int numSamples, bool inputOn) noexcept;
    void advance (int numSamples, bool inputOn) noexcept;
    /** Empties the tank and snaps the voicing glides. */
    void reset() noexcept;

    [[nodiscard]] bool isPrepared() const noexcept { return prepared; }
    [[nodiscard]] float tailSeconds() const noexcept { return tail; }
    [[nodiscard]] int currentType() const noexcept { return type; }
    [[nodiscard]] float currentMix() const noexcept { return mix; }
    [[nodiscard]] float currentDecay() const noexcept { return decay; }
    [[nodiscard]] float roomSize() const noexcept { return voicedRoomSize; }
    [[nodiscard]] int combLength (int channel, int index) const noexcept { return static_cast<int> (comb[channel][index].buffer.size()); }
    [[nodiscard]] int allpassLength (int channel, int index) const noexcept { return static_cast<int> (allpass[channel][index].buffer.size()); }
    [[nodiscard]] int lastChunkLength() const noexcept { return lastChunk; }

private:
    struct Comb
    {
        std::vector<float> buffer;
        int index = 0;
        float store = 0.0f;
    };
    struct Allpass
    {
        std::vector<float> buffer;
        int index = 0;
    };
    struct Ramp
    {
        float current = 0.0f, target = 0.0f, step = 0.0f;
        int rampLength = 0, remaining = 0;
        void set (float value) noexcept;
        float next() noexcept;
        void snap (int length) noexcept;
        [[nodiscard]] bool atRest() const noexcept { return remaining < 1; }
    };

    void applyVoicing() noexcept;
    void designHighPass() noexcept;
    void sizeTank();
    void clearTankChannel (int channel) noexcept;
    void clearChannel (int channel) noexcept;
    void renderChunk (float* const* channelData, int numChannels, int offset, int n, bool inputOn) noexcept;
    void fillTankInput (float* const* channelData, int numChannels, int offset, int n, bool inputOn) noexcept;
    static void runFourCombs (Comb* combs, const float* x, const float* damp, const float* fb, float* sum, int n) noexcept;
    static void runEightCombs (Comb* combs, const float* x, const float* damp, const float* fb, float* sum, int n) noexcept;
    static void runAllpass (Allpass& ap, float* io, int n) noexcept;
    void glideTank (int n) noexcept;
    void runTank (int channel, const float* x, float* out, int n) noexcept;
    void runTankMono (int n) noexcept;
    void runTankStereo (int n) noexcept;
    void runModulation (int numChannels, int n) noexcept;
    [[nodiscard]] bool runPredelayAndHighPass (int numChannels, int n) noexcept;
    void checkHighPassStates() noexcept;

    std::array<std::array<Comb, 8>, 2> comb;
    std::array<std::array<Allpass, 4>, 2> allpass;
    Ramp dampSm, feedbackSm, drySm, wet1Sm, wet2Sm;
    float inputGain = 0.015f;
    double rampRate = 44100.0;
    bool tankReady = false;
    double hpRate = 48000.0;
    double hpA1 = 0.0, hpA2 = 0.0, hpA3 = 0.0, hpM0 = 1.0, hpM1 = 0.0, hpM2 = 0.0;
    float hpState1[16] {}, hpState2[16] {};
    int hpFlushCounter = 0;
    int type = plate;
    float mix = 0.3f;
    float decay = 1.0f;
    float tail = 0.0f;
    float predelayMs = 0.0f;
    float hpfHz = 120.0f;
    float voicedRoomSize = 0.5f;
    double sampleRate = 48000.0;
    std::array<std::vector<float>, 4> scratch;
    std::vector<float> tankInput, tankDamp, tankFeedback; // per sample of a chunk
    int tankHeld = 0; // leading entries of tankDamp and tankFeedback that hold the ramps at rest
    std::array<std::vector<float>, 2> tankOut;
    std::array<std::vector<float>, 2> predelayLine;
    std::array<std::vector<float>, 2> modLine;
    bool channelActive[2] {};
    int inputRampLength = 1;
    int inputRamp = 0;
    float inputRampStep = 1.0f;
    bool started = false, cleared = true, prepared = false;
    int lastChunk = 0;
    int predelayWrite = 0, modWrite = 0;
    int chunkSize = 0;
    int channels = 0;
    float lfoPhase = 0.0f;
};

/** Raw parameter values the processor's own reverb reads (null: id absent). */
struct ReverbParameterSources
{
    using Raw = const std::atomic<float>*;
    Raw type = nullptr, mix = nullptr, decay = nullptr, predelay = nullptr, hpfHz = nullptr;
};

void updateReverbFromSnapshot (reverbModule& engine, const ParameterSnapshot& snapshot) noexcept;
void updateReverbFromParameters (reverbModule& engine, const ReverbParameterSources& sources) noexcept;
} // namespace meridian::dsp
