// The running console: stage placing, painting, mouse, keys, drops, the status tick and full screen.
#include "face/console/Console.h"

#include "appkit/StandaloneHost.h"
#include "face/console/ConsoleKeys.h"
#include "face/console/ConsoleSections.h"
#include "face/console/ConsoleStage.h"
#include "face/console/SectionTools.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ParameterIds.h"
#include "resources/ProductTable.h"

namespace meridian::face
{
namespace
{
// Left and top edges belong to the rectangle, right and bottom edges do not, so two places that
// touch never both claim a point. With x = 10 and width 20, a point at 10 is inside and one at 30
// is outside.
bool holds (juce::Rectangle<float> r, juce::Point<float> p)
{
    return r.getX() <= p.x && p.x < r.getRight() && r.getY() <= p.y && p.y < r.getBottom();
}
} // namespace

// Fits the fixed-size stage into the window by a transform on the board, so everything on the
// board keeps its stage coordinates. An open sheet lies over the whole console, bars included.
void Console::resized()
{
    const auto fit = StageFit::of (getWidth(), getHeight());
    // Scaling comes before the shift, which keeps the margins in window pixels: at scale 0.5 and
    // margin 100, stage x 300 lands on 250.
    board.setTransform (juce::AffineTransform::scale (fit.scale).translated ((float) fit.marginX, (float) fit.marginY));
    boardPlaced();
    if (currentSheet != nullptr)
        currentSheet->setBounds (getLocalBounds());
}

// Draws just the black bars around the stage, and nothing when the stage fills the window.
void Console::paint (juce::Graphics& g)
{
    const auto fit = StageFit::of (getWidth(), getHeight());
    if (! fit.hasBars (getWidth(), getHeight()))
        return;
    const float w = StageFit::stageWidth * fit.scale, h = StageFit::stageHeight * fit.scale;
    // The area left out is one pixel smaller on each side than the stage, so the black reaches
    // slightly under the board's edge and rounding leaves no gap. The max calls keep a tiny window
    // from giving a negative size.
    g.excludeClipRegion (juce::Rectangle<float> ((float) fit.marginX + 1.0f, (float) fit.marginY + 1.0f,
                                                 std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f))
                             .toNearestInt());
    g.fillAll (juce::Colours::black);
}

void Console::mouseDown (const juce::MouseEvent& event)
{
    // Clicks may come from child components, so the position is converted to the board's
    // coordinates, the ones in which places is written.
    const auto p = event.getEventRelativeTo (&board).position;
    if (event.mods.isPopupMenu())
    {
        // The channel face is asked first; the fixed places follow, and the settings menu is what
        // remains when none of them matches.
        if (event.eventComponent == &board && faceMenuClicked (p))
            return;
        if (holds (places.sliderNames[2], p))
            cabinets().isDrawnCabinetMode() ? showDrawnCabs() : showCabs();
        else if (holds (places.inMeter, p))
            showInputMenu();
        else if (holds (places.outMeter, p))
            showOutputMenu();
        else if (holds (places.tuner, p))
            showTunerMenu();
        else
            showSettingsMenu();
        return;
    }
    // A plain click counts here just when it hit the board itself, whereas the menu click above is
    // accepted from child components too.
    if (event.eventComponent != &board)
        return;
    if (holds (places.tuner, p))
    {
        endTapRun();
        if (places.tunerOpensMenu)
            showTunerMenu();
        else
            levels().toggleTuner();
        return;
    }
    faceClicked (p);
}

// Double-clicking the third lamp starts the gate learner. Both presses have already passed through
// mouseDown by then, so whatever a single click does there has happened before.
void Console::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu() || event.eventComponent != &board)
        return;
    if (holds (places.lamps[2], event.getEventRelativeTo (&board).position))
    {
        endTapRun();
        gateLearner.start();
    }
}

// The window can be found only once the console sits inside it, which is why the title is set
// here. A product without a table entry leaves the window's name alone.
void Console::parentHierarchyChanged()
{
    if (! isStandalone (processor) || findProductInfo (processor.getProduct().keyText()) == nullptr)
        return;
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName (productTitle (processor.getProduct().keyText()));
}

// Works in two rounds. Undo, redo and full screen are settled first; then the channel keys get
// their turn, before the register and gate keys. Returning false lets the key travel on to other
// components.
bool Console::keyPressed (const juce::KeyPress& key)
{
    const auto command = ConsoleKeyCommand::of (key, isFullScreen());
    switch (command.kind)
    {
        case ConsoleKeyCommand::redo: history().redo(); return true;
        case ConsoleKeyCommand::undo: history().undo(); return true;
        case ConsoleKeyCommand::fullScreen: setFullScreen (! isFullScreen()); return true;
        case ConsoleKeyCommand::leaveFullScreen: setFullScreen (false); return true;
        case ConsoleKeyCommand::none:
        // Keys of these two kinds leave at once and never reach channelKey.
        case ConsoleKeyCommand::modified: return false;
        case ConsoleKeyCommand::plain:
        case ConsoleKeyCommand::selectRegister:
        case ConsoleKeyCommand::toggleGate: break;
    }
    // Asked before the two commands below, so a key that channelKey accepts neither selects a
    // register nor toggles the gate.
    if (channelKey (key))
        return true;
    if (command.kind == ConsoleKeyCommand::selectRegister)
    {
        history().selectRegister (command.registerIndex);
        return true;
    }
    if (command.kind == ConsoleKeyCommand::toggleGate)
    {
        toggleGate();
        return true;
    }
    return false;
}

// One cabinet among the dragged files is enough to accept the whole drag. Drawn cabinets take no
// files, so in that mode the drag is turned down before any file is looked at.
bool Console::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (cabinets().isDrawnCabinetMode())
        return false;
    for (const auto& f : files)
        if (CabinetImport::isCabinetDrop (juce::File (f)))
            return true;
    return false;
}

void Console::fileDragEnter (const juce::StringArray&, int, int)
{
    const auto c = places.sliderNames[2];
    nameTag.say ("DROP TO ADD A CABINET", { c.getX() + c.getWidth() / 2.0f, c.getY() - 22.0f });
}

void Console::fileDragExit (const juce::StringArray&) { nameTag.say ({}, {}); }

void Console::filesDropped (const juce::StringArray& files, int, int)
{
    // After a drop the exit callback may not come, so the caption is cleared here as well.
    nameTag.say ({}, {});
    addCabinets (files);
}

// An index outside the channel list is ignored. The face is refreshed last because it reads the
// active channel, which selectChannel has to change first.
void Console::selectDevice (int index)
{
    if (engine == nullptr || index < 0 || index >= engine->channels.numChannels())
        return;
    endTapRun();
    engine->selectChannel (index);
    refreshChannelFace();
}

void Console::addWindowSections (juce::PopupMenu& menu)
{
    if (! isStandalone (processor))
        return;
    menu.addSectionHeader ("WINDOW");
    // The menu may answer after the console is gone, hence the SafePointer. The full screen state
    // is read again at the click, not taken from when the menu was built.
    menu.addItem ("Full screen", true, isFullScreen(), [safe = juce::Component::SafePointer<Console> (this)]
    {
        if (safe != nullptr)
            safe->setFullScreen (! safe->isFullScreen());
    });
}

// The shared tick for effects and status; ConsoleHost::statusTick runs it too, outside the timer.
void Console::timerCallback()
{
    effects().tick();
    status().tick();
}

bool Console::isFullScreen() const noexcept { return sections->fullScreen; }

// Enters or leaves full screen for the standalone window. Entering stores the title bar height and
// window position, and leaving puts back the height and stores the position in the settings. A
// call that changes nothing, finds no window or runs inside a host returns early.
void Console::setFullScreen (bool on)
{
    // Leaving from the destructor: the window may already have let go of its content.
    auto& s = *sections;
    auto* window = ! on && s.fullScreenWindow != nullptr ? s.fullScreenWindow.getComponent()
                                                        : dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent());
    if (window == nullptr || on == s.fullScreen || ! isStandalone (processor))
        return;
    // Switched before the window is touched, so code called by the resizing below already sees the
    // new state.
    s.fullScreen = on;
    s.fullScreenWindow = on ? window : nullptr;
    // The window's Options button is recognised by its text, so the name here has to match the one
    // on the button.
    auto showOptions = [window] (bool shown)
    {
        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Options")
                button->setVisible (shown);
    };
    auto& desktop = juce::Desktop::getInstance();
    if (on)
    {
        // Height and position are read before they are changed; afterwards the normal values could
        // no longer be had from the window.
        s.titleBarHeight = window->getTitleBarHeight();
        window->setTitleBarHeight (0);
        showOptions (false);
        s.windowPosition = window->getPosition();
        // A ratio of 0 means no fixed shape, which lets the window fill a display of any
        // proportions; paint then blackens what the stage leaves over.
        if (auto* c = getConstrainer())
            c->setFixedAspectRatio (0.0);
        setResizeLimits (ConsoleSize::minWidth, ConsoleSize::minHeight, 1073741823, 1073741823);
        desktop.setKioskModeComponent (window, false);
        return;
    }
    // Ratio and size limits return before kiosk mode ends, so they are in force when the window
    // goes back to its normal size.
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (StageFit::stageWidth / StageFit::stageHeight);
    setResizeLimits (ConsoleSize::minWidth, ConsoleSize::minHeight, ConsoleSize::maxWidth, ConsoleSize::maxHeight);
    desktop.setKioskModeComponent (nullptr, true);
    window->setTitleBarHeight (s.titleBarHeight);
    showOptions (true);
    // Passes the present bounds through the constrainer once more, now that the normal limits
    // apply.
    setBoundsConstrained (getBounds());
    auto* standalone = quillmark::appkit::StandaloneHost::currentHolder;
    if (auto* settings = standalone != nullptr ? standalone->standaloneSettings() : nullptr)
    {
        // What is kept is the position from before full screen, not the corner of the full-screen
        // window. Without a standalone holder or settings this step is skipped.
        settings->setValue ("windowX", s.windowPosition.x);
        settings->setValue ("windowY", s.windowPosition.y);
    }
}
} // namespace meridian::face
