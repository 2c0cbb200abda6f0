// Window checks: run under a display (tests/scripts/face_window.sh starts Xvfb); skipped without one.
#include "face/art/CockpitArt.h"
#include "face/panel/Picture.h"
#include "face/tuner/TunerFace.h"
#include "resources/CockpitLayout.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace meridian;

class ArtPicture : public face::Picture
{
public:
    void paintPicture (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1a2f5au)); // stands in for the sky behind the glass
        const auto& art = face::cockpitArt().images[0];
        if (art.isValid())
            g.drawImage (art, { 0.0f, 0.0f, (float) designWidth, (float) designHeight });
    }
};

class Board : public juce::Component
{
public:
    Board() : tuner (&needle, &strobe)
    {
        needle.frequencyHz = 110.0f;
        needle.cents = 6.0f;
        addAndMakeVisible (picture);
        addAndMakeVisible (tuner);
        setSize (face::Picture::designWidth, face::Picture::designHeight);
    }
    void resized() override
    {
        picture.setBounds (getLocalBounds());
        tuner.setBounds (cockpit::tuner.toNearestInt());
    }

    NeedleTracker needle;
    StrobeTracker strobe;
    ArtPicture picture;
    face::TunerFace tuner;
};

juce::JUCEApplicationBase* noApplication() { return nullptr; }

TEST (FaceWindow, TheCockpitPictureAndTunerShowInARealWindow)
{
    // JUCE installs its X error handlers only for an application; without them a bare X
    // server's missing window-manager atoms end the process.
    if (juce::JUCEApplicationBase::createInstance == nullptr)
        juce::JUCEApplicationBase::createInstance = &noApplication;
    if (std::getenv ("DISPLAY") == nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display (run through tests/scripts/face_window.sh)";
    if (! face::cockpitArt().images[0].isValid())
        GTEST_SKIP() << "no cockpit art: point VESPER_ART_DIR at the built art set";

    juce::DocumentWindow window ("Face check", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentOwned (new Board(), true);
    auto* board = dynamic_cast<Board*> (window.getContentComponent());
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);
    EXPECT_EQ (board->getWidth(), face::Picture::designWidth);

    const float scale = (float) juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale;
    const auto shot = board->createComponentSnapshot (board->getLocalBounds(), true, scale);
    test::shotIfAsked (shot, "face-window");
    // The sky shows through the glass; the deck around it is the cockpit's dark metal.
    const auto sky = shot.getPixelAt (juce::roundToInt (836 * scale), juce::roundToInt (150 * scale));
    EXPECT_GT (sky.getBlue(), sky.getRed() + 40);
    EXPECT_LT (shot.getPixelAt (juce::roundToInt (20 * scale), juce::roundToInt (600 * scale)).getBrightness(), 0.3f);
    window.setVisible (false);
}
} // namespace
