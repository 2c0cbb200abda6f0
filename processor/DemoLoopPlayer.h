#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace meridian
{
/** A recorded loop that plays in place of the instrument input. The message thread decodes
    and hands over a loop, starts and stops playback; the audio thread only try-locks the
    loop, so a block that meets a hand-over plays the instrument. The audio side allocates
    nothing. */
class DemoLoopPlayer
{
public:
    /** Most samples (all channels together) a loop may hold: 256 MB of floats. */
    static constexpr juce::int64 maxSamples = 64 * 1024 * 1024;
    static constexpr int maxChannels = 8;
    /** Largest loop file read: `maxSamples` samples of 32 bits and a megabyte of other chunks. */
    static constexpr juce::int64 maxFileBytes = maxSamples * 4 + (juce::int64 { 1 } << 20);

    /** Decodes a whole loop from `stream` (WAV or AIFF, at most `maxChannels` channels). Empty on
        success, with the samples in `samples` and the file's rate in `rate` (0 when it has
        none); otherwise the reason, with `samples` left empty. */
    static juce::String decode (std::unique_ptr<juce::InputStream> stream, juce::AudioBuffer<float>& samples, double& rate);

    /** Decodes `file` and, when that works, makes it the loop at position 0 (playing at
        `fallbackRate` when the file names no rate). Only a regular file of at most
        `maxFileBytes` is read (a pipe or device is refused unopened, so this never blocks).
        Empty on success, else the reason, with the loop before kept. Message thread. */
    juce::String load (const juce::File& file, double fallbackRate);

    /** Makes `samples` the loop at position 0; the old samples are freed after the lock is
        released, on the calling thread. */
    void install (juce::AudioBuffer<float>&& samples, double rate);

    /** Stores the processing rate and rewinds. Called by `prepareToPlay`. */
    void prepare (double outputRate);

    /** Starts or stops playback; stopping rewinds to the start (under the lock). */
    void setPlaying (bool shouldPlay);
    bool isPlaying() const noexcept { return playing.load(); }
    bool hasLoop() const;
    double position() const;
    void rewind();

    /** Audio thread: while playing and the loop is free, writes the loop over the first
        `inputChannels` channels of `view` (loop channel min(c, channels − 1), no
        interpolation) and advances by loop rate / output rate per sample. False when the
        instrument plays instead. */
    bool render (juce::AudioBuffer<float>& view, int inputChannels) noexcept;

private:
    juce::SpinLock lock;
    juce::AudioBuffer<float> loop; // guarded by lock
    double loopRate = 0.0;         // guarded by lock
    double outRate = 48000.0;      // guarded by lock
    double pos = 0.0;              // guarded by lock
    std::atomic<bool> playing { false };
};
} // namespace meridian
