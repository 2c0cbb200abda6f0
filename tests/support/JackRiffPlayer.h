#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace vesper::test
{
/** A JACK client's process side: plays a recording (or silence) over and over into its output
    port and keeps what comes back on its input port beside what was sent. */
struct JackRiffPlayer
{
    explicit JackRiffPlayer (std::vector<float> recording) : source (std::move (recording))
    {
        sent.resize (capacity);
        received.resize (capacity);
    }

    static int process (jack_nframes_t n, void* arg)
    {
        auto& self = *static_cast<JackRiffPlayer*> (arg);
        auto* out = static_cast<float*> (jack_port_get_buffer (self.output, n));
        const auto* in = static_cast<const float*> (jack_port_get_buffer (self.input, n));
        const bool playing = self.playing.load();
        auto frame = self.frames.load();
        for (jack_nframes_t i = 0; i < n; ++i)
        {
            const float x = playing && ! self.source.empty() ? self.source[self.position++ % self.source.size()] : 0.0f;
            out[i] = x;
            if (playing && frame < capacity)
            {
                self.sent[frame] = x;
                self.received[frame] = in[i];
                ++frame;
            }
        }
        self.frames.store (frame);
        return 0;
    }

    static constexpr std::size_t capacity = 48000 * 40;
    std::vector<float> source, sent, received;
    std::size_t position = 0;
    std::atomic<bool> playing { false };
    std::atomic<std::size_t> frames { 0 };
    jack_port_t* output = nullptr;
    jack_port_t* input = nullptr;
};

/** The first channel of an audio file; empty when it cannot be read. */
inline std::vector<float> readMono (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

/** The energy left after the best gain-and-delay fit of `sent` to `received`, relative to `received`:
    near 0 for a delayed, scaled copy of the input, large for a shaped one. */
inline double unexplainedShare (const std::vector<float>& sent, const std::vector<float>& received, std::size_t from, std::size_t to)
{
    double best = 1.0;
    for (std::size_t lag = 0; lag < 4096 && lag < from; lag += 1)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t i = from; i < to; i += 4)
        {
            const double x = sent[i - lag], y = received[i];
            xy += x * y, xx += x * x, yy += y * y;
        }
        if (xx > 0.0 && yy > 0.0)
            best = std::min (best, 1.0 - (xy * xy) / (xx * yy));
    }
    return best;
}

inline double rmsDb (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return 10.0 * std::log10 (std::max (1e-20, sum / static_cast<double> (to - from)));
}
} // namespace vesper::test
