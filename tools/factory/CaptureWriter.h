#pragma once

#include "tools/factory/PreampVoicing.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vesper::factory
{
/** Writes the ".nam" capture of a voicing at one gain position: the designed WaveNet with
    its head scaled so the reference phrase comes out at one level for every capture, and
    that level in the metadata as loudness. The level is the mean of the output's peak and
    RMS in dBFS: matching RMS alone would leave a clean voice's peaks 12 dB above a
    compressed one's, matching peaks would make the high-gain voice far louder. Loudness is
    written 4 dB below the level, so at the target the stage's correction (-18 dB less the
    loudness) is 0 dB and every device keeps the same balance. */
class CaptureWriter
{
public:
    static constexpr double targetLevelDb = -14.0;
    static constexpr double loudnessBelowLevelDb = -4.0;

    /** The capture document; `phrase` is the levelling input (DemoLoops::referencePhrase). */
    [[nodiscard]] static nlohmann::json capture (const PreampVoicing& voicing, int gainPosition,
                                                 const std::vector<float>& phrase);

    /** "nova-hi-gain-7.nam": the lower-cased name, blanks as dashes, and the position. */
    [[nodiscard]] static std::string fileName (const PreampVoicing& voicing, int gainPosition, bool packed);

    /** The level measure above, in dB. */
    [[nodiscard]] static double levelDb (const std::vector<double>& samples);

    /** RMS of a signal in dBFS; -200 for silence. */
    [[nodiscard]] static double rmsDb (const std::vector<double>& samples);
};
} // namespace vesper::factory
