/*
 * Takes the capture that is playing through three stages to a file. sourceOf() notes the block's
 * loaded device and the nearer of its two blended captures, prepare() reads that capture from the
 * pack, unpacks it if needed and names it, and saveChosen() remembers the chosen folder and passes
 * the bytes to write(). Failures travel as text, in a refusal or a message, so a caller checks
 * those before going on.
 */
#include "face/console/CaptureExport.h"

#include "appkit/SettingsStore.h"
#include "capture/block/CapturedBlock.h"
#include "capture/devices/PackMemberReader.h"
#include "capture/namz/NamzReader.h"
#include "face/console/DriveTurns.h"
#include "resources/SettingsKeys.h"

#include <cmath>

namespace meridian::face
{
namespace
{
// The reason is a clause without a capital or a full stop, as it is set between a colon and the
// final period.
CaptureExport::Written notSaved (const juce::File& target, const juce::String& why)
{
    return { false, "The capture could not be saved as " + target.getFullPathName() + ": " + why + "." };
}

// The clock position of a file's reference capture (taken at 0 dB input, at a numeric knob setting).
juce::String clockOf (const device::CaptureSet& captures, const std::string& file, const std::string& knobName, int travelDegrees)
{
    if (travelDegrees <= 0)
        return {};
    for (const auto& entry : captures.files)
    {
        // Only entries of this file taken at 0 dB input count; the small tolerance allows for
        // decimals that are not exactly zero.
        if (entry.file != file || std::abs (entry.inputDb) > 0.0005)
            continue;
        const auto setting = entry.settings.find (knobName);
        double degrees = 0.0;
        // An entry whose knob setting is missing or not numeric is passed over and the search goes
        // on. Without any match the name gets no clock position.
        if (setting != entry.settings.end() && DriveTurns::degreesOf (juce::String::fromUTF8 (setting->second.c_str()), degrees))
            return DriveTurns::clockName (degrees, travelDegrees);
    }
    return {};
}
} // namespace

std::optional<CaptureExport::Source> CaptureExport::sourceOf (const core::CapturedBlock& block)
{
    const auto& player = block.player;
    if (block.pack == nullptr || ! player.rigLoaded)
        return std::nullopt;
    const auto& bracket = player.sweepPlan.files;
    Source source;
    // The source shares ownership of the pack, so it can still be read if the block moves on to
    // another device before the save.
    source.pack = block.pack;
    source.captures = player.rigStage.captures;
    source.knobName = player.gainControl;
    source.travelDegrees = player.gainControl.empty() ? 0 : player.gainMax; // a travel belongs to a named knob
    // A blend of exactly 0.5 takes the lower capture; 0.51 takes the upper.
    source.nearest = bracket.blend > 0.5 ? bracket.upper : bracket.lower;
    for (const auto& point : player.sweepPlan.points)
        source.positionsDegrees.push_back (point.position);
    // A bracket without a valid capture gives nothing, so a returned source has an index that lies
    // inside its file list.
    if (source.nearest < 0 || source.nearest >= static_cast<int> (source.captures.files.size()))
        return std::nullopt;
    return source;
}

juce::String CaptureExport::fileNameFor (const device::CaptureSet& captures, int index, const std::string& knobName, int travelDegrees,
                                         const juce::String& productKey)
{
    if (index < 0 || index >= static_cast<int> (captures.files.size()))
        return {};
    const auto& file = captures.files[static_cast<std::size_t> (index)].file;
    const auto legal = juce::File::createLegalFileName (juce::String::fromUTF8 (file.c_str()));
    // Only the last extension is cut: "Amp.v2.nam" keeps "Amp.v2".
    const auto base = legal.containsChar ('.') ? legal.upToLastOccurrenceOf (".", false, false) : legal;
    // The clock position follows the capture's name directly, with no separator added here.
    return productKey + "-NamA2-" + base + clockOf (captures, file, knobName, travelDegrees) + ".nam";
}

CaptureExport::Prepared CaptureExport::prepare (const Source& source, const juce::String& productKey, std::size_t unpackLimit)
{
    Prepared prepared;
    // A default Source has no pack and an index of -1, so the conditions are tested here too and
    // not left to sourceOf().
    if (source.pack == nullptr || source.nearest < 0 || source.nearest >= static_cast<int> (source.captures.files.size()))
    {
        prepared.refusal = "No capture is playing.";
        return prepared;
    }
    const auto& file = source.captures.files[static_cast<std::size_t> (source.nearest)].file;
    const auto member = juce::String::fromUTF8 (file.c_str());
    prepared.fileName = fileNameFor (source.captures, source.nearest, source.knobName, source.travelDegrees, productKey);
    auto read = device::readPackMemberWithFault (*source.pack, member);
    // No bytes means the read failed; the reader's own reason is added only when it gives one.
    if (read.bytes.isEmpty())
    {
        prepared.refusal = "The capture " + member + " could not be read" + (read.fault.isNotEmpty() ? ": " + read.fault : juce::String()) + ".";
        return prepared;
    }
    // A packed capture is recognised by its bytes, not by the file's extension.
    if (namz::isNamz (read.bytes.getData(), read.bytes.getSize()))
    {
        const auto text = namz::unpack (read.bytes.getData(), read.bytes.getSize(), unpackLimit);
        // Empty text stands for damaged data and for text over the limit alike, so the refusal
        // names both.
        if (text.empty())
        {
            prepared.refusal = "The capture " + member + " could not be unpacked: it is damaged, or larger than " + juce::File::descriptionOfSizeInBytes (static_cast<juce::int64> (unpackLimit)) + " as text.";
            return prepared;
        }
        read.bytes.replaceAll (text.data(), text.size());
    }
    prepared.bytes = std::move (read.bytes);
    return prepared;
}

juce::File CaptureExport::initialFolder (const quillmark::appkit::SettingsStore& settings)
{
    const auto stored = settings.get (consoleKeys::capture_folder, juce::var()).toString();
    // The remembered folder may have been removed since, so it must still exist. The path is
    // tested as text first because a juce::File expects an absolute one.
    if (stored.isNotEmpty() && juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
        return juce::File (stored);
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

CaptureExport::Written CaptureExport::saveChosen (const juce::File& chosen, const juce::MemoryBlock& bytes,
                                                  const quillmark::appkit::SettingsStore& settings)
{
    // An empty file means the chooser was cancelled: the result is not ok but has no message,
    // which tells it apart from a failed save.
    if (chosen == juce::File())
        return { false, {} };
    (void) settings.set (consoleKeys::capture_folder, chosen.getParentDirectory().getFullPathName());
    // The folder has been remembered by now, so the next chooser opens there even when this write
    // fails.
    return write (chosen, bytes);
}

CaptureExport::Written CaptureExport::write (const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target == juce::File())
        return { false, "The capture has no file to be saved as." };
    // These checks run before anything is created, so each obstacle gets its own reason and leaves
    // the disk untouched.
    if (target.isDirectory())
        return notSaved (target, "a folder of that name is in the way");
    if (bytes.isEmpty())
        return notSaved (target, "there is nothing to write");
    if (! target.getParentDirectory().isDirectory())
        return notSaved (target, "its folder does not exist");

    // The temporary file lies beside the target, so the final step can be a rename within one
    // folder. Its destructor deletes it on every early return below.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the file is measured and moved.
        juce::FileOutputStream out (temporary.getFile());
        if (out.failedToOpen())
            return notSaved (target, "its folder cannot be written to");
        const bool wrote = out.write (bytes.getData(), bytes.getSize());
        // Flushing comes before the status is read, so an error in writing buffered data is
        // noticed as well.
        out.flush();
        if (! wrote || out.getStatus().failed())
            return notSaved (target, "the disk refused the data (" + out.getStatus().getErrorMessage() + ")");
    }
    // The size on disk is compared while an existing target is still unchanged, so a short file
    // never replaces it.
    if (temporary.getFile().getSize() != static_cast<juce::int64> (bytes.getSize()))
        return notSaved (target, "the disk did not keep all of the data");
    if (! temporary.overwriteTargetFileWithTemporary())
        return notSaved (target, "it could not be replaced");
    return { true, {} };
}
} // namespace meridian::face
