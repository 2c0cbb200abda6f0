/*
 * Photographs a board place by place, then writes the description that names the pictures. Control
 * moves as a chain of callbacks: `poseNext` poses and waits, `shootPoster` obtains a frame or
 * times out, `writeShot` takes the snapshots and queues the encodes, and the shot's `done` leads
 * to the next place. After the last place, `finish` waits for the encoder to be idle, since only
 * then are the failed files known, and `writeDescription` completes the run. The `results` map
 * carries which shots were live from the shooting to the description.
 */
#include "face/export/PosterRun.h"

#include "appkit/WholeFile.h"
#include "face/export/WebpWriter.h"
#include "face/widgets/OneShotTimer.h"

namespace meridian::face
{
namespace
{
// `posterWindowText` reuses the part after the first ": ", so that separator has to stay.
const juce::String stillText = "still: the still the app ships, as its STILL mode shows it";

juce::var threeNames (const juce::String& base)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("poster", base + ".webp");
    object->setProperty ("poster1x", base + "@1x.webp");
    object->setProperty ("posterHalf", base + "@half.webp");
    return object;
}
} // namespace

PosterRun::PosterRun (juce::Component& boardToShoot, Schedule scheduleToUse, int encoderThreads)
    : board (boardToShoot), schedule (std::move (scheduleToUse))
{
    if (encoderThreads == automaticThreads)
        encoderThreads = schedule ? 0 : EncodeQueue::defaultThreads();
    encoder = std::make_unique<EncodeQueue> (encoderThreads);
}

PosterRun::~PosterRun()
{
    *alive = false;
    // Joins the encoder's threads while the other members still exist; results not yet handed back
    // are dropped.
    encoder.reset();
}

void PosterRun::later (int delayMs, std::function<void()> task)
{
    std::weak_ptr<bool> token = alive;
    // The task usually captures `this`, and a given schedule may outlive the run, so the token is
    // tested before the task is called.
    auto guarded = [token, task = std::move (task)] {
        if (auto live = token.lock(); live != nullptr && *live)
            task();
    };
    if (schedule)
    {
        schedule (delayMs, std::move (guarded));
        return;
    }
    auto timer = std::make_unique<face::OneShotTimer>();
    timer->start (delayMs, std::move (guarded));
    // Timers stay here after firing, until the run is destroyed; dropping one sooner could delete
    // it inside its own callback.
    delays.push_back (std::move (timer));
}

void PosterRun::start (const juce::File& target, const PosterHooks& newHooks, juce::var description,
                       std::function<void (juce::DynamicObject&)> settleDescription)
{
    folder = target;
    hooks = newHooks;
    webFace = std::move (description);
    settle = std::move (settleDescription);
    results.clear();
    failed.clear();
    finished = false;

    // With an empty window no "poster" result is recorded, and `writeDescription` then leaves the
    // top poster's members alone.
    if (hooks.window.getWidth() > 0.0f && hooks.window.getHeight() > 0.0f)
        shootPoster (hooks.openingPlace, "poster", [this] { poseNext (0); });
    else
        poseNext (0);
}

void PosterRun::poseNext (int place)
{
    if (place >= hooks.placeCount)
    {
        finish();
        return;
    }
    if (hooks.poseAt)
        hooks.poseAt (place);
    // For two places the order is pose 0, wait, shoot 0, pose 1, wait, shoot 1; `poseNext (2)`
    // then finishes. The next pose starts only from `done`, so the board never changes under a
    // shot still waiting for its frame.
    later (poseMs, [this, place] { shootPoster (place, "poster-" + juce::String (place), [this, place] { poseNext (place + 1); }); });
}

void PosterRun::shootPoster (int place, const juce::String& shotName, std::function<void()> done)
{
    // The copies of the shot held by the frame callback and the timeout share `taken`. Whichever
    // comes first sets it and the other does nothing, so `done` runs once.
    Shot shot { place, shotName, std::move (done), std::make_shared<bool> (false) };
    if (! hooks.grabFrame)
    {
        writeShot (shot, {});
        return;
    }

    std::weak_ptr<bool> token = alive;
    hooks.grabFrame (place, [this, token, shot] (juce::Image frame) {
        const auto live = token.lock();
        // The token comes first, because a late frame may arrive after the run is gone.
        if (live == nullptr || ! *live || *shot.taken)
            return;
        *shot.taken = true;
        writeShot (shot, frame);
    });
    // Started even if the frame was delivered during `grabFrame`; it then finds `taken` set.
    later (frameTimeoutMs, [this, shot] {
        if (*shot.taken)
            return;
        *shot.taken = true;
        writeShot (shot, {});
    });
}

juce::Image PosterRun::compose (const juce::Image& behind, const juce::Image& face, juce::Rectangle<float> window)
{
    juce::Image image (juce::Image::ARGB, face.getWidth(), face.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (behind.isValid())
    {
        // The face was shot at twice the stage size, so a window at (100, 50) of 300 by 200
        // becomes (200, 100) of 600 by 400.
        const auto w = window * 2.0f;
        g.drawImage (behind, w, juce::RectanglePlacement::stretchToFit);
    }
    // Drawn last, so the picture behind shows only where the face is transparent; where neither
    // covers, the black fill stays.
    g.drawImageAt (face, 0, 0);
    return image;
}

void PosterRun::writeShot (const Shot& shot, const juce::Image& frame)
{
    const auto still = hooks.stillFor ? hooks.stillFor (shot.place) : juce::Image();

    // The earlier visibility is kept, so a component that was already hidden is not shown by the
    // restore below.
    std::vector<std::pair<juce::Component*, bool>> hidden;
    for (auto& component : hooks.hideDuringShots)
        if (auto* c = component.getComponent())
        {
            hidden.emplace_back (c, c->isVisible());
            c->setVisible (false);
        }

    const auto face = board.createComponentSnapshot (board.getLocalBounds(), true, 2.0f);
    auto hole = face;
    if (hooks.holeMode)
    {
        hooks.holeMode (true);
        // Taken while the same components are still hidden. Without a `holeMode` hook the hole
        // picture equals the face.
        hole = board.createComponentSnapshot (board.getLocalBounds(), true, 2.0f);
        hooks.holeMode (false);
    }
    for (auto& [component, wasVisible] : hidden)
        component->setVisible (wasVisible);

    // Composed and encoded on the encoder's threads; only the snapshots are taken here.
    const auto live = frame.isValid();
    const auto window = hooks.window;
    // Image handles share their pixels, so the frame is copied for the encoder in case its source
    // draws into it again. Without a live frame no picture is written under the plain name, and
    // `posterEntry` names the still instead.
    if (live)
        writeSprite (*encoder, folder, shot.name, [behind = frame.createCopy(), face, window] { return compose (behind, face, window); },
                     "poster", 70.0f);
    writeSprite (*encoder, folder, shot.name + "-still", [still, face, window] { return compose (still, face, window); }, "poster", 70.0f);
    writeSprite (*encoder, folder, shot.name + "-hole", [hole] {
        juce::Image holeImage (juce::Image::ARGB, hole.getWidth(), hole.getHeight(), true);
        juce::Graphics g (holeImage);
        g.drawImageAt (hole, 0, 0);
        return holeImage;
    }, "poster", 70.0f);

    // Recorded before `done`, which for the last place may run straight through to the
    // description.
    results[shot.name] = live;
    if (shot.done)
        shot.done();
}

juce::var PosterRun::posterEntry (const juce::String& shotName, bool live)
{
    auto* entry = new juce::DynamicObject();
    // A shot "poster-2" without a live frame gives "poster-2-still.webp" as its main picture; its
    // `still` and `hole` members are the same either way.
    const auto base = live ? shotName : shotName + "-still";
    entry->setProperty ("poster", base + ".webp");
    entry->setProperty ("poster1x", base + "@1x.webp");
    entry->setProperty ("posterHalf", base + "@half.webp");
    entry->setProperty ("still", threeNames (shotName + "-still"));
    entry->setProperty ("hole", threeNames (shotName + "-hole"));
    return entry;
}

juce::String PosterRun::posterWindowText (int liveShots, int allShots, const juce::String& windowNote)
{
    // Tested before the equality below, so no shots at all (0 of 0) also reads as still.
    if (liveShots == 0)
        return stillText;
    if (liveShots == allShots)
        return "live: " + windowNote;
    return "live: " + windowNote + "; where a place's frame could not be had, the still ("
           + stillText.fromFirstOccurrenceOf (": ", false, false) + ")";
}

juce::String PosterRun::placesText (const juce::var& description)
{
    // The writer ends lines with juce::newLine; make every line end CR LF whatever it is.
    // The writer escapes a bell as "\a", which JSON has not: write it as \u0007.
    const auto written = juce::JSON::toString (description, false, 15);
    // Line ends are brought to LF first, so an existing CR LF does not become CR CR LF.
    if (! written.contains ("\\a"))
        return written.replace ("\r\n", "\n").replace ("\n", "\r\n");
    juce::String text;
    text.preallocateBytes (written.getNumBytesAsUTF8() + 16);
    // Escapes are consumed in pairs. In an escaped backslash followed by the letter a, the two
    // backslashes are copied together and the a stays a letter; a search and replace would take it
    // for a bell.
    for (auto p = written.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p == '\\' && p[1] == 'a')
        {
            text << "\\u0007";
            ++p;
        }
        else if (*p == '\\' && p[1] != 0)
        {
            text << "\\" << juce::String::charToString (p[1]);
            ++p;
        }
        else
            text << juce::String::charToString (*p);
    }
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool PosterRun::writeText (const juce::String& fileName, const juce::String& text)
{
    const auto file = folder.getChildFile (fileName);
    const auto written = quillmark::appkit::WholeFile::writeText (file, text);
    if (! written)
        failed.add (fileName);
    return written;
}

void PosterRun::finish()
{
    std::weak_ptr<bool> token = alive;
    encoder->whenIdle ([this, token] {
        if (auto live = token.lock(); live != nullptr && *live)
            writeDescription();
    });
}

void PosterRun::writeDescription()
{
    // This assignment replaces the list, so it has to come before `writeText` adds its own
    // failures.
    failed = encoder->failedFiles(); // the export's images and the posters, then the texts
    if (auto* description = webFace.getDynamicObject())
    {
        int liveShots = 0;
        for (const auto& [name, live] : results)
            liveShots += live ? 1 : 0;

        if (const auto top = results.find ("poster"); top != results.end())
        {
            // The top poster's names go straight into the description, with its still and hole
            // under names of their own; the places keep theirs nested in "posters".
            const auto entry = posterEntry ("poster", top->second);
            for (const char* key : { "poster", "poster1x", "posterHalf" })
                description->setProperty (key, entry[key]);
            description->setProperty ("posterStill", entry["still"]);
            description->setProperty ("posterHole", entry["hole"]);
            description->setProperty ("posterWindow", posterWindowText (liveShots, (int) results.size(), hooks.windowNote));
        }

        juce::Array<juce::var> posters;
        for (int c = 0; c < hooks.placeCount; ++c)
        {
            const auto name = "poster-" + juce::String (c);
            const auto found = results.find (name);
            // A place with no recorded shot is described as not live, so the list keeps one entry
            // per place, in index order.
            posters.add (posterEntry (name, found != results.end() && found->second));
        }
        description->setProperty ("posters", posters);
        // Called after the poster members are set and before the text is made, so its changes
        // reach the file.
        if (settle)
            settle (*description);
        writeText ("places.json", placesText (webFace));
    }
    else
    {
        failed.add ("places.json");
    }

    // Checked after "places.json" was tried, so a failure there also holds back "done.txt".
    if (failed.isEmpty())
        writeText ("done.txt", "done");
    else
        juce::Logger::writeToLog ("Web export: not written: " + failed.joinIntoString (", "));
    finished = true;
}
} // namespace meridian::face
