#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace meridian::review
{
/** The review folder: each render saved as <name>.png, compared with the same name of the run
    before (kept in "previous/"), a difference image in "difference/" when any pixel changed,
    and an index page listing everything. */
class ReviewRecord
{
public:
    /** Moves the last run's PNGs into "previous/" (dropping the older ones) and starts afresh. */
    explicit ReviewRecord (const juce::File& folder);

    const juce::File folder;

    /** Saves a render; note is shown beside it in the index (a check's findings, say). */
    void add (const juce::String& name, const juce::Image& image, const juce::String& note = {});
    /** Lists a file the run did not render itself (an export's poster), path relative to the folder. */
    void addFile (const juce::String& relativePath, juce::Point<int> size, const juce::String& note);
    /** A line under the list: what the checker found, what was skipped. */
    void addRemark (const juce::String& text) { remarks.add (text); }

    bool writeIndex() const;
    int failures() const noexcept { return failed; }
    void countFailure() noexcept { ++failed; }

private:
    struct Entry
    {
        juce::String path, name;
        juce::Point<int> size;
        float changed = -1.0f; // below 0: nothing to compare with
        juce::String difference, note;
    };
    std::vector<Entry> entries;
    juce::StringArray remarks;
    int failed = 0;
};
} // namespace meridian::review
