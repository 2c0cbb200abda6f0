#pragma once

#include "face/export/PosterRun.h"
#include "face/export/SpriteExport.h"
#include "face/panel/FaceLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace meridian::face
{
class Console;
struct FaceSwitch;

/** The console's web export: the face description, the face art and the sprites, written into
    a folder, then the poster run that writes "places.json" and "done.txt". It reads the console
    and its sections, and asks the edition for its own files and members (`webExtras`).
    Message thread; the encodes run off it. */
class WebExport
{
public:
    explicit WebExport (Console& console);

    /** Writes the description, the art and the sprites (waiting for their encodes), then starts
        the poster run. */
    void exportForWeb (const juce::File& folder);
    /** The same without waiting for the face's encodes: they end with the poster run, which
        writes "places.json" once they and its own finished. */
    void start (const juce::File& folder);
    /** The description in `face`, its images handed to a new poster run's encodes. */
    void describe (const juce::File& folder);
    /** Starts the poster run; it settles the description once every encode finished. */
    void startPosterRun (const juce::File& folder);
    /** Posts one export into the folder named by MERIDIAN_WEB_EXPORT when it is set. */
    void startWhenAsked();

    EncodeQueue& encodes() { return posterRun->encodes(); }
    juce::var lineupJson (const juce::File& folder);

    SpriteExport sprites;
    juce::var face;
    std::unique_ptr<PosterRun> posterRun;

private:
    juce::var channelFaceJson (const juce::File& folder, int channel, const FaceLayout& layout,
                               const std::vector<FaceSwitch>& assignment);

    Console& console;
};
} // namespace meridian::face
