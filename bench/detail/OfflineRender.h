#pragma once

// processor_bench --render: a WAV through the whole processor, offline, on the calling thread,
// which acts as both the message thread (the processor's timer, loads landing) and the audio thread.

#include "cabinets/CheckedAudioReader.h"
#include "capture/block/CapturedBlock.h"
#include "processor/AmpProcessor.h"
#include "resources/UserFolders.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <optional>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); // the framework's own, not in its headers
}

namespace vesper::bench
{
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
    if (request.rate != 0.0 && ! (request.rate >= 8000.0 && request.rate <= 192000.0))
    {
        std::fprintf (stderr, "render: --rate takes 8000 to 192000 Hz\n");
        return std::nullopt;
    }
    if (request.block < 1 || request.block > 8192)
    {
        std::fprintf (stderr, "render: --block takes 1 to 8192 samples\n");
        return std::nullopt;
    }
    return request;
}

class OfflineRender
{
public:
    explicit OfflineRender (RenderRequest r) : request (std::move (r)) {}

    /** 0 when the output was written; 1 with a message on stderr otherwise. */
    int run()
    {
        if (! readInput() || ! makeProcessor() || ! restoreState())
            return 1;
        processor->setRateAndBufferSizeDetails (rate, request.block); // as a host does before preparing
        processor->prepareToPlay (rate, request.block);
        prepared = true;
        if (! chooseDevice() || ! chooseResponse() || ! settle())
            return 1;
        render();
        return writeOutput() ? 0 : 1;
    }

private:
    static constexpr double maxSeconds = 1800.0;
    static constexpr int settleMs = 400;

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
        if (reader->sampleRate <= 0.0 || reader->numChannels < 1)
            return fail ("the input " + request.input.getFullPathName() + " is not a readable audio file");
        if (reader->lengthInSamples <= 0 || static_cast<double> (reader->lengthInSamples) > maxSeconds * reader->sampleRate)
            return fail ("the input holds no audio or more than 30 minutes");

        const int channels = static_cast<int> (std::min (2u, reader->numChannels));
        const int length = static_cast<int> (reader->lengthInSamples);
        juce::AudioBuffer<float> read (channels, length);
        if (! reader->read (&read, 0, length, 0, true, channels > 1))
            return fail ("the input " + request.input.getFullPathName() + " cannot be read to its end");
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                if (! std::isfinite (read.getSample (c, i)))
                    return fail ("the input holds samples that are not finite");

        rate = request.rate > 0.0 ? request.rate : reader->sampleRate;
        input = resampled (read, reader->sampleRate, rate);
        std::printf ("input: %s, %.0f Hz, %u channel(s), %.2f s%s\n", request.input.getFileName().toRawUTF8(),
                     reader->sampleRate, reader->numChannels, length / reader->sampleRate,
                     rate != reader->sampleRate ? juce::String (", resampled to " + juce::String (rate, 0) + " Hz").toRawUTF8() : "");
        return true;
    }

    static juce::AudioBuffer<float> resampled (const juce::AudioBuffer<float>& source, double from, double to)
    {
        if (from == to)
            return source;
        const int length = static_cast<int> (std::llround (source.getNumSamples() * to / from));
        juce::AudioBuffer<float> out (source.getNumChannels(), length);
        for (int c = 0; c < source.getNumChannels(); ++c)
        {
            juce::WindowedSincInterpolator interpolator;
            juce::AudioBuffer<float> padded (1, source.getNumSamples() + 256);
            padded.clear();
            padded.copyFrom (0, 0, source, c, 0, source.getNumSamples());
            interpolator.process (from / to, padded.getReadPointer (0), out.getWritePointer (c), length);
        }
        return out;
    }

    bool makeProcessor()
    {
        processor = std::make_unique<meridian::AmpProcessor> (meridian::vesperProduct());
        juce::AudioProcessor::BusesLayout layout;
        const auto set = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        if (! processor->setBusesLayout (layout))
            return fail ("the processor refuses a " + juce::String (input.getNumChannels()) + "-channel layout");
        return true;
    }

    bool restoreState()
    {
        if (request.state == juce::File())
        {
            std::printf ("state: the default patch\n");
            return true;
        }
        juce::MemoryBlock bytes;
        if (! request.state.existsAsFile() || ! request.state.loadFileAsData (bytes))
            return fail ("no state file " + request.state.getFullPathName());
        const int generation = processor->getRestoreGeneration();
        processor->setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
        pumpWhile ([this] { return processor->isRestorePending(); }, 5000);
        if (processor->getRestoreGeneration() == generation)
            return fail ("the state " + request.state.getFullPathName() + " is not a saved state of this product");
        std::printf ("state: %s\n", request.state.getFileName().toRawUTF8());
        return true;
    }

    bool chooseDevice()
    {
        auto& block = processor->getCapturedBlock();
        const auto folder = meridian::userFolder (processor->getProduct().keyText()).getChildFile ("Devices");
        if (request.device.isNotEmpty())
        {
            const int index = block.findDeviceIndex (request.device);
            if (index < 0)
            {
                juce::StringArray names;
                for (const auto& pack : block.devices)
                    names.add (pack.displayName());
                return fail ("no device \"" + request.device + "\" in " + folder.getFullPathName() + " (there: "
                             + (names.isEmpty() ? juce::String ("none") : names.joinIntoString (", ")) + ")");
            }
            auto* parameter = processor->parameterState().getParameter ("preamp_device");
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (index)));
        }
        if (block.devices.isEmpty())
        {
            std::printf ("device: none in %s; the amp stage passes the signal\n", folder.getFullPathName().toRawUTF8());
            return true;
        }
        const bool loaded = pumpWhile ([&]
        {
            const bool chosen = request.device.isEmpty() || block.selectedName == request.device
                                || block.findDeviceIndex (request.device) == block.findDeviceIndex (block.selectedName);
            return ! (chosen && ! block.rig.jobOutstanding && block.player.slots().model[0] != 0);
        }, 30000);
        if (! loaded)
            return fail ("the device \"" + (request.device.isNotEmpty() ? request.device : block.selectedName)
                         + "\" did not load: its capture is missing or refused");
        std::printf ("device: %s (capture %s)\n", block.selectedName.toRawUTF8(), block.slotCapture[0].c_str());
        return true;
    }

    bool chooseResponse()
    {
        if (request.response != juce::File())
        {
            if (! request.response.existsAsFile())
                return fail ("no response file " + request.response.getFullPathName());
            if (! processor->addCabIrFile (request.response))
                return fail ("the response " + request.response.getFullPathName() + " is not a usable impulse response");
        }
        else if (processor->parameterState().state.getProperty ("cab_ir_user").toString().isEmpty())
        {
            // The channel's drawn cabinet renders on the cabinet pool; wait for it to become the user cabinet.
            if (! pumpWhile ([this] { return processor->parameterState().state.getProperty ("cab_ir_user").toString().isEmpty(); }, 30000))
                return fail ("the channel's drawn cabinet did not render: give --response FILE");
        }
        processor->applySettings();
        const bool cabinetOn = processor->parameterState().getRawParameterValue ("cab_on")->load() > 0.5f;
        if (cabinetOn && processor->isCabinetMissing())
            return fail ("the cabinet's response is missing (no factory responses here): give --response FILE");
        const auto name = processor->parameterState().state.getProperty ("cab_ir_name").toString();
        std::printf ("cabinet: %s\n", ! cabinetOn ? "off" : name.isNotEmpty() ? name.toRawUTF8() : "the factory default");
        return true;
    }

    /** Silence until the timer has installed what was chosen and the fades are over. */
    bool settle()
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (settleMs);
        while (juce::Time::getMillisecondCounter() < end)
        {
            juce::AudioBuffer<float> silence (input.getNumChannels(), request.block);
            silence.clear();
            processBlock (silence);
            juce::Thread::sleep (1);
        }
        return true;
    }

    void render()
    {
        latency = processor->getLatencySamples();
        const int length = input.getNumSamples() + latency;
        output.setSize (input.getNumChannels(), length);
        juce::AudioBuffer<float> buffer (input.getNumChannels(), request.block);
        for (int start = 0; start < length; start += request.block)
        {
            const int n = std::min (request.block, length - start);
            buffer.setSize (input.getNumChannels(), n, false, false, true);
            buffer.clear();
            const int fromInput = std::max (0, std::min (n, input.getNumSamples() - start));
            for (int c = 0; c < buffer.getNumChannels() && fromInput > 0; ++c)
                buffer.copyFrom (c, 0, input, c, start, fromInput);
            processBlock (buffer);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                output.copyFrom (c, start, buffer, c, 0, n);
        }
    }

    bool writeOutput()
    {
        double sum = 0.0, peak = 0.0;
        bool finite = true;
        for (int c = 0; c < output.getNumChannels(); ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const double x = output.getSample (c, i);
                finite = finite && std::isfinite (x);
                sum += x * x;
                peak = std::max (peak, std::abs (x));
            }
        const double rms = std::sqrt (sum / std::max (1, output.getNumChannels() * output.getNumSamples()));

        request.output.deleteFile();
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream> (request.output);
        if (! stream->openedOk())
            return fail ("cannot write " + request.output.getFullPathName());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, static_cast<unsigned> (output.getNumChannels()), 24, {}, 0));
        if (writer == nullptr)
            return fail ("cannot write a WAV at " + juce::String (rate, 0) + " Hz");
        (void) stream.release();
        if (! writer->writeFromAudioSampleBuffer (output, 0, output.getNumSamples()))
            return fail ("writing " + request.output.getFullPathName() + " failed");
        writer.reset();

        std::printf ("latency: %d samples\n", latency);
        std::printf ("output: %s, %d samples (input %d + latency %d), %d channel(s), peak %.2f dBFS, rms %.2f dBFS, %s\n",
                     request.output.getFileName().toRawUTF8(), output.getNumSamples(), input.getNumSamples(), latency,
                     output.getNumChannels(), juce::Decibels::gainToDecibels (peak, -200.0),
                     juce::Decibels::gainToDecibels (rms, -200.0), finite ? "finite" : "NOT FINITE");
        return finite || fail ("the output holds samples that are not finite");
    }

    void processBlock (juce::AudioBuffer<float>& buffer)
    {
        processor->processBlock (buffer, midi);
        for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    /** Runs the message queue while `busy` holds, up to `timeoutMs`; true when it stopped holding. */
    template <typename Busy>
    bool pumpWhile (Busy busy, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
        juce::AudioBuffer<float> silence (std::max (1, input.getNumChannels()), request.block);
        while (busy())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            if (prepared)
            {
                silence.clear();
                processBlock (silence);
            }
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

        }
        return true;
    }

    RenderRequest request;
    double rate = 48000.0;
    juce::AudioBuffer<float> input, output;
    std::unique_ptr<meridian::AmpProcessor> processor;
    juce::MidiBuffer midi;
    int latency = 0;
    bool prepared = false;
};
} // namespace vesper::bench
