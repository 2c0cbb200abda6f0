// The cockpit editor as a player gets it: opened through the processor, the CPU sky, unshown.
#include "appkit/SettingsStore.h"
#include "face/art/CockpitArt.h"
#include "face/console/LevelsSection.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/edition/LitByGuitar.h"
#include "processor/edition/Product.h"
#include "resources/CockpitLayout.h"
#include "resources/ParameterIds.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/FaceKit.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/TemporaryHome.h"
#include "vesper/Cockpit.h"
#include "vesper/VesperEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
using namespace meridian;
using meridian::vesper::VesperEditor;

// Gives each test its own home, environment and processor. Members are destroyed in reverse order,
// so the processor goes first, while the home, the art and the environment it was built under are
// still in place. Editors are locals of the tests and are gone before that.
struct VesperEditorFixture : ::testing::Test
{
    ::vesper::test::TemporaryHome home;
    meridian::test::GeneratedArtScope art;
    ::vesper::test::EnvironmentScope environment;
    // Optional, so that SetUp can build it after the environment variables are set.
    std::optional<AmpProcessor> processor;

    void SetUp() override
    {
        VESPER_REQUIRE_GENERATED_ART();
        environment.set ("VESPER_SKY", juce::String ("cpu"));
        // Cleared, so a value from the developer's own shell cannot choose the opening channel.
        environment.set ("VESPER_DETENT", std::nullopt);
        processor.emplace (vesperProduct());
        // The settings the editor reads as it opens, in this test's own home.
        store ("window", 3);
        store ("stars", "opengl");
        store ("view_lit_by_guitar", false);
    }

    // The editor reads the environment and the settings as it opens, so a test has to change them
    // before this call. The caller owns the editor and must drop it before the processor goes.
    std::unique_ptr<VesperEditor> open()
    {
        auto editor = ::meridian::test::editorAs<VesperEditor> (*processor);
        return editor;
    }

    // A failed ASSERT leaves only this helper; the calling test carries on with its failure
    // recorded.
    static void store (const char* key, const juce::var& value)
    {
        ASSERT_TRUE (quillmark::appkit::SettingsStore::forProductKey ("VesperAmp").set (key, value));
    }

    // getValue() is on the host's 0 to 1 scale; the result is in the parameter's own units, such
    // as dB.
    float plain (const char* id)
    {
        auto* p = processor->parameterState().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    // Both points are in board coordinates. The last argument is what tells a drag from a click:
    // JUCE hands it back as the event's record of whether the mouse moved after the press.
    juce::MouseEvent boardEvent (VesperEditor& editor, juce::Point<float> at, juce::Point<float> downAt, bool dragged)
    {
        return { juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &editor.board, &editor.board, juce::Time::getCurrentTime(), downAt, juce::Time::getCurrentTime(), 1, dragged };
    }

    /** A board point where the cockpit art is clear glass. */
    static std::optional<juce::Point<float>> clearGlassPoint()
    {
        const auto& image = face::cockpitArt().images[0];
        // Image pixels per picture unit: art twice as wide as pictureWidth gives 2, so picture x =
        // 100 reads pixel 200. The scan starts 40 units below the top of the glass, stays within
        // 300 of its centre and takes the first pixel with alpha under 16 of 255.
        const auto s = (float) image.getWidth() / cockpit::pictureWidth;
        for (int y = (int) cockpit::glass.getY() + 40; y < (int) cockpit::glass.getBottom(); y += 7)
            for (int x = (int) cockpit::glass.getCentreX() - 300; x < (int) cockpit::glass.getCentreX() + 300; x += 7)
                if (image.getPixelAt ((int) ((float) x * s), (int) ((float) y * s)).getAlpha() < 16)
                    return juce::Point<float> ((float) x, (float) y);
        return std::nullopt;
    }

    struct Item
    {
        juce::String text;
        bool ticked, enabled;
    };
    // Keeps the menu's order and drops separators. Section headings stay in as items, and submenus
    // are not entered.
    static std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                items.push_back ({ it.getItem().text, it.getItem().isTicked, it.getItem().isEnabled });
        return items;
    }
    // Returns null if no item matches. The pointer goes into items, so a temporary list works only
    // within one expression, as in find (itemsOf (menu), "...")->ticked.
    static const Item* find (const std::vector<Item>& items, const juce::String& text)
    {
        for (const auto& item : items)
            if (item.text == text)
                return &item;
        return nullptr;
    }
    /** Runs the action of the menu item with this text, as a click on it would. */
    static void choose (const juce::PopupMenu& menu, const juce::String& text)
    {
        // An item with the right text but no action is passed over and ends in the failure below.
        // The action runs before this returns, so its effects can be checked straight away.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text && it.getItem().action)
                return it.getItem().action();
        ADD_FAILURE() << "no item " << text;
    }
};

TEST_F (VesperEditorFixture, BuildsTheCockpitWithEachWidgetInItsRectangle)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    EXPECT_NE (dynamic_cast<meridian::vesper::Cockpit*> (editor->picture.get()), nullptr);
    EXPECT_EQ (editor->lever.getBounds(), juce::Rectangle<int> (220, 376, 295, 217));
    EXPECT_EQ (editor->turbo.getBounds(), juce::Rectangle<int> (799, 401, 165, 180));
    EXPECT_EQ (editor->gateFader.getBounds(), juce::Rectangle<int> (146, 828, 20, 75));
    EXPECT_EQ (editor->limiterFader.getBounds(), juce::Rectangle<int> (1506, 828, 20, 75));
    EXPECT_EQ (editor->space.getBounds(), juce::Rectangle<int> (152, 29, 1368, 241));
    // In the sky's own coordinates: board y is 29 + 31 = 60 and the height 210, the same strip the
    // monitor covers.
    EXPECT_EQ (editor->space.windshield, juce::Rectangle<int> (0, 31, 1368, 210));
    EXPECT_EQ (editor->stillSky.getBounds(), juce::Rectangle<int> (152, 29, 1368, 241));
    EXPECT_EQ (editor->monitor.getBounds(), juce::Rectangle<int> (152, 60, 1368, 210));
    EXPECT_EQ (editor->levels().learnGlass.getBounds(), juce::Rectangle<int> (635, 799, 402, 104));
    // Child 0 is drawn first, so the monitor lies over both skies.
    EXPECT_EQ (editor->board.getIndexOfChildComponent (&editor->space), 0);
    EXPECT_EQ (editor->board.getIndexOfChildComponent (&editor->stillSky), 1);
    EXPECT_EQ (editor->board.getIndexOfChildComponent (&editor->monitor), 2);
    EXPECT_TRUE (editor->lever.isVisible() && editor->turbo.isVisible() && editor->gateFader.isVisible());
    // The CPU sky from VESPER_SKY; the default window view is Shape.
    EXPECT_EQ (editor->skyMode, 1);
    EXPECT_EQ (editor->glSky, nullptr);
    EXPECT_TRUE (editor->space.isVisible());
    EXPECT_FALSE (editor->stillSky.isVisible());
    EXPECT_EQ (editor->monitor.view(), 3);
    EXPECT_TRUE (editor->monitor.isVisible());
}

TEST_F (VesperEditorFixture, IsOpaqueAndCoversItsWholeAreaWithAndWithoutBars)
{
    // Opaque, so the window paints nothing behind it: no pixel but in a part-covered last row or
    // column may be left wholly unpainted.
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isOpaque());
    // The board is 1672 by 941. The first size nearly fits it, the second leaves bars of about 88
    // px at the sides, and the third bars of about 62 px above and below.
    for (const auto size : { juce::Point<int> (1024, 576), juce::Point<int> (1200, 576), juce::Point<int> (1024, 700) })
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y);
        // Magenta lies under the editor, so a pixel that is still pure magenta was never painted.
        const auto shot = ::meridian::test::paintComponent (*editor, 1.0f, juce::Colours::magenta);
        int uncovered = 0;
        for (int y = 0; y < shot.getHeight() - 1; ++y)
            for (int x = 0; x < shot.getWidth() - 1; ++x)
                uncovered += shot.getPixelAt (x, y) == juce::Colours::magenta;
        EXPECT_EQ (uncovered, 0);
    }
}

TEST_F (VesperEditorFixture, OpensOnTheDetentTheEnvironmentNames)
{
    // A leading space, a plus sign and trailing text are tolerated; numbers outside 0 to 3 go to
    // the nearest end.
    for (const auto& [text, channel] : std::vector<std::pair<const char*, int>> { { "2", 2 }, { " +1x", 1 }, { "9", 3 }, { "-4", 0 } })
    {
        environment.set ("VESPER_DETENT", juce::String (text));
        auto editor = open();
        ASSERT_NE (editor->engine, nullptr);
        EXPECT_EQ (editor->engine->channels.activeChannel(), channel) << text;
        EXPECT_EQ (editor->lever.detent, channel) << text;
        // Travel runs from 0 to 1 over four channels, so channel 2 is 2 / 3.
        EXPECT_FLOAT_EQ (editor->space.travel, (float) channel / 3.0f) << text;
    }
}

TEST_F (VesperEditorFixture, TheSkyComesFromTheEnvironmentThenTheSetting)
{
    struct Case
    {
        std::optional<juce::String> environment;
        juce::var stored;
        int mode;
    };
    // Modes are 0 for OpenGL, 1 for the CPU stars and 2 for off. The variable wins over the
    // setting and ignores case; "gl" is no value it knows, so the stored "off" decides. The stored
    // word is matched exactly, so "OFF" and "gpu" both fall back to 0.
    for (const auto& c : std::vector<Case> { { juce::String ("CPU"), "off", 1 }, { juce::String ("gl"), "off", 2 },
                                             { juce::String ("Off"), "cpu", 2 }, { std::nullopt, "OFF", 0 }, { std::nullopt, "gpu", 0 } })
    {
        environment.set ("VESPER_SKY", c.environment);
        store ("stars", c.stored);
        auto editor = open();
        EXPECT_EQ (editor->skyMode, c.mode) << c.environment.value_or ("(none)") << " / " << c.stored.toString();
    }
}

TEST_F (VesperEditorFixture, TheWindowSettingPicksTheMonitorView)
{
    // Stored values are clamped to 0 to 5. View 0 hides the monitor and must stop its timer too.
    for (const auto& [stored, view] : std::vector<std::pair<int, int>> { { 9, 5 }, { -1, 0 }, { 1, 1 }, { 0, 0 } })
    {
        store ("window", stored);
        auto editor = open();
        EXPECT_EQ (editor->monitor.view(), view) << stored;
        EXPECT_EQ (editor->monitor.isVisible(), view != 0) << stored;
        EXPECT_EQ (editor->monitor.isTimerRunning(), view != 0) << stored;
    }
}

TEST (VesperEditorViewport, FitsTheBoardAsTheConsoleDoes)
{
    // The smaller of the two ratios sets the scale, and the rest is split evenly: (1000 - 941) / 2
    // = 29.5, rounded to 30, and (2000 - 1672) / 2 = 164.
    auto tall = VesperEditor::viewportFor (1672, 1000);
    EXPECT_FLOAT_EQ (tall.scale, 1.0f);
    EXPECT_EQ (tall.offset, juce::Point<int> (0, 30));
    auto wide = VesperEditor::viewportFor (2000, 941);
    EXPECT_FLOAT_EQ (wide.scale, 1.0f);
    EXPECT_EQ (wide.offset, juce::Point<int> (164, 0));
}

TEST_F (VesperEditorFixture, ADragOnClearGlassSteersAndAClickOpensTheWindowMenu)
{
    auto editor = open();
    editor->setSize (1672, 941);
    const auto start = clearGlassPoint();
    ASSERT_TRUE (start.has_value());
    int menusShown = 0;
    // The seam receives the menu in place of a popup on screen, so the test can count openings.
    editor->showWindowMenuSeam = [&menusShown] (juce::PopupMenu) { ++menusShown; };

    editor->mouseDown (boardEvent (*editor, *start, *start, false));
    ASSERT_TRUE (editor->steering);
    // Steering is measured from the press: 171 units give 0.5, so full steering is at 342, and the
    // 400 below is held at 1.
    editor->mouseDrag (boardEvent (*editor, *start + juce::Point<float> (171.0f, 0.0f), *start, true));
    EXPECT_FLOAT_EQ (editor->dragSteer.load(), 0.5f);
    EXPECT_FLOAT_EQ (editor->space.steer, 0.5f);
    editor->mouseDrag (boardEvent (*editor, *start + juce::Point<float> (400.0f, 0.0f), *start, true));
    EXPECT_FLOAT_EQ (editor->space.steer, 1.0f);
    // The release centres the steering, and as the mouse was dragged it does not count as a click.
    editor->mouseUp (boardEvent (*editor, *start + juce::Point<float> (400.0f, 0.0f), *start, true));
    EXPECT_FALSE (editor->steering);
    EXPECT_FLOAT_EQ (editor->space.steer, 0.0f);
    EXPECT_EQ (menusShown, 0);

    editor->mouseDown (boardEvent (*editor, *start, *start, false));
    editor->mouseUp (boardEvent (*editor, *start, *start, false));
    EXPECT_EQ (menusShown, 1);

    // A press on the frame above the glass is the console's.
    editor->mouseDown (boardEvent (*editor, { 10.0f, 10.0f }, { 10.0f, 10.0f }, false));
    EXPECT_FALSE (editor->steering);
}

TEST_F (VesperEditorFixture, NumberKeysMoveTheLeverAndSwitchTheChannelAtOnce)
{
    auto editor = open();
    // Key '3' means channel 2, as channels count from 0. The false returned for '5' leaves the key
    // for others to handle.
    EXPECT_TRUE (editor->channelKey (juce::KeyPress ('3')));
    EXPECT_EQ (editor->engine->channels.activeChannel(), 2);
    EXPECT_EQ (editor->lever.detent, 2);
    EXPECT_FLOAT_EQ (editor->lever.spring.target, 2.0f);
    EXPECT_EQ (editor->stillSky.channel, 2);
    EXPECT_FALSE (editor->channelKey (juce::KeyPress ('5')));

    // While the hand holds the lever the key is still consumed but changes nothing, so the grip
    // and the channel cannot part.
    editor->lever.grabbed = true;
    EXPECT_TRUE (editor->channelKey (juce::KeyPress ('2')));
    EXPECT_EQ (editor->engine->channels.activeChannel(), 2);
    editor->lever.grabbed = false;

    // An index out of range is ignored here, not clamped as VESPER_DETENT is.
    editor->selectDevice (7);
    EXPECT_EQ (editor->engine->channels.activeChannel(), 2);
    editor->selectDevice (0);
    EXPECT_EQ (editor->engine->channels.activeChannel(), 0);
    EXPECT_EQ (editor->lever.detent, 0);
}

TEST_F (VesperEditorFixture, TheTurboFollowsItsParameterWithoutWritingItBack)
{
    auto editor = open();
    int toggles = 0;
    auto toggle = editor->turbo.onToggle;
    // Counts the calls and passes them on to the editor's own handler, which still has to write
    // the parameter.
    editor->turbo.onToggle = [&toggles, toggle] (bool on)
    {
        ++toggles;
        toggle (on);
    };
    // The switch follows the parameter without calling onToggle. If it did call it, each change
    // from the host would be written back as if the player had made it.
    editor->setTurbo (true);
    EXPECT_FLOAT_EQ (plain (ids::preampBoost), 1.0f);
    EXPECT_TRUE (editor->turbo.switchedOn);
    EXPECT_TRUE (editor->turbo.guardOpen);
    EXPECT_EQ (toggles, 0);
    editor->turbo.onToggle (false);
    EXPECT_FLOAT_EQ (plain (ids::preampBoost), 0.0f);
    EXPECT_FALSE (editor->turbo.switchedOn);
}

TEST_F (VesperEditorFixture, TheCornerFadersSpanTheirRanges)
{
    auto editor = open();
    auto* gate = processor->parameterState().getParameter (ids::gateThreshold);
    // Sent as a host would send it, in 0 to 1. With -70 at the bottom and -55 half way, a linear
    // fader is full at -40, so -20 reads as 1.
    gate->setValueNotifyingHost (gate->convertTo0to1 (-55.0f));
    EXPECT_NEAR (editor->gateFader.getValue(), 0.5f, 1.0e-4f);
    gate->setValueNotifyingHost (gate->convertTo0to1 (-20.0f));
    EXPECT_FLOAT_EQ (editor->gateFader.getValue(), 1.0f);
    // The change sits between start and end, as in a real drag, so the host sees one gesture.
    editor->gateFader.onGestureStart();
    editor->gateFader.onChange (0.0f);
    editor->gateFader.onGestureEnd();
    EXPECT_NEAR (plain (ids::gateThreshold), -70.0f, 1.0e-3f);
}

TEST_F (VesperEditorFixture, TheWindowAndStarsMenuFollowsTheSkyAndItsFailure)
{
    auto editor = open();
    juce::PopupMenu menu;
    editor->addWindowSections (menu);
    auto items = itemsOf (menu);
    ASSERT_NE (find (items, "Stars only"), nullptr);
    EXPECT_TRUE (find (items, "Shape")->ticked);
    EXPECT_EQ (find (items, "Full screen"), nullptr); // not the stand-alone app here
    EXPECT_TRUE (find (items, "CPU")->ticked);
    EXPECT_FALSE (find (items, "Lit by the guitar")->enabled);

    // Mode 2 swaps the moving sky for the still picture and stores the choice.
    editor->setSkyMode (2);
    EXPECT_FALSE (editor->space.isVisible());
    EXPECT_TRUE (editor->stillSky.isVisible());
    EXPECT_EQ (quillmark::appkit::SettingsStore::forProductKey ("VesperAmp").get ("stars", {}).toString(), "off");

    // Stands in for a failed context: the wish stays OpenGL, yet the CPU stars run and the menu
    // ticks what is running.
    editor->glUnavailable = true;
    editor->skyMode = 0;
    editor->applySky();
    EXPECT_EQ (editor->glSky, nullptr);
    EXPECT_TRUE (editor->space.isVisible());
    juce::PopupMenu failed;
    editor->addWindowSections (failed);
    items = itemsOf (failed);
    // juce::String reads a plain char literal as ASCII, so the dash has to come in through
    // CharPointer_UTF8.
    const auto* gl = find (items, juce::String (juce::CharPointer_UTF8 ("OpenGL \xe2\x80\x94 not available here")));
    ASSERT_NE (gl, nullptr);
    EXPECT_FALSE (gl->enabled);
    EXPECT_TRUE (find (items, "CPU")->ticked);
    EXPECT_FALSE (find (items, "Lit by the guitar")->enabled);
}
} // namespace

namespace
{
TEST_F (VesperEditorFixture, AGlSkyThatFailsLateHandsOverToTheCpuStars)
{
    // With no variable set, the "opengl" stored by SetUp decides.
    environment.set ("VESPER_SKY", std::nullopt);
    auto editor = open();
    ASSERT_EQ (editor->skyMode, 0);
    ASSERT_NE (editor->glSky, nullptr);
    EXPECT_TRUE (editor->glSky->ear && editor->glSky->lit); // both before the context attaches
    EXPECT_FALSE (editor->space.isVisible());
    EXPECT_FALSE (editor->stillSky.isVisible());

    // The pulse reports a failure whenever it notices one, after the first 800 ms too.
    ASSERT_TRUE (editor->glPulse.onFailed);
    // Called by hand, so the handover is tested without waiting for a real context to fail. The
    // handler drops the OpenGL sky and shows the CPU one before it returns.
    editor->glPulse.onFailed();
    EXPECT_TRUE (editor->glUnavailable);
    EXPECT_EQ (editor->glSky, nullptr);
    EXPECT_TRUE (editor->space.isVisible());
    EXPECT_EQ (editor->effectiveSkyMode(), 1);
    // The failure is remembered: choosing OpenGL again does not build a new sky.
    editor->setSkyMode (0);
    EXPECT_EQ (editor->glSky, nullptr);
}
} // namespace

namespace
{
TEST_F (VesperEditorFixture, TheTurboMenuOffersTheOutputBoostLevels)
{
    auto editor = open();
    std::optional<juce::PopupMenu> shown;
    editor->showTurboMenuSeam = [&shown] (juce::PopupMenu menu) { shown = std::move (menu); };
    ASSERT_TRUE (editor->turbo.onMenu);
    editor->turbo.onMenu();
    ASSERT_TRUE (shown.has_value());
    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it (*shown); it.next();)
        texts.push_back (it.getItem().text);
    EXPECT_EQ (texts, (std::vector<juce::String> { "TURBO OUTPUT", "-3 dB", "0 dB", "+3 dB", "+6 dB", "+9 dB" }));
    const auto opening = (int) std::lround (plain (ids::outBoost));
    // Exactly the item of the current level is ticked. Only positive levels need a sign added: 3
    // gives "+3 dB", while -3 brings its own. The heading matches no level and stays unticked.
    for (const auto& item : itemsOf (*shown))
        EXPECT_EQ (item.ticked, item.text == (opening > 0 ? "+" : "") + juce::String (opening) + " dB") << item.text;

    choose (*shown, "+6 dB");
    EXPECT_FLOAT_EQ (plain (ids::outBoost), 6.0f);
    // Built anew, because the menu caught earlier keeps the ticks it was made with.
    const auto again = itemsOf (editor->turboMenu());
    EXPECT_TRUE (find (again, "+6 dB")->ticked);
    EXPECT_FALSE (find (again, "+3 dB")->ticked);
}

TEST_F (VesperEditorFixture, LitByTheGuitarTurnsTheChainsEarOnAndOffAtOnce)
{
    environment.set ("VESPER_SKY", std::nullopt); // OpenGL, where the choice is offered
    auto& flag = *viewLitByGuitar (vesperProduct());
    // The flag lives outside the processor, so it is put back for later tests, also when an ASSERT
    // leaves this one early.
    struct Restore
    {
        std::atomic<bool>& flag;
        const bool before;
        ~Restore() { flag = before; }
    } restore { flag, flag.load() };
    flag = false;
    auto editor = open();
    processor->prepareToPlay (48000.0, 256);
    const auto playLoudBlock = [this]
    {
        // processBlock uses one buffer for input and output, so it needs the larger of the two
        // channel counts.
        juce::AudioBuffer<float> buffer (std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), 256);
        // 256 steps of 0.03 make 7.68 radians, more than one full turn of 6.28, so the block
        // reaches its peak of 0.5.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, 0.5f * std::sin ((float) i * 0.03f));
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    };

    juce::PopupMenu menu;
    editor->addWindowSections (menu);
    ASSERT_TRUE (find (itemsOf (menu), "Lit by the guitar")->enabled);
    EXPECT_FALSE (find (itemsOf (menu), "Lit by the guitar")->ticked);
    choose (menu, "Lit by the guitar");
    EXPECT_TRUE (flag.load());
    EXPECT_TRUE ((bool) quillmark::appkit::SettingsStore::forProductKey ("VesperAmp").get ("view_lit_by_guitar", false));
    playLoudBlock();
    EXPECT_NEAR (processor->takeHeardLevel(), 0.5f, 0.01f);

    juce::PopupMenu lit;
    editor->addWindowSections (lit);
    EXPECT_TRUE (find (itemsOf (lit), "Lit by the guitar")->ticked);
    choose (lit, "Lit by the guitar");
    EXPECT_FALSE (flag.load());
    playLoudBlock();
    // A peak cannot be negative, so -1 says that nothing was measured, even though a loud block
    // was just played.
    EXPECT_EQ (processor->takeHeardLevel(), -1.0f);
}
} // namespace
