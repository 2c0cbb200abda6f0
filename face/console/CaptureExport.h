#pragma once

#include "capture/devices/DeviceLibrary.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace meridian::core
{
class CapturedBlock;
}

namespace quillmark::appkit
{
class SettingsStore;
}

namespace meridian::face
{
/** Saving the capture that plays as a ".nam" file, behind the drive menu's "Save the current
    sound as .nam...": which capture (the nearer of the two the drive blends), its bytes (a
    packed capture unpacked to its text, at most 64 MiB), its file name ("VesperAmp-NamA2-" +
    capture name + clock position + ".nam"), the folder the chooser opens in ("capture_folder")
    and the write, through a hidden temporary file renamed into place, so a failure leaves no
    half-written file and says which file it was. The chooser itself is the console's.
    Message thread. */
class CaptureExport
{
public:
    using Pack = device::DeviceLibrary::Pack;
    static constexpr std::size_t maxUnpackedBytes = 64 * 1024 * 1024;

    /** The capture set of the selected device as the drive sees it. */
    struct Source
    {
        std::shared_ptr<const Pack> pack;
        device::CaptureSet captures;
        std::string knobName;  // the knob the captures sample
        int travelDegrees = 0; // the knob's travel; 0 without one
        int nearest = -1;      // index in captures.files
        std::vector<double> positionsDegrees; // the captured knob positions at the other settings, ascending (the drive snap's)
    };

    /** What the save writes: the bytes and the file name, or why nothing can be written. */
    struct Prepared
    {
        juce::MemoryBlock bytes;
        juce::String fileName;
        juce::String refusal; // empty when the bytes may be written
    };

    struct Written
    {
        bool ok = false;
        juce::String message; // names the file when not ok
    };

    /** The capture the block plays; nothing without a loaded device or a chosen capture. */
    static std::optional<Source> sourceOf (const core::CapturedBlock& block);
    /** The bytes and name of the source's nearest capture for the product `productKey`; a packed
        capture whose text would pass `unpackLimit` bytes is refused. */
    static Prepared prepare (const Source& source, const juce::String& productKey, std::size_t unpackLimit = maxUnpackedBytes);
    /** The saved file's name for capture `index` of `captures`. */
    static juce::String fileNameFor (const device::CaptureSet& captures, int index, const std::string& knobName,
                                     int travelDegrees, const juce::String& productKey);

    /** The folder the chooser opens in: "capture_folder" when it is an existing folder, else the documents folder. */
    static juce::File initialFolder (const quillmark::appkit::SettingsStore& settings);
    /** The chooser's result: remembers its folder as "capture_folder", then writes the bytes. */
    static Written saveChosen (const juce::File& chosen, const juce::MemoryBlock& bytes, const quillmark::appkit::SettingsStore& settings);
    /** Replaces `target` with `bytes` through a hidden temporary file beside it. */
    static Written write (const juce::File& target, const juce::MemoryBlock& bytes);
};
} // namespace meridian::face
