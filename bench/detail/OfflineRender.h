/*
 * Turns command-line arguments into a checked request, then reads the input, renders it and writes
 * a 24-bit WAV with a summary on stdout. The parser settles syntax and ranges, whereas the class
 * deals with whatever depends on the files themselves. Its steps hand data on through members:
 * readInput fills the input and settles the rate, the render produces output and latency, and
 * writeOutput uses them all. Errors go to stderr with a "render:" prefix and end the run with exit
 * code 1.
 */
#pragma once

// processor_bench --render: a WAV through the whole processor, offline (ProcessorRender), into a WAV.

#include "cabinets/CheckedAudioReader.h"
#include "tools/factory/ProcessorRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <optional>

namespace vesper::bench
{
// Files and numbers as parseRenderRequest leaves them. Relative paths are already resolved against
// the working directory, but whether the files exist has not been looked at.
struct RenderRequest
{
    juce::File input, output;
    double rate = 0.0; // 0: the input's own rate
    int block = 64;
    juce::File state;    // none: the default patch
    juce::String device; // empty: the state's or the library's first
    juce::File response; // none: the state's or the default cabinet
};

/** Reads the arguments after "--render"; a message on stderr and nothing when they are wrong. */
inline std::optional<RenderRequest> parseRenderRequest (int argc, char** argv)
{
    RenderRequest request;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    int positional = 0;
    for (int i = 0; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // Every option takes a value, so a trailing one is refused before the chain below. This is
        // what keeps each argv[++i] inside the array. An unknown option in last place is therefore
        // reported as lacking a value.
        const bool hasValue = i + 1 < argc;
        if (arg.startsWith ("--") && ! hasValue)
        {
            std::fprintf (stderr, "render: %s needs a value\n", argv[i]);
            return std::nullopt;
        }
        if (arg == "--rate")
            request.rate = juce::String (argv[++i]).getDoubleValue();
        else if (arg == "--block")
            request.block = juce::String (argv[++i]).getIntValue();
        else if (arg == "--state")
            request.state = cwd.getChildFile (argv[++i]);
        else if (arg == "--device")
            request.device = juce::String::fromUTF8 (argv[++i]);
        else if (arg == "--response")
            request.response = cwd.getChildFile (argv[++i]);
        else if (arg.startsWith ("--"))
        {
            std::fprintf (stderr, "render: unknown option %s\n", argv[i]);
            return std::nullopt;
        }
        else if (positional == 0)
            request.input = cwd.getChildFile (argv[i]), ++positional;
        else if (positional == 1)
            request.output = cwd.getChildFile (argv[i]), ++positional;
        else
        {
            std::fprintf (stderr, "render: one input and one output, not %s as well\n", argv[i]);
            return std::nullopt;
        }
    }
    if (positional != 2)
    {
        std::fprintf (stderr, "usage: processor_bench --render IN.wav OUT.wav [--rate R] [--block N] [--state FILE] "
                              "[--device NAME] [--response FILE]\n");
        return std::nullopt;
    }
    // Testing for "not inside the range" rather than "outside it" refuses NaN too, since
    // comparisons with NaN are false. Zero is let through because it selects the input's own rate.
    if (request.rate != 0.0 && ! (request.rate >= 8000.0 && request.rate <= 192000.0))
    {
        std::fprintf (stderr, "render: --rate takes 8000 to 192000 Hz\n");
        return std::nullopt;
    }
    // Text that holds no number parses as 0 and is turned away here as well.
    if (request.block < 1 || request.block > 8192)
    {
        std::fprintf (stderr, "render: --block takes 1 to 8192 samples\n");
        return std::nullopt;
    }
    return request;
}

// Carries out one request from start to finish; run() stops at the first step that fails.
class OfflineRender
{
public:
    explicit OfflineRender (RenderRequest r) : request (std::move (r)) {}

    /** 0 when the output was written; 1 with a message on stderr otherwise. */
    int run()
    {
        if (! readInput())
            return 1;
        vesper::factory::ProcessorRender::Choices choices;
        choices.block = request.block;
        choices.state = request.state;
        choices.device = request.device;
        choices.response = request.response;
        vesper::factory::ProcessorRender render (choices, [] (const juce::String& line) { std::printf ("%s\n", line.toRawUTF8()); });
        auto rendered = render.run (input, rate);
        if (! rendered.has_value())
        {
            (void) fail (render.error());
            return 1;
        }
        output = std::move (*rendered);
        latency = render.latency();
        return writeOutput() ? 0 : 1;
    }

private:
    // Bounds memory and keeps the sample count within an int: 30 minutes at 192 kHz are 345.6
    // million samples per channel.
    static constexpr double maxSeconds = 1800.0;

    // The result is always false, so a bool step can report and leave in one return statement.
    bool fail (const juce::String& message) const
    {
        std::fprintf (stderr, "render: %s\n", message.toRawUTF8());
        return false;
    }

    bool readInput()
    {
        if (! request.input.existsAsFile())
            return fail ("no input file " + request.input.getFullPathName());
        std::unique_ptr<juce::AudioFormatReader> reader;
        try
        {
            reader = meridian::CheckedAudioReader::openOrThrow (request.input, meridian::CheckedAudioReader::recording (64));
        }
        catch (const meridian::AudioFileError& error)
        {
            return fail ("the input " + request.input.getFullPathName() + " is not a readable audio file (" + error.what() + ")");
        }
        // Later steps divide by the sample rate and size a buffer by the channel count, so both
        // must be positive from here on.
        if (reader->sampleRate <= 0.0 || reader->numChannels < 1)
            return fail ("the input " + request.input.getFullPathName() + " is not a readable audio file");
        if (reader->lengthInSamples <= 0 || static_cast<double> (reader->lengthInSamples) > maxSeconds * reader->sampleRate)
            return fail ("the input holds no audio or more than 30 minutes");

        // At most the first two channels are used; the summary line still prints the file's own
        // count.
        const int channels = static_cast<int> (std::min (2u, reader->numChannels));
        const int length = static_cast<int> (reader->lengthInSamples);
        juce::AudioBuffer<float> read (channels, length);
        if (! reader->read (&read, 0, length, 0, true, channels > 1))
            return fail ("the input " + request.input.getFullPathName() + " cannot be read to its end");
        // Bad samples are refused before rendering, so a non-finite output can be put down to the
        // processing and not to the input.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                if (! std::isfinite (read.getSample (c, i)))
                    return fail ("the input holds samples that are not finite");

        // From here on this is the rate of the render and of the output file, whatever the input
        // had.
        rate = request.rate > 0.0 ? request.rate : reader->sampleRate;
        input = resampled (read, reader->sampleRate, rate);
        std::printf ("input: %s, %.0f Hz, %u channel(s), %.2f s%s\n", request.input.getFileName().toRawUTF8(),
                     reader->sampleRate, reader->numChannels, length / reader->sampleRate,
                     rate != reader->sampleRate ? juce::String (", resampled to " + juce::String (rate, 0) + " Hz").toRawUTF8() : "");
        return true;
    }

    static juce::AudioBuffer<float> resampled (const juce::AudioBuffer<float>& source, double from, double to)
    {
        // Exact comparison is enough: without --rate, the target is a copy of the reader's rate,
        // and the samples pass through unchanged.
        if (from == to)
            return source;
        // The duration stays the same: 44100 samples at 44.1 kHz become 48000 at 48 kHz.
        const int length = static_cast<int> (std::llround (source.getNumSamples() * to / from));
        juce::AudioBuffer<float> out (source.getNumChannels(), length);
        for (int c = 0; c < source.getNumChannels(); ++c)
        {
            // The interpolator carries history from sample to sample, so each channel gets a fresh
            // one.
            juce::WindowedSincInterpolator interpolator;
            // The 256 zeros after the end give the interpolator something to read when its window
            // runs past the last source sample.
            juce::AudioBuffer<float> padded (1, source.getNumSamples() + 256);
            padded.clear();
            padded.copyFrom (0, 0, source, c, 0, source.getNumSamples());
            // The ratio is input samples per output sample, so going from 44.1 to 48 kHz passes
            // 0.91875.
            interpolator.process (from / to, padded.getReadPointer (0), out.getWritePointer (c), length);
        }
        return out;
    }

    bool writeOutput()
    {
        double sum = 0.0, peak = 0.0;
        bool finite = true;
        for (int c = 0; c < output.getNumChannels(); ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const double x = output.getSample (c, i);
                // Tracked separately because std::max keeps the old peak when the new value is
                // NaN, so the peak alone would not show it.
                finite = finite && std::isfinite (x);
                sum += x * x;
                peak = std::max (peak, std::abs (x));
            }
        // The lower bound of 1 avoids dividing zero by zero when the render is empty; the level
        // then prints as the -200 dB floor.
        const double rms = std::sqrt (sum / std::max (1, output.getNumChannels() * output.getNumSamples()));

        // A FileOutputStream on an existing file starts at its end, so without the delete the new
        // WAV would be appended to the old contents.
        request.output.deleteFile();
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream> (request.output);
        if (! stream->openedOk())
            return fail ("cannot write " + request.output.getFullPathName());
        // The writer owns the stream only once it has been created. The unique_ptr keeps it until
        // the null check has passed and lets go after that, which avoids both a leak and a double
        // delete.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, static_cast<unsigned> (output.getNumChannels()), 24, {}, 0));
        if (writer == nullptr)
            return fail ("cannot write a WAV at " + juce::String (rate, 0) + " Hz");
        (void) stream.release();
        if (! writer->writeFromAudioSampleBuffer (output, 0, output.getNumSamples()))
            return fail ("writing " + request.output.getFullPathName() + " failed");
        // Destroying the writer completes the WAV header and closes the file, so this comes before
        // success is reported.
        writer.reset();

        std::printf ("latency: %d samples\n", latency);
        std::printf ("output: %s, %d samples (input %d + latency %d), %d channel(s), peak %.2f dBFS, rms %.2f dBFS, %s\n",
                     request.output.getFileName().toRawUTF8(), output.getNumSamples(), input.getNumSamples(), latency,
                     output.getNumChannels(), juce::Decibels::gainToDecibels (peak, -200.0),
                     juce::Decibels::gainToDecibels (rms, -200.0), finite ? "finite" : "NOT FINITE");
        // A non-finite result still leaves its file on disk, but the run counts as failed.
        return finite || fail ("the output holds samples that are not finite");
    }

    RenderRequest request;
    double rate = 48000.0;
    juce::AudioBuffer<float> input, output;
    int latency = 0;
};
} // namespace vesper::bench
