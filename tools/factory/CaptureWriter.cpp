/*
 * Turns a voicing and gain position into a capture document. The designed network is run on the
 * phrase, its output level measured, its head scaled to the target, and the result exported with
 * its configuration and metadata.
 */
#include "tools/factory/CaptureWriter.h"

#include "tools/factory/PreampDesigner.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vesper::factory
{
// The mean square is a power, hence the factor 10: a steady 0.1 gives 0.01, or -20 dB. The early
// return keeps zero out of the logarithm and the division.
double CaptureWriter::rmsDb (const std::vector<double>& samples)
{
    double sum = 0.0;
    for (const auto sample : samples)
        sum += sample * sample;
    if (samples.empty() || sum <= 0.0)
        return -200.0;
    return 10.0 * std::log10 (sum / static_cast<double> (samples.size()));
}

// A peak of -6 dB with an RMS of -22 dB gives -14 dB. Silence gives -200, since the peak's floor
// of 1e-10 is also -200 dB.
double CaptureWriter::levelDb (const std::vector<double>& samples)
{
    double peak = 0.0;
    for (const auto sample : samples)
        peak = std::max (peak, std::abs (sample));
    return 0.5 * (rmsDb (samples) + 20.0 * std::log10 (std::max (peak, 1e-10)));
}

std::string CaptureWriter::fileName (const PreampVoicing& voicing, int gainPosition, bool packed)
{
    std::string stem;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (const char c : voicing.name)
        stem += c == ' ' ? '-' : static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    return stem + "-" + std::to_string (gainPosition) + (packed ? ".namz" : ".nam");
}

nlohmann::json CaptureWriter::capture (const PreampVoicing& voicing, int gainPosition, const std::vector<float>& phrase)
{
    auto sketch = PreampDesigner::design (voicing, gainPosition);
    // The head is linear: scaling it moves the level by exactly the scale.
    sketch.scaleHead (std::pow (10.0, (targetLevelDb - levelDb (sketch.run (phrase))) / 20.0));
    const double loudness = targetLevelDb + loudnessBelowLevelDb;

    // Read after the scaling, so the exported head carries it. A phrase measured at -20 dB needs
    // +6 dB, a factor of about 2.
    nlohmann::json weights = nlohmann::json::array();
    for (const auto weight : sketch.weights())
        weights.push_back (weight);

    nlohmann::json metadata = {
        { "name", voicing.name + " " + std::to_string (gainPosition) },
        { "modeled_by", "Vesper Amp factory generator" },
        { "gear_type", "amp" },
        { "gear_make", "Vesper" },
        { "gear_model", voicing.name },
        { "tone_type", voicing.toneType },
        { "loudness", std::round (loudness * 1000.0) / 1000.0 },
        { "training", { { "designed", "hand-derived weights, no training" } } },
    };
    return {
        { "version", "0.5.4" },
        { "architecture", "WaveNet" },
        { "config", sketch.config() },
        { "weights", weights },
        { "sample_rate", 48000 },
        { "metadata", metadata },
    };
}
} // namespace vesper::factory
