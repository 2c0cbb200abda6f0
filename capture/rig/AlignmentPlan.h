#pragma once

#include <map>
#include <set>
#include <string>

namespace meridian::device
{
struct CaptureSet;
}

namespace quillmark::rigplayer
{
/** A capture's measured match against the clean signal. */
struct CleanMatch
{
    int lagSamples = 0;
    bool invert = false;
    double allpassHz[2] { 0.0, 0.0 }; ///< first-order all-pass corners; 0 = unused
    double lagRate = 0.0;             ///< rate lagSamples counts at; 0 = the capture's own rate
};

/** Per-capture timing of the loaded capture set, keyed by capture file name (byte-wise order).
    A value built and installed on the message thread; the audio thread never reads it. */
struct AlignmentPlan
{
    std::map<std::string, int> lagSamples;
    double lagRate = 0.0; ///< rate of lagSamples; 0 = each capture's own rate
    std::string reference;
    std::map<std::string, int> inputLagSamples;
    std::set<std::string> inverted;
    bool lagsFromInputLags = false;
    std::map<std::string, CleanMatch> cleanMatches;

    AlignmentPlan() = default;
    AlignmentPlan (const AlignmentPlan&) = default;
    AlignmentPlan& operator= (const AlignmentPlan&) = default;
    AlignmentPlan (AlignmentPlan&& other) noexcept;
    /** Leaves the source with empty maps and an empty reference. */
    AlignmentPlan& operator= (AlignmentPlan&& other) noexcept;
    ~AlignmentPlan() = default;

    [[nodiscard]] bool empty() const noexcept;
};

/** The plan of a capture set's named files: stored lags when every named file has one, else lags
    relative to the first named file's input lag when every named file has an input lag. */
[[nodiscard]] AlignmentPlan buildAlignmentPlan (const meridian::device::CaptureSet& captures);
} // namespace quillmark::rigplayer
