#pragma once

#include "capture/devices/PackRecords.h"

#include <juce_core/juce_core.h>

namespace meridian::device
{
/** The metadata map of a single capture file, as the device library lists it, read within a
    bound so that a long capture costs the scan no more than a short one. A packed capture is
    read up to its metadata block. A JSON capture of up to wholeReadBytes is parsed whole; a
    longer one only at its two ends, edgeBytes each, where its top-level "metadata" member
    stands before or after the weights: one in the middle, or a root that does not close at the
    end, gives the empty map. A file above the largest capture a device takes is not read.
    Any thread; never throws. */
class CaptureMetadataReader
{
public:
    static constexpr juce::int64 wholeReadBytes = 1024 * 1024;
    static constexpr juce::int64 edgeBytes = wholeReadBytes / 2;
    static constexpr juce::int64 packedHeadBytes = 10 + 65535; // header and the longest metadata block

    struct Result
    {
        TextMap metadata;
        juce::int64 bytesRead = 0;
    };

    /** The map of a ".namz" file (by its extension, letter case ignored) or of a JSON capture;
        empty when the file cannot be read or holds no readable metadata. */
    [[nodiscard]] static Result read (const juce::File& file);
};
} // namespace meridian::device
