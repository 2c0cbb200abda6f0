// Renders the whole face headless into <build>/gui-review/ for a person to review, checks every
// place of the web export's description against the render, and compares with the last run.
#include "face/console/ConsoleStage.h"
#include "face/console/LevelsSection.h"
#include "face/console/StatusSection.h"
#include "face/panels/MidiPanel.h"
#include "capture/block/CapturedBlock.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "resources/ParameterIds.h"
#include "tests/review/FacePlaceList.h"
#include "tests/review/ReviewRecord.h"
#include "tests/review/SteadyPlay.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/FaceKit.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/ProductWithFileCabinets.h"
#include "tests/support/TemporaryHome.h"
#include "tools/factory/FactoryFolder.h"
#include "vesper/VesperEditor.h"

#include <webp/decode.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <thread>

namespace
{
using namespace meridian;
using meridian::vesper::VesperEditor;

constexpr const char* undecodableArtOption = "--undecodable-art";
constexpr int smallWidth = face::ConsoleSize::startWidth, smallHeight = face::ConsoleSize::startHeight;
constexpr int largeWidth = face::ConsoleSize::maxWidth, largeHeight = face::ConsoleSize::maxHeight;

juce::String sizeName (int width, int height) { return juce::String (width) + "x" + juce::String (height); }

juce::Image render (juce::Component& editor, int width, int height)
{
    editor.setSize (width, height);
    return test::paintComponent (editor, 1.0f, juce::Colours::black);
}


void setPlain (AmpProcessor& processor, const char* id, float value)
{
    if (auto* p = processor.parameterState().getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** Runs the action of the menu line with this text, looking into sub-menus. */
bool invoke (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();
        if (item.text == text && item.action)
        {
            item.action();
            return true;
        }
    }
    return false;
}

/** The face with its controls, and the same face with only its picture, both without the sky
    and the monitor behind the glass (they move between two paints). The controls that draw
    nothing at rest are lit for it: the lamps at full level, the emblem as when hovered. */
std::pair<juce::Image, juce::Image> faceAndBare (VesperEditor& editor)
{
    std::vector<std::pair<juce::Component*, bool>> shown;
    for (auto* child : editor.board.getChildren())
        shown.emplace_back (child, child->isVisible());
    for (auto* sky : std::initializer_list<juce::Component*> { &editor.space, &editor.stillSky, &editor.monitor })
        sky->setVisible (false);
    face::Lamp* lamps[] = { &editor.levels().inClipLamp, &editor.levels().outClipLamp, &editor.levels().gateLamp, &editor.levels().limiterLamp };
    std::vector<std::function<float()>> levels;
    for (auto* lamp : lamps)
    {
        levels.push_back (lamp->level);
        lamp->level = [] { return 1.0f; };
        lamp->timerCallback();
    }
    const auto glow = editor.status().emblem.glowSpring.value;
    editor.status().emblem.glowSpring.value = 1.0f;

    auto face = test::paintComponent (editor.board, 1.0f, juce::Colours::black);
    for (auto* child : editor.board.getChildren())
        if (child != editor.picture.get())
            child->setVisible (false);
    auto bare = test::paintComponent (editor.board, 1.0f, juce::Colours::black);

    editor.status().emblem.glowSpring.value = glow;
    for (size_t i = 0; i < levels.size(); ++i)
        lamps[i]->level = levels[i];
    for (auto& [child, visible] : shown)
        child->setVisible (visible);
    return { face, bare };
}

/** Checks the editor's face against the description's places for a channel and records the overlay. */
void checkFace (review::ReviewRecord& record, VesperEditor& editor, const juce::var& description, int channel)
{
    const auto& own = editor.places;
    const juce::Point<float> filterKey { own.cabFilterWidth > 0.0f ? own.cabFilterWidth : own.keySize,
                                         own.cabFilterHeight > 0.0f ? own.cabFilterHeight : own.keySize };
    if (channel == 0 && filterKey != juce::Point<float> ((float) description["keySize"], (float) description["keySize"]))
        record.addRemark ("The description's \"keySize\" (" + description["keySize"].toString() + ") is not the size of the filter keys on the face ("
                          + juce::String (filterKey.x) + " x " + juce::String (filterKey.y) + "); the check uses the face's.");
    const auto places = review::facePlaceList (description, channel, filterKey);
    const auto [face, bare] = faceAndBare (editor);
    const auto report = test::checkPlaces (face, bare, places, 1.0f);
    juce::StringArray missing;
    for (const auto& p : report.places)
        if (p.onlyBackground)
            missing.add (p.name);
    juce::String note = juce::String (places.size()) + " places";
    if (! missing.isEmpty())
        note << "; FAIL only background: " << missing.joinIntoString (", ");
    if (report.strayShare >= 0.001f)
        note << "; FAIL stray paint " << juce::String (100.0f * report.strayShare, 2) << " % in x " << report.strayArea.getX()
             << " y " << report.strayArea.getY() << " w " << report.strayArea.getWidth() << " h " << report.strayArea.getHeight();
    if (! report.passed())
    {
        record.countFailure();
        std::cout << "channel " << channel + 1 << ": " << note << "\n";
        if (! note.startsWith ("FAIL"))
            note = "FAIL " + note;
    }
    record.add ("places-ch" + juce::String (channel + 1), test::drawPlaces (face, places, 1.0f, report), note);
}

juce::File exportFolder (const review::ReviewRecord& record) { return record.folder.getChildFile ("export"); }

void startExport (const review::ReviewRecord& record, VesperEditor& editor)
{
    exportFolder (record).deleteRecursively();
    editor.exportForWeb (exportFolder (record));
}

/** The poster run goes on asynchronously and ends with "done.txt". The wait only guards against
    a hang: on a loaded machine the run takes minutes. */
void waitForExport (review::ReviewRecord& record)
{
    const auto done = exportFolder (record).getChildFile ("done.txt");
    for (int waited = 0; ! done.existsAsFile() && waited < 15 * 60000; waited += 100)
        juce::Thread::sleep (100);
    if (! done.existsAsFile())
    {
        record.countFailure();
        record.addRemark ("FAIL the web export wrote no done.txt within 15 minutes");
    }
}

/** Lists the export's posters and returns its description. */
juce::var listExport (review::ReviewRecord& record)
{
    const auto folder = exportFolder (record);
    const auto posters = folder.findChildFiles (juce::File::findFiles, true, "poster*");
    for (const auto& file : posters)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        int width = 0, height = 0;
        const auto known = WebPGetInfo (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize(), &width, &height) != 0;
        record.addFile (file.getRelativePathFrom (record.folder), { width, height }, known ? "poster of the web export" : "FAIL not a WebP image");
        if (! known)
            record.countFailure();
    }
    if (posters.isEmpty())
        record.addRemark ("The web export wrote no posters.");
    auto description = juce::JSON::parse (folder.getChildFile ("places.json"));
    if (! description.isObject())
    {
        record.countFailure();
        record.addRemark ("FAIL the export's places.json could not be read");
    }
    return description;
}

template <typename Editor = juce::AudioProcessorEditor>
std::unique_ptr<Editor> openEditor (AmpProcessor& processor)
{
    // As a host opens it: the processor then knows its editor is open (the tuner and the
    // monitor taps run only while it is).
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* typed = dynamic_cast<Editor*> (editor.get());
    if (typed == nullptr)
        return {};
    editor.release();
    return std::unique_ptr<Editor> (typed);
}

/** The review's steps run on a thread of their own: each step is handed to the message thread
    and waited for, and between steps the framework's timers run as they do in the program. What
    a step plays and draws happens within it, on the review's own clock (SteadyPlay). */
void onMessageThread (const std::function<void()>& task)
{
    juce::WaitableEvent done;
    juce::MessageManager::callAsync ([&] { task(); done.signal(); });
    done.wait();
}

struct Rig
{
    std::unique_ptr<AmpProcessor> processor;
    std::unique_ptr<VesperEditor> editor;
};

void closeRig (Rig& rig)
{
    onMessageThread ([&] {
        rig.editor.reset();
        if (rig.processor != nullptr)
            rig.processor->releaseResources();
        rig.processor.reset();
    });
}

/** Between a change on the face and the step that plays on it, as a host would: silence in a
    fixed number of blocks with a pause after each, so that the processor's timer applies the
    change (a channel's settings, the tuner's mode) and loads and fits the channel's captures,
    and the audio path takes each new part in and fades over to it. Then it goes on, a block a
    look, until no capture job has been out for three looks in a row (at most 30 s). */
void settleAfterChange (review::SteadyPlay& steady, AmpProcessor& processor)
{
    constexpr int fixedBlocks = 400;
    for (int i = 0; i < fixedBlocks; ++i)
    {
        onMessageThread ([&] { steady.rest(); });
        juce::Thread::sleep (1);
    }
    for (int idle = 0, looks = 0; idle < 3 && looks < 300; ++looks)
    {
        bool busy = false;
        onMessageThread ([&] {
            const auto& block = processor.getCapturedBlock();
            busy = block.rig.jobOutstanding || block.fitBusy || ! block.fitQueue.empty();
            steady.rest();
        });
        idle = busy ? 0 : idle + 1;
        juce::Thread::sleep (100);
    }
}

/** The about panel of a copy of the version badge whose build stamp is pinned, so that two
    builds draw the same panel. */
std::unique_ptr<quillmark::appkit::VersionBadge> pinnedBadge (AmpProcessor& processor, VesperEditor& editor)
{
    auto config = editor.status().versionBadge.getConfig();
    config.commit = "00000000";
    config.buildTime = 20270101000000;
    config.dirty = false;
    auto badge = std::make_unique<quillmark::appkit::VersionBadge> (
        processor.getUpdateChecker(), std::move (config), juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType));
    badge->typeface = editor.status().versionBadge.typeface;
    return badge;
}

void reviewCockpit (review::ReviewRecord& record)
{
    test::GeneratedArtScope art;
    Rig rig;
    std::unique_ptr<review::SteadyPlay> steady;
    std::unique_ptr<quillmark::appkit::VersionBadge> badge;
    onMessageThread ([&] {
        rig.processor = std::make_unique<AmpProcessor> (vesperProduct());
        rig.processor->setRateAndBufferSizeDetails (48000.0, 512); // as a host does before preparing
        rig.processor->prepareToPlay (48000.0, 512);
        rig.editor = openEditor<VesperEditor> (*rig.processor);
        if (rig.editor != nullptr)
        {
            rig.editor->setSize (smallWidth, smallHeight);
            steady = std::make_unique<review::SteadyPlay> (*rig.processor, *rig.editor);
        }
    });
    if (rig.editor == nullptr)
    {
        record.countFailure();
        record.addRemark ("FAIL the processor opened no cockpit with the generated art");
        closeRig (rig);
        return;
    }
    auto& editor = *rig.editor;
    auto& processor = *rig.processor;
    settleAfterChange (*steady, processor);
    onMessageThread ([&] { steady->play (0.5); });

    juce::var description;
    onMessageThread ([&] {
        steady->settle(); // the posters show the load figures too
        startExport (record, editor);
    });
    waitForExport (record);
    onMessageThread ([&] { description = listExport (record); });

    for (int channel = 0; channel < 4; ++channel)
    {
        onMessageThread ([&] {
            editor.lever.onDetent (channel);
            editor.lever.placeAt (channel);
        });
        settleAfterChange (*steady, processor);
        onMessageThread ([&] {
            steady->play (0.3);
            steady->settle();
            const auto name = "cockpit-ch" + juce::String (channel + 1) + "-";
            record.add (name + sizeName (smallWidth, smallHeight), render (editor, smallWidth, smallHeight));
            record.add (name + sizeName (largeWidth, largeHeight), render (editor, largeWidth, largeHeight));
            if (description.isObject())
                checkFace (record, editor, description, channel);
        });
    }
    onMessageThread ([&] {
        editor.lever.onDetent (0);
        editor.lever.placeAt (0);
        editor.setSize (smallWidth, smallHeight);
    });
    settleAfterChange (*steady, processor);

    for (int view = 1; view < (int) VesperEditor::windowViews.size(); ++view)
    {
        onMessageThread ([&] {
            editor.setWindowView (view);
            steady->hold();
        });
        settleAfterChange (*steady, processor);
        onMessageThread ([&] {
            steady->play (0.5);
            steady->settle();
            record.add (juce::String ("monitor-") + VesperEditor::windowViews[(size_t) view], render (editor, smallWidth, smallHeight));
        });
    }

    onMessageThread ([&] { setPlain (processor, ids::tunerOn, 1.0f); });
    for (const juce::String mode : { "Needle", "Strobe" })
    {
        onMessageThread ([&] {
            juce::PopupMenu menu;
            editor.levels().fillTunerMenu (menu);
            if (! invoke (menu, mode))
                record.addRemark ("The tuner menu has no line \"" + mode + "\".");
        });
        settleAfterChange (*steady, processor);
        onMessageThread ([&] {
            // A string a tenth of a semitone sharp.
            steady->play (0.8, 110.0 * std::pow (2.0, 0.1 / 12.0));
            steady->settle();
            const auto name = "tuner-" + mode.toLowerCase();
            const auto shown = editor.levels().tunerFace.reading();
            const auto note = "a string 0.1 semitone above A2 played; the face reads "
                              + (shown.hasReading ? shown.letter + shown.octave + " at " + juce::String (shown.needlePosition, 1) + " of 100"
                                                  : juce::String ("no note"))
                              + ", status " + shown.status;
            record.add (name, render (editor, smallWidth, smallHeight), note);
            record.add (name + "-close", test::paintComponent (editor.levels().tunerFace, 3.0f, juce::Colours::black), note);
        });
    }
    onMessageThread ([&] { setPlain (processor, ids::tunerOn, 0.0f); });
    settleAfterChange (*steady, processor);

    const std::vector<std::tuple<juce::String, std::function<void()>, juce::String>> sheets {
        { "sheet-midi-", [&] { editor.showSheet (std::make_unique<face::MidiPanel> (processor.getProduct().keyText(), editor.look.midiText)); }, {} },
        { "sheet-load-", [&] { editor.status().loadLegend.onClick(); }, "the load figures pinned" },
        { "about-", [&] {
             editor.currentSheet.reset();
             badge = pinnedBadge (processor, editor);
             badge->showAbout (&editor);
         }, "the build stamp pinned" },
    };
    for (const auto& [name, open, note] : sheets)
    {
        // Opened in the task that draws it, before any of its own timers ticks (the about
        // panel's link pulses).
        onMessageThread ([&] {
            open();
            steady->hold();
            steady->play (0.3);
            steady->settle();
            record.add (name + sizeName (smallWidth, smallHeight), render (editor, smallWidth, smallHeight), note);
            record.add (name + sizeName (largeWidth, largeHeight), render (editor, largeWidth, largeHeight), note);
        });
    }
    onMessageThread ([&] {
        badge.reset();
        steady.reset();
    });
    closeRig (rig);
}

void reviewCabinetSheet (review::ReviewRecord& record)
{
    // The cabinet sheet belongs to channels that play response files.
    test::GeneratedArtScope art;
    Rig rig;
    onMessageThread ([&] {
        rig.processor = std::make_unique<AmpProcessor> (::vesper::test::productWithFileCabinets());
        rig.editor = openEditor<VesperEditor> (*rig.processor);
        if (rig.editor == nullptr || rig.editor->cabSlider == nullptr || ! rig.editor->cabSlider->onPopup)
        {
            record.countFailure();
            record.addRemark ("FAIL the cabinet sheet could not be opened");
            return;
        }
        rig.editor->setSize (smallWidth, smallHeight);
        rig.editor->cabSlider->onPopup();
        record.add ("sheet-cabinets-" + sizeName (smallWidth, smallHeight), render (*rig.editor, smallWidth, smallHeight));
        record.add ("sheet-cabinets-" + sizeName (largeWidth, largeHeight), render (*rig.editor, largeWidth, largeHeight));
    });
    closeRig (rig);
}

/** The folders whose paths the face shows stand at one place in every run, made empty. */
juce::File fixedFolder (const char* name)
{
    const auto folder = juce::File ("/tmp/vesper-review").getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

void reviewWithoutArt (review::ReviewRecord& record)
{
    {
        // An empty art folder: the page that says the factory data is missing. It keeps its own
        // size, so it is drawn at that size on a plain and on a double-density screen.
        const auto empty = fixedFolder ("no-art");
        ::vesper::test::EnvironmentScope artFolder;
        artFolder.set ("VESPER_ART_DIR", empty.getFullPathName());
        onMessageThread ([&] {
            AmpProcessor processor { vesperProduct() };
            auto editor = openEditor (processor);
            const auto name = "art-empty-" + sizeName (editor->getWidth(), editor->getHeight());
            const auto cockpit = dynamic_cast<VesperEditor*> (editor.get()) != nullptr;
            if (cockpit)
                record.countFailure();
            record.add (name, test::paintComponent (*editor, 1.0f, juce::Colours::black),
                        cockpit ? "FAIL the cockpit opened without its art" : "the factory-missing page");
            record.add (name + "-2x", test::paintComponent (*editor, 2.0f, juce::Colours::black));
        });
    }
    {
        // A cockpit picture that cannot be decoded: the cockpit with its fallbacks. The art is
        // loaded once per process, so a process of its own draws it.
        ::vesper::test::TemporaryFolder shots;
        juce::ChildProcess child;
        const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        const auto ran = child.start (juce::StringArray { program, undecodableArtOption, shots.get().getFullPathName() }, 0)
                         && child.waitForProcessToFinish (60000) && child.getExitCode() == 0;
        for (const auto& size : { sizeName (smallWidth, smallHeight), sizeName (largeWidth, largeHeight) })
        {
            const auto image = juce::ImageFileFormat::loadFrom (shots.get().getChildFile (size + ".png"));
            if (image.isValid())
                record.add ("art-undecodable-" + size, image, "a cockpit picture that cannot be decoded");
        }
        if (! ran)
        {
            record.countFailure();
            record.addRemark ("FAIL the cockpit with an undecodable picture could not be drawn");
        }
    }
}

/** What the child process draws: the cockpit with an undecodable picture, into folder. */
int drawUndecodableArt (const juce::File& folder)
{
    ::vesper::test::TemporaryFolder broken;
    broken.get().getChildFile ("cockpit.webp").replaceWithText ("not a picture");
    ::vesper::test::EnvironmentScope artFolder;
    artFolder.set ("VESPER_ART_DIR", broken.get().getFullPathName());
    AmpProcessor processor { vesperProduct() };
    auto editor = openEditor (processor);
    if (editor == nullptr)
        return 1;
    bool written = true;
    for (const auto& [width, height] : { std::pair { smallWidth, smallHeight }, std::pair { largeWidth, largeHeight } })
        written = test::savePng (render (*editor, width, height), folder.getChildFile (sizeName (width, height) + ".png")) && written;
    return written ? 0 : 1;
}

void runReview (review::ReviewRecord& record)
{
    // The devices, cabinets and loops a player's Factory folder holds, made by the generator.
    const auto factory = fixedFolder ("Factory");
    juce::String error;
    if (! ::vesper::factory::FactoryFolder::write (factory, error))
    {
        record.countFailure();
        record.addRemark ("FAIL the Factory folder could not be made: " + error);
        return;
    }
    ::vesper::test::EnvironmentScope environment;
    environment.set ("VESPER_FACTORY_DIR", factory.getFullPathName());
    environment.set ("VESPER_SKY", "cpu");
    juce::StringArray times;
    auto timed = [&] (const char* name, void (*step) (review::ReviewRecord&))
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        step (record);
        times.add (juce::String (name) + " " + juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1) + " s");
    };
    timed ("cockpit", reviewCockpit);
    timed ("cabinet sheet", reviewCabinetSheet);
    timed ("without art", reviewWithoutArt);
    record.addRemark ("Times: " + times.joinIntoString (", ") + ".");
}
} // namespace

int main (int argc, char** argv)
{
    // Headless: a display that never exists keeps the framework off any real X server.
    if (std::getenv ("DISPLAY") == nullptr)
        ::setenv ("DISPLAY", ":65000", 1);
    juce::ScopedJuceInitialiser_GUI framework;
    if (argc == 3 && juce::String (argv[1]) == undecodableArtOption)
    {
        ::vesper::test::TemporaryHome home;
        return drawUndecodableArt (juce::File (juce::String::fromUTF8 (argv[2])));
    }
    // Nothing to review without the art: the last review is left as it was.
    if (! test::hasGeneratedCockpitArt())
    {
        std::cerr << "face_review: " << test::missingGeneratedCockpitArtReason() << "\n";
        return 77; // ctest's skip
    }
    // One review at a time on this machine: they share /tmp/vesper-review.
    juce::InterProcessLock oneAtATime ("vesper-face-review");
    if (! oneAtATime.enter())
    {
        std::cerr << "face_review: could not take the review lock\n";
        return 1;
    }
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ::vesper::test::TemporaryHome home;
    review::ReviewRecord record (juce::File (VESPER_BINARY_DIR).getChildFile ("gui-review"));

    std::thread steps ([&] {
        runReview (record);
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    steps.join();

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    record.addRemark ("Rendered in " + juce::String (seconds, 1) + " s. A regression aid, not a conformance claim.");
    if (! record.writeIndex())
        record.countFailure();
    std::cout << record.folder.getChildFile ("index.html").getFullPathName() << ": " << record.failures() << " failed, "
              << juce::String (seconds, 1) << " s\n";
    return record.failures() == 0 ? 0 : 1;
}
