// The load report on the real clipboard: needs a display (tests/scripts/face_window.sh starts
// Xvfb); skipped without one.
#include "face/panels/LoadBreakdown.h"
#include "face/panels/LoadReport.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace meridian;

namespace
{
// Never meant to be run as a factory: only its address is used.
juce::JUCEApplicationBase* noApplication() { return nullptr; }
}

TEST (FaceWindow, LoadReportCopyReachesTheSystemClipboard)
{
    // JUCE takes a process with this pointer set for a standalone application. It is set before
    // the Desktop is first used below, and one already present is kept.
    if (juce::JUCEApplicationBase::createInstance == nullptr)
        juce::JUCEApplicationBase::createInstance = &noApplication;
    // The environment is tested first, so without a display name the Desktop is not even created.
    if (std::getenv ("DISPLAY") == nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display (run through tests/scripts/face_window.sh)";

    AmpProcessor processor { vesperProduct() };
    processor.setRateAndBufferSizeDetails (48000.0, 64);
    processor.prepareToPlay (48000.0, 64);
    processor.loadFigures().overrunCount = 2;
    face::LoadBreakdown panel (processor);
    juce::DocumentWindow window ("Load", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    // The panel lives on the stack, so the window must not own it; it only sizes itself to fit.
    window.setContentNonOwned (&panel, true);
    window.setVisible (true);

    // Known text goes in first, so an earlier run's report left on the clipboard cannot pass for
    // this one.
    juce::SystemClipboard::copyTextToClipboard ("before");
    panel.mouseDown (test::mouseAt (panel, { 130.0f, (float) panel.getHeight() - 20.0f }));
    const auto copied = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_EQ (copied, face::LoadReport::read (processor).text());
    EXPECT_TRUE (copied.startsWith ("Vesper Amp DSP report  |  48.0 kHz  |  block 64  |  "));
    EXPECT_TRUE (copied.endsWith ("OVERRUNS 2\n"));
    window.setVisible (false);
    window.clearContentComponent();
}
