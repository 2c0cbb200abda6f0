#include "face/console/Console.h"

#include "appkit/SettingsStore.h"
#include "appkit/StandaloneHost.h"
#include "face/about/AboutTheProduct.h"
#include "face/console/ConsoleStage.h"
#include "face/console/ConsoleStatus.h"
#include "face/console/ValueWords.h"
#include "face/text/FaceTypeface.h"
#include "face/panels/MissingFileBanner.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/Palette.h"
#include "resources/ParameterIds.h"
#include "resources/ProductTable.h"
#include "resources/SettingsKeys.h"

namespace meridian::face
{
namespace
{
constexpr float legendPx = 21.2265625f;
const juce::Colour clipRed { 0xffff4646u };

juce::Rectangle<float> centredOn (juce::Point<float> centre, float w, float h)
{
    return { centre.x - w / 2.0f, centre.y - h / 2.0f, w, h };
}

juce::Colour darkened (juce::Colour c, float amount)
{
    const float f = 1.0f / (1.0f + amount);
    return juce::Colour::fromFloatRGBA (c.getFloatRed() * f, c.getFloatGreen() * f, c.getFloatBlue() * f, c.getFloatAlpha());
}

float exchangeFlag (const std::atomic<bool>& flag)
{
    // The lamp clears the flag it reads, so a clip between two ticks shows once.
    return const_cast<std::atomic<bool>&> (flag).exchange (false, std::memory_order_relaxed) ? 1.0f : 0.0f;
}

/** The gate's attenuation over 20 dB; dark while the gate is off, whose gain nobody publishes. */
float gateLampLevel (const dsp::ChainMeters& meters, const std::atomic<float>* gateOn)
{
    if (gateOn != nullptr && gateOn->load (std::memory_order_relaxed) < 0.5f)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, meters.gateLevelDb.load (std::memory_order_relaxed) / -20.0f);
}

juce::MemoryBlock markBytes (const ConsoleLook& look)
{
    return juce::MemoryBlock (look.mark.toRawUTF8(), look.mark.getNumBytesAsUTF8());
}

const juce::Image* artOrNull (const juce::Image& image) { return image.isValid() ? &image : nullptr; }

bool readBool (const juce::var& v, bool fallback)
{
    if (v.isBool())
        return static_cast<bool> (v);
    if (v.isInt() || v.isInt64())
        return static_cast<int> (v) == 1 ? true : (static_cast<int> (v) == 0 ? false : fallback);
    return fallback;
}
} // namespace

Console::Console (AmpProcessor& processorIn, std::unique_ptr<Picture> pictureIn, const Places& placesIn, const Look& lookIn)
    : juce::AudioProcessorEditor (processorIn),
      processor (processorIn),
      engine (dynamic_cast<channels::Engine*> (processorIn.getEngine())),
      places (placesIn),
      look (lookIn),
      picture (std::move (pictureIn)),
      driveKnob (artOrNull (look.driveKnob.image), look.driveKnob.pointerInner, look.driveKnob.pointerOuter, look.driveKnob.pointerWidth),
      reverbLegend (legendPx), cabLegend (legendPx), delayTitle (legendPx), delayDivision (legendPx), delayBpm (legendPx),
      inFader (look.faderCap), outFader (look.faderCap),
      inMeter ([&m = processorIn.meters()] { return m.inputLevelDb.load (std::memory_order_relaxed); }),
      outMeter ([&m = processorIn.meters()] { return m.outputLevelDb.load (std::memory_order_relaxed); }),
      inClipLamp (look.lamps[0], [&m = processorIn.meters()] { return exchangeFlag (m.inputClip); }, 1000.0, 500.0),
      outClipLamp (look.lamps[1], [&m = processorIn.meters()] { return exchangeFlag (m.outputClip); }, 1000.0, 500.0),
      gateLamp (look.lamps[2], [&m = processorIn.meters(), on = processorIn.parameterState().getRawParameterValue (ids::gateOn)]
                { return gateLampLevel (m, on); }, 150.0, 350.0),
      limiterLamp (look.lamps[3], [&m = processorIn.meters()] { return juce::jlimit (0.0f, 1.0f, m.limiterReductionDb.load (std::memory_order_relaxed) / -3.0f); }, 300.0, 400.0),
      gateDoor (legendPx), limiterDoor (legendPx),
      tunerFace (&processorIn.getNeedle(), &processorIn.getStrobe()),
      gateLearner (processorIn.parameterState(), processorIn.inputLevelValue()),
      learnGlass (gateLearner),
      versionLegend (legendPx),
      versionBadge (processorIn.getUpdateChecker(),
                    aboutTheProduct (processorIn.getProduct().keyText(), processorIn.wrapperType == juce::AudioProcessor::wrapperType_Standalone,
                                     markBytes (look)),
                    juce::AudioProcessor::getWrapperTypeDescription (processorIn.wrapperType)),
      loadLegend (places.readingPx),
      memoryLegend (places.readingPx),
      presetLegend (legendPx),
      bindings (processorIn.parameterState())
{
    if (auto* host = quillmark::appkit::StandaloneHost::currentHolder)
        host->installInputPicker(); // once per process, and only in the stand-alone program

    auto& history = processor.getHistory();
    history.beginTransaction(); // the bindings' first updates record no undo step

    nameTag.setInterceptsMouseClicks (false, false);
    tapTimeout.onExpiry = [this] { endTapRun(); };
    readSettings();
    if (engine != nullptr)
        engine->prepareForEditor();
    firstStandaloneRun();

    addAndMakeVisible (board);
    board.setBounds (0, 0, (int) StageFit::stageWidth, (int) StageFit::stageHeight);
    fillCaptions();
    board.addAndMakeVisible (*picture);
    picture->setBounds (board.getLocalBounds());
    picture->setInterceptsMouseClicks (false, false);

    buildControls();
    placeControls();
    applyInk();
    wireLegends();
    bindControls();
    wireControls();

    history.onChanged = [this] { refreshHistory(); };
    refreshHistory();
    if (engine != nullptr)
        engine->onChannelChanged = [this] { channelChanged(); };
    cabinetsChanged();
    exportWhenAsked();

    timerCallback();
    startTimerHz (4);
    pulse.onTick = [this] { pollMidi(); };
    pulse.startTimerHz (100);

    board.addMouseListener (this, false);
    setWantsKeyboardFocus (true);
    focusRequest.onExpiry = [this]
    {
        if (isShowing())
            grabKeyboardFocus();
    };
    focusRequest.startTimer (300);

    board.addChildComponent (nameTag);
    setResizable (true, true);
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (StageFit::stageWidth / StageFit::stageHeight);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setSize (startWidth, startHeight);

    spriteList = { { "knob-drive", look.driveKnob.image }, { "knob-tone", look.toneKnob.image },
                   { "slider-cap", look.sliderCap }, { "fader-cap", look.faderCap } };
    for (size_t i = 0; i < look.lamps.size(); ++i)
        if (look.lamps[i].isValid())
            spriteList.emplace_back ("lamp-" + juce::String ((int) i), look.lamps[i]);

    if (engine != nullptr)
        new MissingFileBanner (*this, [this, pictures = look.pictureNotice] // deleted with the console
        {
            const auto missing = missingFileText (processor);
            return missing.isNotEmpty() ? missing : pictures;
        });

    history.endTransaction();
}

Console::~Console()
{
    processor.getHistory().onChanged = nullptr;
    if (engine != nullptr)
        engine->onChannelChanged = nullptr;
    endTapRun();
    setFullScreen (false);
    stopTimer();
    pulse.stopTimer();
    tapTimeout.stopTimer();
    // The tone knobs' slots call their attachments: clear them before the attachments go.
    for (auto& k : toneKnobs)
        k->onGestureStart = k->onGestureEnd = nullptr, k->onChange = nullptr;
    for (auto& a : knobAttachments)
        a.reset();
    bindings.watchers.clear();
}

void Console::readSettings()
{
    auto& store = quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText());
    driveSteps = readBool (store.get (consoleKeys::drive_steps, false), false);
}

bool Console::isStandalone() const
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

bool Console::isDrawnCabinetMode() const { return engine == nullptr || engine->usesCabinetSlots(); }

void Console::firstStandaloneRun()
{
    auto* host = quillmark::appkit::StandaloneHost::currentHolder;
    auto* settings = host != nullptr ? host->standaloneSettings() : nullptr;
    if (settings == nullptr || settings->containsKey ("stereoSpaceSet"))
        return;
    settings->setValue ("stereoSpaceSet", true);
    bindings.write (ids::stereoMode, 2.0f);
}

void Console::fillCaptions()
{
    const auto key = processor.getProduct().keyText();
    if (const auto* info = findProductInfo (key))
    {
        picture->makerName = info->vendor().toUpperCase();
        picture->modelName = splitCamelCase (info->displayName());
    }
    else
    {
        picture->makerName = "TOLLAND ROOK";
        picture->modelName = splitCamelCase (key);
    }
}

void Console::buildControls()
{
    board.addAndMakeVisible (driveKnob);
    for (int i = 0; i < 6; ++i)
    {
        toneKnobs[(size_t) i] = std::make_unique<ArtKnob> (artOrNull (look.toneKnob.image), look.toneKnob.pointerInner,
                                                           look.toneKnob.pointerOuter, look.toneKnob.pointerWidth);
        hoverSpots[(size_t) i] = std::make_unique<HoverSpot>();
        board.addChildComponent (*toneKnobs[(size_t) i]);
        board.addChildComponent (*hoverSpots[(size_t) i]);
        toneKnobs[(size_t) i]->onHover = hoverSpots[(size_t) i]->onHover = [this, i] (bool in) { showKnobCaption (i, in); };
    }
    for (int i = 0; i < 8; ++i)
    {
        keys[(size_t) i] = std::make_unique<PushButton> (i == 0 ? "HIGHPASS" : (i == 1 ? "LOWPASS" : ""));
        board.addChildComponent (*keys[(size_t) i]);
        keys[(size_t) i]->onHover = [this, i] (bool in) { showKeyCaption (i, in); };
    }
    if (places.hasCabFilters)
    {
        const float w = places.cabFilterWidth > 0.0f ? places.cabFilterWidth : places.keySize;
        const float h = places.cabFilterHeight > 0.0f ? places.cabFilterHeight : places.keySize;
        for (int i = 0; i < 2; ++i)
        {
            keys[(size_t) i]->setBounds (stageBounds (centredOn (places.keys[(size_t) i], w, h)));
            keys[(size_t) i]->setVisible (true);
            switchLabels[(size_t) i] = keys[(size_t) i]->name;
        }
    }

    static const char* const holeNames[] = { "UNDO", "REDO", "A", "B", "C", "D" };
    for (int i = 0; i < 6; ++i)
    {
        auto& key = historyKeys[(size_t) i];
        key = std::make_unique<PushButton> (holeNames[i]);
        key->toggles = false;
        board.addAndMakeVisible (*key);
        const auto r = places.holeRects[(size_t) i];
        key->setBounds (stageBounds (r.getWidth() > 0.0f && r.getHeight() > 0.0f
                                    ? r
                                    : centredOn (places.holes[(size_t) i], places.holeKeySize, places.holeKeySize)));
    }
    historyKeys[0]->onClick = [this] { undo(); };
    historyKeys[1]->onClick = [this] { redo(); };
    for (int r = 0; r < 4; ++r)
    {
        historyKeys[(size_t) r + 2]->onClick = [this, r] { selectRegister (r); };
        historyKeys[(size_t) r + 2]->onPopup = [this, r] { showRegisterMenu (r); };
    }

    const int cabSteps = engine != nullptr ? std::max (2, engine->channels.irLibrary.files().size()) : 2;
    const auto orange = facePalette::orange;
    reverbSlider = std::make_unique<PlateSlider> (look.sliderCap, darkened (orange, 0.3f), orange, 0);
    delaySlider = std::make_unique<PlateSlider> (look.sliderCap, facePalette::violet, orange, 0);
    cabSlider = std::make_unique<PlateSlider> (look.sliderCap, darkened (orange, 0.3f), orange, cabSteps);
    PlateSlider* sliders[] = { reverbSlider.get(), delaySlider.get(), cabSlider.get() };
    for (int i = 0; i < 3; ++i)
    {
        sliders[i]->capAngle = places.sliderCapAngle;
        sliders[i]->capWidth = places.sliderCapLength;
        sliders[i]->glowColour = look.handLight;
        board.addChildComponent (*sliders[i]);
        sliders[i]->setVisible (places.hasEffects);
        sliders[i]->setBounds (stageBounds (places.sliders[(size_t) i]));
    }
}

void Console::placeControls()
{
    driveKnob.setBounds (stageBounds (places.drive));
    for (auto* fader : { &inFader, &outFader })
    {
        fader->capWidth = places.faderCapLength;
        fader->capHeightScale = places.faderCapSquash;
        fader->glowColour = look.handLight;
        board.addAndMakeVisible (*fader);
    }
    inFader.setBounds (stageBounds (places.inFader));
    outFader.setBounds (stageBounds (places.outFader));
    for (auto* meter : { &inMeter, &outMeter })
    {
        meter->dotCount = places.meterDotCount;
        meter->dotSize = places.meterDotSize;
        board.addAndMakeVisible (*meter);
    }
    inMeter.setBounds (stageBounds (places.inMeter));
    outMeter.setBounds (stageBounds (places.outMeter));
    board.addAndMakeVisible (tunerFace);
    tunerFace.setBounds (stageBounds (places.tuner));
    Lamp* lamps[] = { &inClipLamp, &outClipLamp, &gateLamp, &limiterLamp };
    for (int i = 0; i < 4; ++i)
    {
        lamps[i]->dotSize = places.lampDot;
        lamps[i]->colour = i < 2 ? clipRed : facePalette::orange;
        board.addAndMakeVisible (*lamps[i]);
        lamps[i]->setBounds (stageBounds (places.lamps[(size_t) i]));
    }

    // The emblem: the outline's box grown by 6, in whole units.
    juce::Path outline;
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
    emblem.setBounds (juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (box.getX()), (int) std::floor (box.getY()),
                                                                (int) std::ceil (box.getRight()), (int) std::ceil (box.getBottom())));
    emblem.onClick = [this]
    {
        if (const auto* info = findProductInfo (processor.getProduct().keyText()))
            juce::URL (info->pageUrl()).launchInDefaultBrowser();
    };

    board.addChildComponent (learnGlass);
    learnGlass.setBounds (stageBounds (places.tuner));
}

juce::Colour Console::readingColour (juce::Colour first) const
{
    return consoleStatus::readingColour (first, places.readingColour, look.ink);
}

void Console::applyInk()
{
    const auto& ink = look.ink;
    Legend* legends[] = { &reverbLegend, &cabLegend, &delayTitle, &delayDivision, &delayBpm, &gateDoor,
                          &limiterDoor, &versionLegend, &loadLegend, &memoryLegend, &presetLegend };
    for (auto* l : legends)
    {
        l->labelColour = ink.words;
        l->valueColour = ink.values;
        l->etchColour = ink.edge;
        l->glowColour = ink.shade;
        l->thickness = ink.weight;
    }
    gateDoor.thickness = limiterDoor.thickness = ink.weight * 1.6f;
    delayTitle.labelColour = ink.state;
}

void Console::placeDoor (Legend& door, juce::Rectangle<float> bounds, float angle)
{
    door.valueColour = look.ink.words.withAlpha (std::max (look.ink.leastAlpha, 0.85f));
    door.squeezeToFit = places.doorWordsFit;
    board.addAndMakeVisible (door);
    door.setBounds (stageBounds (bounds));
    // A NaN or infinite angle would make the door vanish: it stands upright instead.
    if (std::isfinite (angle) && angle != 0.0f)
        door.setTransform (juce::AffineTransform::rotation (angle, bounds.getCentreX(), bounds.getCentreY()));
}

void Console::wireLegends()
{
    reverbLegend.label = "REVERB";
    reverbLegend.onClick = [this] { showReverbMenu(); };
    delayTitle.label = "DELAY";
    delayTitle.onClick = [this] { tapTempo(); };
    delayTitle.onHover = [this] (bool in)
    {
        const auto b = delayTitle.getBounds().toFloat();
        nameTag.say (in ? (tapMode ? "TAP TEMPO" : "HOST TEMPO") : "", { b.getCentreX(), b.getY() - 22.0f });
    };
    delayDivision.onClick = [this] { showDelayDivisionMenu(); };
    delayBpm.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    cabLegend.setInterceptsMouseClicks (false, false);

    Legend* sliderLegends[] = { &reverbLegend, &delayTitle, &cabLegend };
    for (int i = 0; i < 3; ++i)
    {
        board.addChildComponent (*sliderLegends[i]);
        sliderLegends[i]->setVisible (places.hasEffects);
        sliderLegends[i]->setBounds (stageBounds (places.sliderNames[(size_t) i]));
    }
    // The DELAY row: title, division and tempo share the second name place.
    const auto row = places.sliderNames[1];
    delayTitle.setBounds (stageBounds (row.withWidth (row.getWidth() * 0.4f)));
    for (auto [legend, from, width] : { std::tuple { &delayDivision, 0.4f, 0.3f }, std::tuple { &delayBpm, 0.7f, 0.3f } })
    {
        board.addChildComponent (*legend);
        legend->setVisible (places.hasEffects);
        legend->setBounds (stageBounds (row.withX (row.getX() + row.getWidth() * from).withWidth (row.getWidth() * width)));
    }
    cabSlider->onPopup = [this] { isDrawnCabinetMode() ? showDrawnCabs() : showCabs(); };
    cabSlider->onStep = [this] (int) { refreshCabLegend(); };

    versionLegend.valueColour = readingColour (places.versionColour);
    versionLegend.upperCase = false;
    versionLegend.label = {};
    versionLegend.value = "v" + juce::String::fromUTF8 (processor.getProduct().version.data(), (int) processor.getProduct().version.size());
    versionLegend.onClick = [this] { showAbout(); };
    versionBadge.typeface = faceTypeface();
    addChildComponent (versionBadge);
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
    memoryLegend.setInterceptsMouseClicks (false, false);
    board.addChildComponent (memoryLegend);
    memoryLegend.setBounds (stageBounds (places.memory));

    presetLegend.labelColour = presetLegend.valueColour = readingColour();
    presetLegend.squeezeToFit = places.presetTwoLines && places.readingsFit;
    presetLegend.label = places.presetTwoLines ? "PRESET" : "";
    presetLegend.value = places.presetTwoLines ? "" : "PRESET";
    presetLegend.onClick = [this] { showPresetMenu(); };
    board.addAndMakeVisible (presetLegend);
    presetLegend.setBounds (stageBounds (places.preset));

    gateDoor.value = "GATE";
    gateDoor.onClick = [this] { showGateMenu(); };
    placeDoor (gateDoor, places.gateDoor, places.gateDoorAngle);
    limiterDoor.value = places.limiterWord;
    limiterDoor.onClick = [this] { showOutputMenu(); };
    placeDoor (limiterDoor, places.limiterDoor, places.limiterDoorAngle);
}

void Console::bindControls()
{
    bindings.watchers.push_back (bindings.attach (driveKnob, ids::preampGain));
    if (bindings.watchers.back() == nullptr)
        bindings.watchers.pop_back();
    driveKnob.onPopup = [this] { showDriveMenu(); };
    if (places.hasEffects)
    {
        bindings.attach (*reverbSlider, ids::reverbMix);
        bindings.attach (*delaySlider, ids::delayMix);
    }
    bindings.attach (outFader, ids::outTrim);
    bindings.attach (inFader, ids::inTrim);
    inFader.onPopup = [this] { showInputMenu(); };
    outFader.onPopup = [this] { showOutputMenu(); };
    bindings.watchParameter (ids::cabOn, [this] (float) { refreshCabLegend(); });
    bindings.watchParameter (ids::tunerOn, [this] (float) { refreshTunerFace(); });
    bindings.watchParameter (ids::tunerMute, [this] (float) { refreshTunerFace(); });
    refreshTunerFace();
    auto say = [this] (const juce::String& text, juce::Point<float> at) { nameTag.say (text, at); };
    sayLeverAs (inFader, "INPUT", [this] { return leverText (bindings.plainValue (ids::inTrim)); }, say);
    sayLeverAs (outFader, "OUTPUT", [this] { return leverText (bindings.plainValue (ids::outTrim)); }, say);

    if (places.hasCabFilters)
    {
        bindings.bindButton (*keys[0], ids::cabHpfOn);
        bindings.bindButton (*keys[1], ids::cabLpfOn);
    }
    for (int slot = 2; slot < 8; ++slot)
        keys[(size_t) slot]->onToggle = [this, slot] (bool on) { switchToggled (slot, on); };
    for (const char* id : ids::preampSelectors)
        bindings.watchParameter (id, [this] (float) { refreshFace(); });
}

void Console::undo()
{
    endTapRun();
    processor.getHistory().undo();
}

void Console::redo()
{
    endTapRun();
    processor.getHistory().redo();
}

void Console::selectRegister (int index)
{
    endTapRun();
    processor.getHistory().selectSnap (index);
}

void Console::toggleGate()
{
    endTapRun();
    bindings.writeBare (ids::gateOn, bindings.plainValue (ids::gateOn) > 0.5f ? 0.0f : 1.0f);
    const auto door = places.gateDoor;
    sayForAMoment ({ door.getCentreX(), door.getY() - 22.0f }, bindings.plainValue (ids::gateOn) > 0.5f ? "GATE ON" : "GATE OFF");
}

void Console::sayForAMoment (juce::Point<float> at, const juce::String& text)
{
    nameTag.say (text, at);
    ++sayCount;
    // Restarting the one timer keeps the latest bubble up for its full 1.5 s.
    bubbleTimeout.onExpiry = [this] { nameTag.say ({}, {}); };
    bubbleTimeout.startTimer (1500);
}

bool Console::keepSetting (const juce::Identifier& key, const juce::var& value)
{
    if (quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText()).set (key, value))
        return true;
    sayForAMoment ({ StageFit::stageWidth / 2.0f, StageFit::stageHeight / 2.0f }, "SETTING NOT KEPT");
    return false;
}

void Console::toggleTuner()
{
    if (processor.parameterState().getParameter (ids::tunerOn) != nullptr)
        bindings.write (ids::tunerOn, bindings.plainValue (ids::tunerOn) > 0.5f ? 0.0f : 1.0f);
}

void Console::refreshHistory()
{
    auto& history = processor.getHistory();
    const auto& slot = history.currentSlot();
    const bool canUndo = ! slot.undo.empty(), canRedo = ! slot.redo.empty();
    const int active = history.active;
    for (int r = 0; r < 4; ++r)
        historyKeys[(size_t) r + 2]->setLit (r == active);
    if (canUndo != picture->canUndo || canRedo != picture->canRedo || active != picture->activeRegister)
    {
        picture->canUndo = canUndo;
        picture->canRedo = canRedo;
        picture->activeRegister = active;
        picture->repaint (picture->pictureArea());
    }
    scheduleResync();
}

void Console::refreshTunerFace()
{
    const bool on = bindings.plainValue (ids::tunerOn) > 0.5f;
    const bool mute = on && bindings.plainValue (ids::tunerMute) > 0.5f;
    if (on == tunerFace.isOn && mute == tunerFace.isMuted)
        return;
    tunerFace.isOn = on;
    tunerFace.isMuted = mute;
    tunerFace.repaint();
}

void Console::showSheet (std::unique_ptr<juce::Component> content)
{
    currentSheet.reset();
    currentSheet = std::make_unique<Sheet> (std::move (content));
    currentSheet->onClose = [safe = juce::Component::SafePointer<Console> (this)]
    {
        // Closing from inside the sheet's own handler: let it return first.
        juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr)
                safe->currentSheet.reset();
        });
    };
    addAndMakeVisible (*currentSheet);
    currentSheet->setBounds (getLocalBounds());
}

void Console::showAbout() { versionBadge.showAbout (this); }
} // namespace meridian::face
