/*
 * Fills a delay line of one period with shaped noise and lets it circulate through a lossy average
 * while its output is added to the caller's buffer. The line belongs to one call, but the noise
 * state lives in the object and moves on with each pluck, so the same seed gives the same sound
 * only for the same sequence of plucks.
 */
#include "tools/factory/PluckedString.h"

#include <algorithm>
#include <cmath>

namespace vesper::factory
{
double PluckedString::noise() noexcept
{
    // xorshift32: the same numbers on every machine.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The constructor keeps zero out of the state and xorshift never gets there from another
    // value, so the result stays strictly between -1 and 1.
    return static_cast<double> (state) / 2147483648.0 - 1.0;
}

void PluckedString::addTo (std::vector<float>& out, std::int64_t startSample, const Pluck& pluck, double sampleRate)
{
    const double period = sampleRate / pluck.frequencyHz;
    const auto length = static_cast<std::size_t> (std::floor (period));
    const double fraction = period - static_cast<double> (length);
    if (length < 2)
        return;

    // The pick: a noise burst, low-passed more for a soft or muted pluck.
    std::vector<double> line (length);
    // A higher value is darker: an open pluck goes from 0.45 at velocity 0 to 0.15 at velocity 1.
    const double pickSmoothing = pluck.muted ? 0.75 : 0.45 - 0.3 * pluck.velocity;
    double smoothed = 0.0;
    for (auto& sample : line)
    {
        smoothed += (1.0 - pickSmoothing) * (noise() - smoothed);
        sample = smoothed;
    }
    double mean = 0.0;
    for (const auto sample : line)
        mean += sample;
    mean /= static_cast<double> (length);
    // The loop's average passes a constant unchanged, so an offset would ring as long as the note.
    for (auto& sample : line)
        sample -= mean;

    // Loop loss per period: ring about `decaySeconds` to -60 dB.
    const double decaySeconds = pluck.muted ? 0.12 : 2.5 * std::pow (110.0 / pluck.frequencyHz, 0.5);
    // -60 dB is a factor of 0.001 spread over the round trips. An open 110 Hz string rings 2.5 s,
    // or 275 trips, which gives about 0.975 per trip.
    const double loss = std::pow (10.0, -3.0 / (decaySeconds * pluck.frequencyHz));
    const double brightness = pluck.muted ? 0.35 : 0.5;

    const auto ringing = static_cast<std::int64_t> (pluck.seconds * sampleRate);
    const auto release = static_cast<std::int64_t> (0.01 * sampleRate);
    std::size_t position = 0;
    double previous = 0.0;
    for (std::int64_t n = 0; n < ringing + release; ++n)
    {
        const auto target = startSample + n;
        if (target >= static_cast<std::int64_t> (out.size()))
            break;
        const auto next = (position + 1) % length;
        // Linear interpolation stands in for the fractional part of the period.
        const double current = line[position] * (1.0 - fraction) + line[next] * fraction;
        const double filtered = loss * (brightness * current + (1.0 - brightness) * previous);
        // Keeps the unfiltered reading, as the average runs over neighbouring line samples and not
        // over its own output.
        previous = current;
        line[position] = filtered;
        position = next;

        double envelope = 1.0;
        if (n >= ringing)
            envelope = 1.0 - static_cast<double> (n - ringing) / static_cast<double> (release);
        // Before the buffer's start the string still advances unheard, so a negative start comes
        // in partway through the ring.
        if (target >= 0)
            out[static_cast<std::size_t> (target)] += static_cast<float> (pluck.velocity * envelope * current);
    }
}
} // namespace vesper::factory
