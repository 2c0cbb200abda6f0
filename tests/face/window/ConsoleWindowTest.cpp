// The console in a real window: run under a display (tests/scripts/face_window.sh starts Xvfb);
// skipped without one.
#include "face/console/Console.h"
#include "face/console/EffectsSection.h"
#include "face/console/LevelsSection.h"
#include "face/console/StatusSection.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/FaceKit.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace meridian;

juce::JUCEApplicationBase* noApplication() { return nullptr; }

bool haveDisplay()
{
    if (juce::JUCEApplicationBase::createInstance == nullptr)
        juce::JUCEApplicationBase::createInstance = &noApplication;
    return std::getenv ("DISPLAY") != nullptr && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** The processor as the stand-alone app makes it, so the window rules of the app hold. */
struct StandaloneProcessor
{
    StandaloneProcessor()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<AmpProcessor> (vesperProduct());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); // later tests make host processors
    }
    std::unique_ptr<AmpProcessor> processor;
};

TEST (FaceWindow, TheConsoleShowsEveryControlInsideItsScaledPlace)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display (run through tests/scripts/face_window.sh)";
    VESPER_REQUIRE_GENERATED_ART();
    ::vesper::test::TemporaryHome home;
    StandaloneProcessor made;
    meridian::test::GeneratedArtScope art;
    auto& processor = *made.processor;

    juce::DocumentWindow window ("Console check", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (true);
    window.setContentOwned (processor.createEditor(), true);
    auto* console = dynamic_cast<face::Console*> (window.getContentComponent());
    ASSERT_NE (console, nullptr);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);
    ::vesper::test::pumpMessagesUntil ([] { return false; }, 300);
    EXPECT_EQ (console->getWidth(), 1024);
    EXPECT_EQ (console->getHeight(), 576);
    EXPECT_EQ (window.getName(), "Tolland Rook Vesper Amp");

    const float s = 1024.0f / 1672.0f;
    const auto& places = console->places;
    const std::pair<juce::Component*, juce::Rectangle<float>> controls[] = {
        { &console->effects().driveKnob, places.drive },     { &console->levels().inFader, places.inFader },
        { &console->levels().outFader, places.outFader },   { &console->levels().inMeter, places.inMeter },
        { &console->levels().tunerFace, places.tuner },     { console->cabSlider.get(), places.sliders[2] },
        { &console->status().loadLegend, places.load },     { &console->levels().gateLamp, places.lamps[2] },
    };
    for (const auto& [control, place] : controls)
    {
        // Whole stage units scaled to whole pixels: within two pixels of the place × s.
        const auto shown = console->getLocalArea (control, control->getLocalBounds()).toFloat();
        EXPECT_TRUE ((place * s).expanded (2.0f).contains (shown)) << control->getName() << " " << shown.toString();
    }

    const float pixels = (float) juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale;
    const auto shot = console->createComponentSnapshot (console->getLocalBounds(), true, pixels);
    test::shotIfAsked (shot, "console-window");
    // The drive knob's art shows in its place; the deck around it is dark.
    const auto knob = shot.getPixelAt (juce::roundToInt (places.drive.getCentreX() * s * pixels),
                                       juce::roundToInt ((places.drive.getY() + 30.0f) * s * pixels));
    EXPECT_GT (knob.getBrightness(), 0.4f);

    // Full screen, once: F11 in, Escape out, the window position kept.
    const auto before = window.getBounds();
    EXPECT_TRUE (console->keyPressed (juce::KeyPress (juce::KeyPress::F11Key)));
    EXPECT_TRUE (console->isFullScreen());
    EXPECT_EQ (window.getTitleBarHeight(), 0);
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), &window);
    EXPECT_TRUE (console->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (console->isFullScreen());
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    ::vesper::test::pumpMessagesUntil ([] { return false; }, 200);
    EXPECT_EQ (window.getPosition(), before.getPosition());

    // Closing the editor while full screen gives the window back as it was.
    const int titleBar = window.getTitleBarHeight();
    EXPECT_TRUE (console->keyPressed (juce::KeyPress (juce::KeyPress::F11Key)));
    window.clearContentComponent();
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    EXPECT_EQ (window.getTitleBarHeight(), titleBar);
    window.setVisible (false);
}
} // namespace
