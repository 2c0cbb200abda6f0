/*
 * Tells whether a file opens under the impulse-response limits: null or an AudioFileError means
 * no, other exceptions pass through.
 */
#include "face/cabinets/CabinetFileCheck.h"

#include "cabinets/CheckedAudioReader.h"

namespace meridian::face
{
bool isPlayableCabinetFile (const juce::File& file)
{
    try
    {
        return CheckedAudioReader::openOrThrow (file, CheckedAudioReader::impulseResponse()) != nullptr;
    }
    catch (const AudioFileError&)
    {
        return false;
    }
}
} // namespace meridian::face
