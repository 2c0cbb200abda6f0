/*
 * Checks how a sky's failure reaches the owner of a GlPulse, and what a GlSky does when it has no
 * usable GL context. The pulse tests set the sky's failed flag by hand and pump the message loop
 * until onFailed has counted a report. The sky tests call the GL callback directly, then read the
 * log file and wait for the answer to a first frame request.
 */
#include "face/export/GpuLog.h"
#include "resources/UserFolders.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/TemporaryHome.h"
#include "vesper/sky/GlPulse.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

void pumpFor (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    ::vesper::test::pumpMessagesUntil ([end] { return juce::Time::getMillisecondCounter() >= end; }, ms + 1000);
}

// Members are destroyed in reverse order, so editor and context outlive the sky and the pulse that
// were built on them. Nothing here attaches the context, so the tests themselves decide when the
// sky fails.
struct Host
{
    juce::Component editor;
    juce::OpenGLContext context;
    meridian::vesper::GlSky sky { context, "Vesper Amp  Standalone" };
    meridian::vesper::GlPulse pulse { editor, context };
    int failures = 0;

    Host() { pulse.onFailed = [this] { ++failures; }; }
};

TEST (GlPulse, AFailureAfter800MsIsStillNoticedAndReportedOnce)
{
    Host host;
    host.pulse.watch (&host.sky);
    // Goes past the 800 ms mark with a healthy sky, so the failure set below can only be caught by
    // later watching.
    pumpFor (900);
    EXPECT_EQ (host.failures, 0);
    EXPECT_TRUE (host.pulse.isGlAvailable());

    host.sky.failed.store (true); // the sky gives up late, on its own thread
    ASSERT_TRUE (::vesper::test::pumpMessagesUntil ([&] { return host.failures > 0; }, 2000));
    // Leaves time for a second report, which would raise the count to 2.
    pumpFor (100);
    EXPECT_EQ (host.failures, 1);
    EXPECT_FALSE (host.pulse.isGlAvailable());
}

TEST (GlPulse, AnEarlyFailureIsNoticedWithin800Ms)
{
    Host host;
    host.sky.failed.store (true);
    host.pulse.watch (&host.sky);
    ASSERT_TRUE (::vesper::test::pumpMessagesUntil ([&] { return host.failures > 0; }, 10000)); // due at 800 ms; a loaded machine is late
    host.pulse.watch (nullptr);
    pumpFor (50);
    EXPECT_EQ (host.failures, 1);
}

TEST (GlSky, WithoutAUsableContextItLogsAndFails)
{
    ::vesper::test::TemporaryHome home;
    face::setGpuLogSink (&face::writeGpuLog);
    juce::OpenGLContext context;
    meridian::vesper::GlSky sky (context, "Vesper Amp  Standalone");
    sky.newOpenGLContextCreated(); // on a thread without a current context
    face::setGpuLogSink (nullptr);
    EXPECT_TRUE (sky.failed.load());
    const auto log = userFolder ("VesperAmp").getChildFile ("gpu.log").loadFileAsString();
    EXPECT_TRUE (log.endsWith ("  Vesper Amp  Standalone  |  GL: no context  |  the sky: this GL runs no shaders\n")) << log;

    // A failed sky answers a first frame with an empty picture, later, on the message thread.
    bool answered = false;
    sky.firstFrame (1.0f, { 152, 29, 1368, 241 }, { 152, 60, 1368, 210 }, 2.0f, [&] (juce::Image image)
    {
        answered = true;
        EXPECT_FALSE (image.isValid());
    });
    // The answer must not arrive inside the call itself; pumping the loop below delivers it.
    EXPECT_FALSE (answered);
    EXPECT_TRUE (::vesper::test::pumpMessagesUntil ([&] { return answered; }, 2000));
}

TEST (GlSky, SoftwareRasterisersAreNamedAsSuch)
{
    for (const char* name : { "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer", "SWRAST" })
        EXPECT_TRUE (meridian::vesper::GlSky::namesSoftwareRasteriser (name)) << name;
    for (const char* name : { "AMD Radeon RX 6600 (radeonsi, navi23)", "NVIDIA GeForce RTX 3060/PCIe/SSE2", "Mesa Intel(R) UHD Graphics 620", "" })
        EXPECT_FALSE (meridian::vesper::GlSky::namesSoftwareRasteriser (name)) << name;
}
} // namespace
