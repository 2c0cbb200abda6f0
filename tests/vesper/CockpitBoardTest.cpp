// The whole cockpit board as a player sees it on each channel: opened through the processor with
// the generated art and painted headless. VESPER_FACE_SHOTS=<folder> keeps the pictures.
#include "appkit/SettingsStore.h"
#include "face/console/ChannelSection.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "resources/CockpitLayout.h"
#include "resources/ParameterIds.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/FaceKit.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/TemporaryHome.h"
#include "vesper/VesperEditor.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

namespace
{
using namespace meridian;
using meridian::vesper::VesperEditor;

// Shared set-up for the board tests: SetUp prepares the environment, then the processor, then the
// editor. A test calls showChannel to size the window and pick a channel, and bareBoard paints
// whatever state that left, so it comes second. Members are destroyed in reverse order, so the
// processor goes before the home, art and environment it was opened under.
struct CockpitBoardFixture : ::testing::Test
{
    ::vesper::test::TemporaryHome home;
    test::GeneratedArtScope art;
    ::vesper::test::EnvironmentScope environment;
    // Optional so that construction waits until SetUp has set the environment variables.
    std::optional<AmpProcessor> processor;
    std::unique_ptr<VesperEditor> editor;

    void SetUp() override
    {
        VESPER_REQUIRE_GENERATED_ART();
        // The variables are set before the processor and editor exist, so whatever those read
        // while being built sees these values.
        environment.set ("VESPER_SKY", juce::String ("off"));
        environment.set ("VESPER_DETENT", std::nullopt);
        // The generated Factory folder, when built (target factory_folder), gives the channels their knobs.
        environment.set ("VESPER_FACTORY_DIR", juce::File (VESPER_BINARY_DIR).getChildFile ("Factory").getFullPathName());
        processor.emplace (vesperProduct());
        // Stored before the editor opens. A fatal failure here makes gtest skip the test body, yet
        // TearDown still runs, where resetting an empty pointer does nothing.
        ASSERT_TRUE (quillmark::appkit::SettingsStore::forProductKey ("VesperAmp").set ("window", 0));
        editor = ::meridian::test::editorAs<VesperEditor> (*processor);
        ASSERT_NE (editor, nullptr);
    }

    // The editor was made from the processor, so it goes first, while the processor is still
    // alive.
    void TearDown() override { editor.reset(); }

    // Channels count from zero while the keys count from one: channel 0 presses '1' and channel 3
    // presses '4'. The lever is placed after the key press, at the detent that holds by then, and
    // painting comes last.
    juce::Image showChannel (int channel, int width, int height)
    {
        editor->setSize (width, height);
        editor->channelKey (juce::KeyPress ('1' + channel));
        editor->lever.placeAt (editor->lever.detent);
        return test::paintComponent (*editor, 1.0f, juce::Colours::black);
    }

    /** The board's picture without any control on it, at scale 1. */
    juce::Image bareBoard() { return test::paintComponent (*editor->picture, 1.0f, juce::Colours::black); }
};

// Darkest and mean brightness of a board area.
struct Shade
{
    // Starts at 1, the top of the brightness range, so that a darker pixel replaces it; an area
    // without pixels keeps 1 and a mean of 0.
    float darkest = 1.0f, mean = 0.0f;
};
Shade shadeOf (const juce::Image& image, juce::Rectangle<int> area)
{
    Shade shade;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const float b = image.getPixelAt (x, y).getBrightness();
            shade.darkest = std::min (shade.darkest, b);
            shade.mean += b;
            ++n;
        }
    // The divisor is at least 1, so an empty area gives 0 instead of dividing by zero.
    shade.mean /= (float) std::max (n, 1);
    return shade;
}

// Brightness is judged against the plate in the same picture rather than a fixed value. With a
// plate mean of 0.5, a socket's middle must average below 0.35, while between knobs even the
// darkest pixel must stay above 0.35.
TEST_F (CockpitBoardFixture, EachChannelShowsASocketUnderEveryKnobAndNoneElsewhere)
{
    const auto& row = cockpit::knobRow.bounds;
    int knobsSeen = 0;
    for (int channel = 0; channel < 4; ++channel)
    {
        SCOPED_TRACE (channel);
        const auto shot = showChannel (channel, 1672, 941);
        test::shotIfAsked (shot, "board-channel-" + juce::String (channel + 1));
        // Painted after showChannel, since it shows the channel chosen there. At scale 1 the
        // layout's coordinates serve directly as pixel positions.
        const auto board = bareBoard();
        // The knob plate's face beside the row, where no knob ever sits.
        const float plate = shadeOf (board, { (int) row.getRight() + 4, (int) row.getCentreY() - 20, 8, 40 }).mean;
        const auto& places = editor->picture->layout.knobPlaces;
        int shownKnobs = 0;
        for (const auto& knob : editor->channelFace().toneKnobs)
            shownKnobs += knob->isVisible();
        // Hidden knobs are left out of the count. Knob i belongs to place i, which the loop below
        // relies on.
        EXPECT_EQ (shownKnobs, (int) places.size());
        knobsSeen += shownKnobs;
        for (size_t i = 0; i < places.size(); ++i)
        {
            const auto centre = places[i].knob.getCentre().roundToInt();
            EXPECT_EQ (editor->channelFace().toneKnobs[i]->getBounds().getCentre(), centre) << "knob " << i << " sits in its socket";
            // Under the knob, the bare board shows the socket's dark hole.
            EXPECT_LT (shadeOf (board, juce::Rectangle<int> (10, 10).withCentre (centre)).mean, 0.7f * plate) << "socket " << i;
        }
        // Row cells between and beside the knobs are plate, not an empty socket.
        for (float x = row.getX() + 20.0f; x < row.getRight() - 20.0f; x += 10.0f)
        {
            const juce::Point<float> p { x, row.getCentreY() };
            // A point inside a knob's rectangle widened by 14 on each side is passed over, as the
            // shade there may come from that knob's own socket.
            bool nearKnob = false;
            for (const auto& place : places)
                nearKnob = nearKnob || place.knob.expanded (14.0f).contains (p);
            if (! nearKnob)
            {
                EXPECT_GT (shadeOf (board, juce::Rectangle<int> (6, 6).withCentre (p.roundToInt())).darkest, 0.7f * plate)
                    << "no empty socket at x " << x;
            }
        }
    }
    // Without knobs the socket checks above have nothing to look at, so the run says so instead of
    // failing.
    if (knobsSeen == 0)
        std::cout << "[ NOTE ] no channel has tone knobs: build target factory_folder for the Factory captures\n";
}

TEST_F (CockpitBoardFixture, TheNameplateShowsWhatTheConsoleWrote)
{
    // Called for its effect on the editor; the returned picture is not needed.
    showChannel (0, 1672, 941);
    ASSERT_FALSE (editor->picture->makerName.isEmpty());
    const auto board = bareBoard();
    // Counts pixels brighter than one half. Each area below holds 200 x 26 = 5200 pixels, of which
    // more than 40 must be lettering. The areas overlap in columns 1122 to 1144, so letters there
    // count for both lines.
    const auto lettering = [&board] (juce::Rectangle<int> area) {
        int bright = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                bright += board.getPixelAt (x, y).getBrightness() > 0.5f;
        return bright;
    };
    EXPECT_GT (lettering ({ 945, 358, 200, 26 }), 40) << "the maker's line";
    EXPECT_GT (lettering ({ 1122, 358, 200, 26 }), 40) << "the model's line";
}

TEST_F (CockpitBoardFixture, AnEditLightsTheUndoLampOnTheBoard)
{
    // Repaints on each call, so the same check serves before and after the edit. One pixel
    // decides: high red rules out a dark lamp, and low blue rules out white.
    const auto undoLampLit = [this] {
        const auto shot = showChannel (0, 1672, 941);
        const auto lampColour = shot.getPixelAt (626, 29);
        return lampColour.getRed() > 200 && lampColour.getBlue() < 120;
    };
    EXPECT_FALSE (undoLampLit());
    auto* trim = processor->parameterState().getParameter (ids::outTrim);
    // The host call takes a normalised value from 0 to 1, so -6 in the parameter's own units is
    // converted first.
    trim->setValueNotifyingHost (trim->convertTo0to1 (-6.0f));
    // Commits the edit to the history before the repaint, so the lamp is not read while the edit
    // is still pending.
    processor->getHistory().commitPending();
    EXPECT_TRUE (undoLampLit()) << "the orange lamp over the undo key";
}

TEST_F (CockpitBoardFixture, UnlitLampsShowTheirLensAndTheLitArtCoversIt)
{
    const auto shot = showChannel (0, 1672, 941);
    for (size_t i = 0; i < cockpit::lamps.size(); ++i)
    {
        SCOPED_TRACE (i);
        // Trimmed by 8 on each side to judge the middle of the lens and not its rim.
        const auto area = cockpit::lamps[i].reduced (8.0f).getSmallestIntegerContainer();
        const auto dark = shadeOf (shot, area);
        EXPECT_GT (dark.mean, 0.08f) << "an unlit lamp is a lens, not an empty well";
        const auto& lit = editor->look.lamps[i];
        ASSERT_TRUE (lit.isValid());
        // juce::Image shares its pixels between plain copies, so without createCopy the lit art
        // would be drawn into the shot that the next lamps are measured on.
        juce::Image over = shot.createCopy();
        {
            // The inner block ends the Graphics object before the pixels are read.
            juce::Graphics g (over);
            g.drawImage (lit, cockpit::lamps[i]);
        }
        EXPECT_GT (shadeOf (over, area).mean, dark.mean + 0.1f) << "the lit lamp is plainly brighter";
    }
}

// Here the whole editor is painted, at about half size, so the layout's positions must pass
// through the board's transform before they name a pixel.
TEST_F (CockpitBoardFixture, ASmallWindowKeepsEachKnobOnItsSocket)
{
    for (int channel = 0; channel < 4; ++channel)
    {
        SCOPED_TRACE (channel);
        const auto shot = showChannel (channel, 836, 470);
        test::shotIfAsked (shot, "board-small-channel-" + juce::String (channel + 1));
        const auto toEditor = editor->board.getTransform();
        for (const auto& place : editor->picture->layout.knobPlaces)
        {
            // A changeable copy, because transformPoint rewrites its arguments in place.
            auto centre = place.knob.getCentre();
            toEditor.transformPoint (centre.x, centre.y);
            // A mean above 0.5 stands for the bright cap; a knob that slipped aside would uncover
            // the dark socket.
            EXPECT_GT (shadeOf (shot, juce::Rectangle<int> (3, 3).withCentre (centre.roundToInt())).mean, 0.5f)
                << "the knob's cap at its socket's centre";
        }
    }
}
} // namespace
