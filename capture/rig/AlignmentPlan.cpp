/*
 * Turns the records of a capture set into lookups by file name, and moves such plans so that the
 * source ends up empty. buildAlignmentPlan() gathers input lags, polarities and usable clean
 * matches in one pass, and settles the source of the lags afterwards, because that choice depends
 * on whether every named file has a value.
 */
#include "capture/rig/AlignmentPlan.h"

#include "capture/devices/PackRecords.h"

#include <cmath>
#include <utility>

namespace quillmark::rigplayer
{
AlignmentPlan::AlignmentPlan (AlignmentPlan&& other) noexcept
{
    *this = std::move (other);
}

AlignmentPlan& AlignmentPlan::operator= (AlignmentPlan&& other) noexcept
{
    // Without this check a self-move would clear its own maps below.
    if (this == &other)
        return *this;
    lagSamples = std::move (other.lagSamples);
    lagRate = other.lagRate;
    reference = std::move (other.reference);
    inputLagSamples = std::move (other.inputLagSamples);
    inverted = std::move (other.inverted);
    lagsFromInputLags = other.lagsFromInputLags;
    cleanMatches = std::move (other.cleanMatches);
    // A moved-from standard container has unspecified contents, so these are emptied explicitly.
    other.lagSamples.clear();
    other.reference.clear();
    other.inputLagSamples.clear();
    other.inverted.clear();
    other.cleanMatches.clear();
    return *this;
}

bool AlignmentPlan::empty() const noexcept
{
    return lagSamples.empty() && inputLagSamples.empty() && inverted.empty() && cleanMatches.empty();
}

namespace
{
bool usable (const meridian::device::StoredCleanMatch& stored) noexcept
{
    if (stored.lagSamples < 0 || stored.lagSamples > 48000)
        return false;
    if (stored.polarity != 1 && stored.polarity != -1)
        return false;
    // CleanMatch has room for two corners, and the copy loop in buildAlignmentPlan() relies on
    // this limit.
    if (stored.allpassHz.size() > 2)
        return false;
    for (const double f : stored.allpassHz)
        if (! std::isfinite (f) || f < 1.0)
            return false;
    return true;
}
} // namespace

AlignmentPlan buildAlignmentPlan (const meridian::device::CaptureSet& captures)
{
    AlignmentPlan plan;
    bool allLags = true, allInputLags = true;
    for (const auto& file : captures.files)
    {
        if (file.file.empty())
            continue;
        if (plan.reference.empty())
            plan.reference = file.file;
        if (file.inputLagSamples)
            plan.inputLagSamples[file.file] = *file.inputLagSamples;
        if (file.polarity && *file.polarity == -1)
            plan.inverted.insert (file.file);
        if (file.cleanMatch && usable (*file.cleanMatch))
        {
            CleanMatch match;
            match.lagSamples = file.cleanMatch->lagSamples;
            match.invert = file.cleanMatch->polarity == -1;
            for (size_t k = 0; k < file.cleanMatch->allpassHz.size(); ++k)
                match.allpassHz[k] = file.cleanMatch->allpassHz[k];
            plan.cleanMatches[file.file] = match;
        }
        allLags = allLags && file.lagSamples.has_value();
        allInputLags = allInputLags && file.inputLagSamples.has_value();
    }

    if (allLags)
    {
        for (const auto& file : captures.files)
            if (! file.file.empty())
                plan.lagSamples[file.file] = *file.lagSamples;
    }
    else if (allInputLags && ! plan.reference.empty())
    {
        plan.lagsFromInputLags = true;
        // at() finds the reference because it is a named file and all of those have input lags
        // here. With 120 for the reference and 150 for another file, the lags become 0 and 30.
        const int base = plan.inputLagSamples.at (plan.reference);
        for (const auto& [name, lag] : plan.inputLagSamples)
            plan.lagSamples[name] = (int) ((long long) lag - base);
    }

    // A reference alone does not count as content, so such a plan is replaced by a default one
    // without a reference.
    if (plan.empty())
        return {};
    return plan;
}
} // namespace quillmark::rigplayer
