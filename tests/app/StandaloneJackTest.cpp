#if VESPER_HAVE_JACK

#include "app/StandaloneHolder.h"
#include "processor/AmpProcessor.h"
#include "tests/support/DummyJackServer.h"
#include "tests/support/Fixtures.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace meridian;

namespace
{
using vesper::test::DummyJackServer;
constexpr double rate = 48000.0;
constexpr int period = DummyJackServer::period;

/** Sends a sine into the amp and measures what comes back. */
struct Probe
{
    jack_port_t* source = nullptr;
    jack_port_t* sink = nullptr;
    double phase = 0.0;
    std::atomic<bool> listening { false };
    std::atomic<double> sumSquares { 0.0 };
    std::atomic<long> frames { 0 };

    static int process (jack_nframes_t n, void* arg)
    {
        auto& self = *static_cast<Probe*> (arg);
        auto* out = static_cast<float*> (jack_port_get_buffer (self.source, n));
        const auto* in = static_cast<const float*> (jack_port_get_buffer (self.sink, n));
        double sum = 0.0;
        for (jack_nframes_t i = 0; i < n; ++i)
        {
            out[i] = static_cast<float> (0.5 * std::sin (self.phase));
            self.phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / rate;
            sum += static_cast<double> (in[i]) * in[i];
        }
        if (self.listening.load())
        {
            self.sumSquares.store (self.sumSquares.load() + sum);
            self.frames.fetch_add (static_cast<long> (n));
        }
        return 0;
    }
};

/** Counts the server's xruns (missed cycles) as a client of its own sees them. */
struct XrunCounter
{
    std::atomic<int> xruns { 0 };

    static int noteXrun (void* arg)
    {
        static_cast<XrunCounter*> (arg)->xruns.fetch_add (1);
        return 0;
    }

    /** The xrun count when a client other than `monitor` and `trivial` last registered (-1 before). */
    std::atomic<int> atHolderRegistration { -1 };

    static void noteRegistration (const char* name, int registered, void* arg)
    {
        auto& self = *static_cast<XrunCounter*> (arg);
        const juce::String client (name);
        if (registered != 0 && client != "monitor" && client != "trivial")
            self.atHolderRegistration.store (self.xruns.load());
    }

    /** The xruns while `start` runs and for `settleMs` after it. */
    template <typename Start>
    int during (Start&& start, int settleMs)
    {
        const int before = xruns.load();
        start();
        std::this_thread::sleep_for (std::chrono::milliseconds (settleMs));
        return xruns.load() - before;
    }
};

/** The least a client can do: two ports each way and a process callback that writes silence. */
struct TrivialClient
{
    jack_client_t* client = nullptr;
    jack_port_t* ports[4] {};

    static int process (jack_nframes_t n, void* arg)
    {
        auto& self = *static_cast<TrivialClient*> (arg);
        for (int p = 2; p < 4; ++p)
            std::fill_n (static_cast<float*> (jack_port_get_buffer (self.ports[p], n)), n, 0.0f);
        return 0;
    }

    bool start (DummyJackServer& server)
    {
        client = server.connect ("trivial");
        if (client == nullptr)
            return false;
        const char* names[] { "in_1", "in_2", "out_1", "out_2" };
        for (int p = 0; p < 4; ++p)
            ports[p] = jack_port_register (client, names[p], JACK_DEFAULT_AUDIO_TYPE,
                                           p < 2 ? JackPortIsInput : JackPortIsOutput, 0);
        jack_set_process_callback (client, process, this);
        return jack_activate (client) == 0;
    }

    ~TrivialClient()
    {
        if (client != nullptr)
            jack_client_close (client);
    }
};

/** Counts the holder's device callbacks and passes the first device input through. */
struct CountingPicker : StandaloneHolder::InputPicker
{
    std::atomic<int> blocks { 0 };
    void aboutToStart (juce::AudioIODevice&) override {}
    void route (const float* const* in, int numIn, float* const* picked, int numPicked, int numSamples) override
    {
        for (int c = 0; c < numPicked; ++c)
            for (int i = 0; i < numSamples; ++i)
                picked[c][i] = numIn > 0 ? in[0][i] : 0.0f;
        blocks.fetch_add (1);
    }
};
} // namespace

TEST (StandaloneJack, ProcessesAtTheDevicesPaceAndReachesTheOutputPorts)
{
    if (! juce::File ("/usr/bin/jackd").existsAsFile())
        GTEST_SKIP() << "jackd is not installed";
    DummyJackServer server;
    Probe probe;
    auto* client = server.connect ("probe");
    if (client == nullptr)
        GTEST_SKIP() << "the dummy JACK server did not start";
    probe.source = jack_port_register (client, "source", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    probe.sink = jack_port_register (client, "sink", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (client, Probe::process, &probe);
    ASSERT_EQ (jack_activate (client), 0);

    vesper::test::TemporaryFolder folder;
    juce::PropertiesFile settings (folder.get().getChildFile ("standalone.settings"), juce::PropertiesFile::Options());
    StandaloneHolder holder (&settings);
    holder.shouldMuteInput = false;
    holder.muteInput = false; // the Value above reaches it only through the message loop
    // No factory responses are installed here: the cabinet would be missing and muted.
    dynamic_cast<AmpProcessor&> (*holder.processor).parameterState().getParameter (ids::cabOn)->setValueNotifyingHost (0.0f);
    holder.deviceManager.setCurrentAudioDeviceType ("JACK", true);
    auto setup = holder.deviceManager.getAudioDeviceSetup();
    setup.inputChannels.setRange (0, 2, true);
    setup.outputChannels.setRange (0, 2, true);
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    ASSERT_EQ (holder.deviceManager.setAudioDeviceSetup (setup, true), juce::String());
    auto* device = holder.deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), period);

    CountingPicker picker;
    holder.setInputPicker (&picker);

    // Wire the probe to the amp's own ports (not the ones JUCE wired to "system").
    const char** amp = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0);
    ASSERT_NE (amp, nullptr);
    int linked = 0;
    for (int i = 0; amp[i] != nullptr; ++i)
    {
        const juce::String port (amp[i]);
        if (port.startsWith ("probe:") || port.startsWith ("system:"))
            continue;
        auto* handle = jack_port_by_name (client, amp[i]);
        if ((jack_port_flags (handle) & JackPortIsInput) != 0)
            linked += jack_connect (client, jack_port_name (probe.source), amp[i]) == 0;
        else if (port.endsWithIgnoreCase ("1"))
            linked += jack_connect (client, amp[i], jack_port_name (probe.sink)) == 0;
    }
    jack_free (amp);
    ASSERT_GE (linked, 2);

    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    const int blocksBefore = picker.blocks.load();
    const auto start = std::chrono::steady_clock::now();
    probe.listening.store (true);
    std::this_thread::sleep_for (std::chrono::seconds (2));
    probe.listening.store (false);
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const int blocks = picker.blocks.load() - blocksBefore;

    holder.setInputPicker (nullptr);
    jack_client_close (client);

    const double expectedBlocks = seconds * rate / period;
    EXPECT_NEAR (blocks, expectedBlocks, 0.1 * expectedBlocks) << "device callbacks in " << seconds << " s";
    ASSERT_GT (probe.frames.load(), 0);
    const double rms = std::sqrt (probe.sumSquares.load() / static_cast<double> (probe.frames.load()));
    EXPECT_NEAR (rms, 0.5 / std::sqrt (2.0), 0.05) << "the amp's output did not carry its input";
}

TEST (StandaloneJack, AFirstStartOfTheHolderMissesAboutAsFewCyclesAsATrivialClient)
{
    if (! juce::File ("/usr/bin/jackd").existsAsFile())
        GTEST_SKIP() << "jackd is not installed";
    DummyJackServer server;
    auto* monitor = server.connect ("monitor");
    if (monitor == nullptr)
        GTEST_SKIP() << "the dummy JACK server did not start";
    XrunCounter counter;
    jack_set_xrun_callback (monitor, XrunCounter::noteXrun, &counter);
    jack_set_client_registration_callback (monitor, XrunCounter::noteRegistration, &counter);
    ASSERT_EQ (jack_activate (monitor), 0);
    std::this_thread::sleep_for (std::chrono::milliseconds (300));

    constexpr int settleMs = 1500;
    TrivialClient trivial;
    bool trivialStarted = false;
    const int trivialXruns = counter.during ([&] { trivialStarted = trivial.start (server); }, settleMs);
    ASSERT_TRUE (trivialStarted);

    // The settings of an earlier run that chose this server's ports.
    vesper::test::TemporaryFolder folder;
    juce::PropertiesFile settings (folder.get().getChildFile ("standalone.settings"), juce::PropertiesFile::Options());
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    setup.setAttribute ("audioOutputDeviceName", "system");
    setup.setAttribute ("audioInputDeviceName", "system");
    setup.setAttribute ("audioDeviceRate", rate);
    setup.setAttribute ("audioDeviceBufferSize", period);
    settings.setValue ("audioSetup", &setup);

    // A slow start, one that prepares the processor while the device plays, misses over a hundred
    // cycles here, since the first preparation in a process is slow. The count starts at the
    // holder's client: a busy machine misses some while the processor is made, before it, and a
    // few anywhere, so the holder may miss up to 20 more than the trivial client.
    constexpr int strayMisses = 20;
    std::unique_ptr<StandaloneHolder> holder;
    const int before = counter.xruns.load();
    const int holderXruns = counter.during ([&] { holder = std::make_unique<StandaloneHolder> (&settings); }, settleMs)
                            - std::max (0, counter.atHolderRegistration.load() - before);
    ASSERT_GE (counter.atHolderRegistration.load(), 0) << "the holder's client was not seen";
    auto* device = holder->deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "JACK");
    EXPECT_TRUE (device->isPlaying());
    EXPECT_LE (holderXruns, trivialXruns + strayMisses) << "a trivial client's start missed " << trivialXruns << " cycles";
    holder.reset();

    jack_client_close (monitor);
}

#endif
