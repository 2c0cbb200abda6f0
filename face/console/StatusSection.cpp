/*
 * Runs the console's emblem, version, CPU and memory read-outs and its preset legend with menu.
 * addEmblem and addReadouts set the components up; tick() then polls the processor and the preset
 * store and repaints legends whose content changed. A preset choice goes to PresetMenuModel and
 * comes back as a Next, which followPreset turns into a box whose answer can lead to followPreset
 * again. Without a channel engine there is no preset store, and the preset menu stays empty.
 */
#include "face/console/StatusSection.h"

#include "face/about/AboutTheProduct.h"
#include "face/console/ConsoleStage.h"
#include "face/console/ConsoleStatus.h"
#include "face/console/MenuChoice.h"
#include "face/console/SectionHost.h"
#include "face/console/SectionTools.h"
#include "face/panels/LoadBreakdown.h"
#include "face/text/FaceTypeface.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ProductTable.h"

namespace meridian::face
{
namespace
{
// The byte count leaves out the string's terminating zero, so the block holds the text's UTF-8
// bytes alone.
juce::MemoryBlock markBytes (const ConsoleLook& look)
{
    return juce::MemoryBlock (look.mark.toRawUTF8(), look.mark.getNumBytesAsUTF8());
}

} // namespace

// A null engine leaves `presets` null; refreshPresetLegend and fillPresetMenu test for that before
// they use it.
StatusSection::StatusSection (const SectionContext& context)
    : versionLegend (legendPx),
      versionBadge (context.processor.getUpdateChecker(),
                    aboutTheProduct (context.processor.getProduct().keyText(), isStandalone (context.processor),
                                     markBytes (context.look)),
                    juce::AudioProcessor::getWrapperTypeDescription (context.processor.wrapperType)),
      loadLegend (context.places.readingPx),
      memoryLegend (context.places.readingPx),
      presetLegend (legendPx),
      presets (context.engine != nullptr ? std::make_unique<channels::Presets> (context.processor, context.engine->channels) : nullptr),
      processor (context.processor),
      places (context.places),
      look (context.look),
      host (context.host)
{
}

void StatusSection::addEmblem (juce::Component& board)
{
    // The outline's box grown by 6, in whole units.
    juce::Path outline;
    // The list is flat x, y pairs: six numbers give three points, closed into a triangle. Testing
    // i + 1 keeps a leftover odd number from being read as half a point.
    for (size_t i = 0; i + 1 < places.emblemFace.size(); i += 2)
    {
        const juce::Point<float> p { places.emblemFace[i], places.emblemFace[i + 1] };
        if (i == 0)
            outline.startNewSubPath (p);
        else
            outline.lineTo (p);
    }
    outline.closeSubPath();
    emblem.hitArea = outline;
    emblem.logoArea = places.emblemMark;
    emblem.lampColour = look.emblemLamp;
    emblem.litStyle = look.emblemGlow;
    emblem.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    const auto box = outline.getBounds().expanded (6.0f);
    board.addAndMakeVisible (emblem);
    // Rounding goes outwards so the bounds never cut into the grown box: a left edge of 4.4
    // becomes 4 and a right edge of 56.2 becomes 57.
    emblem.setBounds (juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (box.getX()), (int) std::floor (box.getY()),
                                                                (int) std::ceil (box.getRight()), (int) std::ceil (box.getBottom())));
    emblem.onClick = [this]
    {
        // A product key with no entry in the table makes the click do nothing.
        if (const auto* info = findProductInfo (processor.getProduct().keyText()))
            juce::URL (info->pageUrl()).launchInDefaultBrowser();
    };
}

juce::Colour StatusSection::readingColour (juce::Colour first) const
{
    return consoleStatus::readingColour (first, places.readingColour, look.ink);
}

void StatusSection::addReadouts (juce::Component& board)
{
    // The common ink goes on first, because the lines below replace some of its colours legend by
    // legend.
    for (auto* legend : { &versionLegend, &loadLegend, &memoryLegend, &presetLegend })
        inkLegend (*legend, look.ink);

    versionLegend.valueColour = readingColour (places.versionColour);
    versionLegend.upperCase = false;
    versionLegend.label = {};
    // The length is passed with the pointer, so the version text need not end in a zero byte.
    versionLegend.value = "v" + juce::String::fromUTF8 (processor.getProduct().version.data(), (int) processor.getProduct().version.size());
    versionLegend.onClick = [this] { showAbout(); };
    versionBadge.typeface = faceTypeface();
    // The badge is a child of the editor, not of the board like the legends, and is added hidden.
    host.editor().addChildComponent (versionBadge);
    board.addAndMakeVisible (versionLegend);
    versionLegend.setBounds (stageBounds (places.version));

    loadLegend.labelColour = readingColour();
    loadLegend.alignLeft = true;
    loadLegend.squeezeToFit = places.readingsFit;
    loadLegend.onClick = [this] { showLoadBreakdown(); };
    board.addAndMakeVisible (loadLegend);
    loadLegend.setBounds (stageBounds (places.load));

    memoryLegend.labelColour = memoryLegend.valueColour = readingColour();
    memoryLegend.alignLeft = true;
    memoryLegend.squeezeToFit = places.readingsFit;
    // The memory read-out has no click action, so it lets clicks through to whatever lies beneath.
    // It is added hidden, and tick() shows it once there is a figure above 0.
    memoryLegend.setInterceptsMouseClicks (false, false);
    board.addChildComponent (memoryLegend);
    memoryLegend.setBounds (stageBounds (places.memory));

    presetLegend.labelColour = presetLegend.valueColour = readingColour();
    presetLegend.squeezeToFit = places.presetTwoLines && places.readingsFit;
    // With two lines, "PRESET" is the label and the value waits for the preset's name. With one
    // line, "PRESET" is itself the value, and refreshPresetLegend marks a changed preset by the
    // dot alone.
    presetLegend.label = places.presetTwoLines ? "PRESET" : "";
    presetLegend.value = places.presetTwoLines ? "" : "PRESET";
    presetLegend.onClick = [this] { showPresetMenu(); };
    board.addAndMakeVisible (presetLegend);
    presetLegend.setBounds (stageBounds (places.preset));
}

void StatusSection::tick()
{
    refreshPresetLegend();
    // Relaxed order is enough: the load is a single figure for display, and no other data is read
    // on the strength of it.
    const float load = processor.loadFigures().blockLoad.load (std::memory_order_relaxed);
    const auto colour = consoleStatus::loadColour (load, places.readingColour, look.ink);
    const auto loadText = consoleStatus::loadText (load);
    // Comparing first avoids a repaint when the shown text and colour would stay the same. The
    // label test also catches a legend that has not been filled yet.
    if (colour != loadLegend.valueColour || loadLegend.label != "CPU" || loadLegend.value != loadText)
    {
        loadLegend.valueColour = colour;
        loadLegend.label = "CPU";
        loadLegend.value = loadText;
        loadLegend.repaint();
    }

    // Memory is read on one call in four, at counts 0, 4, 8 and so on, which is about once a
    // second at a 4 Hz tick. Extra calls to tick() move the count on too.
    if (ticks++ % 4 == 0)
    {
        const bool standalone = isStandalone (processor);
        // Outside the stand-alone application the figure is fixed at 0, which hides the legend.
        const double mb = standalone ? consoleStatus::residentMegabytes() : 0.0;
        memoryLegend.setVisible (mb > 0.0);
        const auto text = consoleStatus::memoryText (mb);
        if (mb > 0.0 && (memoryLegend.label != "MEM" || memoryLegend.value != text))
        {
            memoryLegend.label = "MEM";
            memoryLegend.value = text;
            memoryLegend.repaint();
        }
    }
}

void StatusSection::refreshPresetLegend()
{
    if (presets == nullptr)
        return;
    const auto name = places.presetTwoLines ? presets->loadedName() : juce::String ("PRESET");
    const bool changed = presets->isModified();
    if (presetLegend.value == name && presetLegend.dot == changed)
        return;
    presetLegend.value = name;
    presetLegend.dot = changed;
    presetLegend.repaint();
}

void StatusSection::fillPresetMenu (juce::PopupMenu& menu)
{
    if (presets == nullptr)
        return;
    // The item actions share ownership of the model, since they run after this function has
    // returned. Each keeps the model's own id, which differs from the pop-up's number: after the
    // header, the first listed preset is item 2 in the pop-up but 100 in the model.
    auto model = std::make_shared<PresetMenuModel> (*presets);
    for (const auto& item : model->menu().items)
    {
        if (item.kind == MenuModel::Item::header)
            menu.addSectionHeader (item.text);
        else if (item.kind == MenuModel::Item::separator)
            addSeparatorOnce (menu);
        else
            addChoice (menu, host.editor(), item.text, item.ticked, [this, model, id = item.id]
            {
                // An open tap run is ended before the choice acts, so its tempo changes form their
                // own undo step ahead of any preset change.
                host.endTapRun();
                followPreset (model->choose (id));
            }, item.enabled);
    }
}

void StatusSection::showPresetMenu()
{
    juce::PopupMenu menu;
    fillPresetMenu (menu);
    // Without a preset store the menu is empty, and nothing is shown.
    if (menu.getNumItems() > 0)
        host.showMenu (std::move (menu), menuBelow (presetLegend, host.editor()));
}

// Handles one step of a preset dialogue and calls itself with the next. Saving under a taken name
// passes through here as a prompt, a confirmation, then done or a notice. The legend and status
// are refreshed at each step, before any box opens, because the store may just have changed.
void StatusSection::followPreset (PresetMenuModel::Next next)
{
    refreshPresetLegend();
    host.statusTick();
    // A late answer acts only while the console, and with it this section, still exists.
    const juce::Component::SafePointer<juce::Component> alive (&host.editor());
    switch (next.kind)
    {
        case PresetMenuModel::Next::done: return;
        case PresetMenuModel::Next::prompt:
            // The callback is copied out of `next`, which is gone by the time the user answers.
            // `alive` is tested before `this` is used, as the section goes with the editor.
            host.askForText (next.title, next.text, [this, alive, answer = next.onAnswer] (const juce::String& text)
            {
                if (alive != nullptr && answer)
                    followPreset (answer (text));
            });
            return;
        case PresetMenuModel::Next::confirm:
            host.askToConfirm (next.title, next.text, next.actionText, [this, alive, onConfirm = next.onConfirm]
            {
                if (alive != nullptr && onConfirm)
                    followPreset (onConfirm());
            });
            return;
        case PresetMenuModel::Next::notice:
            host.showNotice (next.title, next.text);
            return;
    }
}

void StatusSection::showAbout() { versionBadge.showAbout (&host.editor()); }

void StatusSection::showLoadBreakdown()
{
    // The tap run ends before the sheet opens, so its tempo changes are not left as an open undo
    // step behind it.
    host.endTapRun();
    host.showSheet (std::make_unique<LoadBreakdown> (processor));
}
} // namespace meridian::face
