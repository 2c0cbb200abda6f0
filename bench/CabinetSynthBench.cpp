// Cabinet synthesiser figures: distance of each guitar catalogue cabinet and of each factory
// response to real guitar-cabinet responses (1/3-octave bands 100 Hz - 8 kHz, level-matched, RMS dB),
// render time with 1 and 4 bin workers, and the time of a cache hit.
#include "cabinets/IrReader.h"
#include "cabinets/catalogue/BuiltinCabs.h"
#include "cabinets/synth/BinContext.h"
#include "cabinets/synth/CabSynth.h"
#include "cabinets/synth/SectionMerge.h"
#include "resources/FactoryIrTable.h"
#include "tools/factory/FactoryResponses.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace cabir::synth;

namespace
{
// Mean spectral power of a response in 20 third-octave bands, in dB. The level is not normalised
// here; distanceDb and bandsInside remove the overall level difference themselves.
std::vector<double> thirdOctaveDb (const std::vector<double>& ir, double rate)
{
    // The smallest power of two that holds the response and is at least 16384; the rest stays
    // zero. At 48 kHz that puts bins at most 2.93 Hz apart, so even the lowest band, about 89 to
    // 112 Hz, averages some eight bins.
    std::size_t n = 1;
    while (n < std::max<std::size_t> (ir.size(), 16384))
        n <<= 1;
    std::vector<Complex> data (n);
    for (std::size_t i = 0; i < ir.size(); ++i)
        data[i] = ir[i];
    fftInPlace (data, false);
    std::vector<double> bands;
    // Three bands per octave: b = 0 is centred on 100 Hz, b = 3 on 200 Hz and b = 19 on about 8063
    // Hz.
    for (int b = 0; b <= 19; ++b)
    {
        const double centre = 100.0 * std::pow (2.0, b / 3.0);
        // The edges lie a sixth of an octave either side of the centre, so neighbouring bands meet
        // without a gap.
        const double low = centre / std::pow (2.0, 1.0 / 6.0), high = centre * std::pow (2.0, 1.0 / 6.0);
        // The tiny start value keeps the logarithm finite: a band with no energy reads -300 dB or
        // lower instead of minus infinity.
        double sum = 1e-30;
        int count = 0;
        for (std::size_t k = 1; k < n / 2; ++k)
        {
            const double hz = static_cast<double> (k) * rate / static_cast<double> (n);
            if (hz >= low && hz < high)
            {
                sum += std::norm (data[k]);
                ++count;
            }
        }
        // Dividing by the bin count gives power per bin; a plain sum would favour the upper bands,
        // which span more bins.
        bands.push_back (10.0 * std::log10 (sum / std::max (1, count)));
    }
    return bands;
}

/** Bands (of 20) where the drawn level, matched to the mean of the real ones, lies within their
    envelope widened by 1.5 dB. */
int bandsInside (const std::vector<double>& drawn, const std::vector<double>& a, const std::vector<double>& b)
{
    // The offset is the mean gap between the midpoint of the two real levels and the drawn level.
    // A drawn curve 10 dB below the midpoint in each band gets +10 and then fits exactly.
    double offset = 0.0;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        offset += 0.5 * (a[i] + b[i]) - drawn[i];
    offset /= static_cast<double> (drawn.size());
    int inside = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i)
    {
        const double v = drawn[i] + offset;
        // With real levels of -3 and 1 dB, a matched level from -4.5 to 2.5 dB counts as inside.
        if (v >= std::min (a[i], b[i]) - 1.5 && v <= std::max (a[i], b[i]) + 1.5)
            ++inside;
    }
    return inside;
}

// RMS difference of two band curves after their mean difference is taken out, so a pure gain
// change gives 0. Differences of 1 and 3 dB have mean 2 and residuals -1 and 1, a distance of 1
// dB. Both curves need the same, non-zero number of bands.
double distanceDb (const std::vector<double>& a, const std::vector<double>& b)
{
    double mean = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        mean += a[i] - b[i];
    mean /= static_cast<double> (a.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i] - mean) * (a[i] - b[i] - mean);
    return std::sqrt (sum / static_cast<double> (a.size()));
}

// Reads the first channel of an audio file. When no reader can be made the result is empty and
// `rate` keeps the caller's value; main takes an empty result as "no real responses".
std::vector<double> readWav (const std::filesystem::path& path, double& rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path.string())));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    rate = reader->sampleRate;
    std::vector<double> samples (static_cast<std::size_t> (buffer.getNumSamples()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = buffer.getSample (0, static_cast<int> (i));
    return samples;
}

// Decodes a WAV image by fixed layout: 44 header bytes, then packed 24-bit little-endian samples
// taken as one channel. The header is skipped, not parsed, so a change of the synthesiser's output
// format must be followed here.
std::vector<double> wavSamples (const juce::MemoryBlock& wav)
{
    const auto* p = static_cast<const unsigned char*> (wav.getData());
    const std::size_t count = (wav.getSize() - 44) / 3;
    std::vector<double> out (count);
    for (std::size_t i = 0; i < count; ++i)
    {
        std::int32_t v = p[44 + 3 * i] | (p[45 + 3 * i] << 8) | (p[46 + 3 * i] << 16);
        // Bit 23 is the sign. The bytes 00 00 80 give 0x800000, which becomes -8388608 and so
        // -1.0; FF FF FF becomes -1, the smallest negative step.
        if ((v & 0x800000) != 0)
            v -= 0x1000000;
        out[i] = v / 8388608.0;
    }
    return out;
}

// Keeps the fastest round, the one least disturbed by other work on the machine.
template <typename Fn>
double bestMs (int rounds, Fn&& fn)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        fn();
        best = std::min (best, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
} // namespace

int main (int argc, char** argv)
{
    // The default folder is found from this source file's path as the build recorded it, so
    // another location has to be given as the first argument.
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path (argv[1])
                                                  : std::filesystem::path (__FILE__).parent_path() / ".." / ".." / "shared" / "fixtures" / "real" / "ir";
    double ampegRate = 48000.0, celestionRate = 48000.0;
    const auto ampeg = readWav (folder / "ampeg.wav", ampegRate);
    const auto celestion = readWav (folder / "celestion.wav", celestionRate);
    // Both recordings are needed, because bandsInside builds its envelope from the pair.
    const bool haveReal = ! ampeg.empty() && ! celestion.empty();
    std::vector<double> ampegBands, celestionBands;
    if (haveReal)
    {
        ampegBands = thirdOctaveDb (ampeg, ampegRate);
        celestionBands = thirdOctaveDb (celestion, celestionRate);
        std::printf ("real spread: ampeg to celestion %.2f dB\n", distanceDb (ampegBands, celestionBands));
    }
    else
    {
        std::printf ("real responses not found in %s; distances skipped\n", folder.string().c_str());
    }

    // The catalogue's own equaliser (a low-pass at 5-10 kHz in most presets, a bell near 8 kHz in
    // some) is part of each cabinet; the columns after it show the drawn cabinet without it.
    std::printf ("%-32s %10s %12s %14s %22s\n", "guitar cabinet", "ampeg dB", "celestion dB", "bands inside", "without eq: ampeg/cel/in");
    const auto& guitar = cabir::builtinCabs (cabir::guitarCatalogue);
    double sumAmpeg = 0.0, sumCelestion = 0.0, sumInside = 0.0, sumInsideRaw = 0.0, worstAmpeg = 0.0, worstCelestion = 0.0;
    for (const auto& entry : guitar)
    {
        // The drawn cabinet and its variant without equaliser share this cache; the next cabinet
        // starts with an empty one.
        std::unique_ptr<RenderCache> cache;
        // Rendered before the check below, so every cabinet is still synthesised when there is
        // nothing to compare it with.
        const auto result = synthesizeCabWav (cache, entry.state, false);
        if (! haveReal)
            continue;
        const auto bands = thirdOctaveDb (wavSamples (*result.wav), 48000.0);
        // A copy, so the catalogue entry keeps its equaliser setting.
        auto withoutEq = entry.state;
        withoutEq.eq.on = false;
        const auto rawBands = thirdOctaveDb (wavSamples (*synthesizeCabWav (cache, withoutEq, false).wav), 48000.0);
        const double toAmpeg = distanceDb (bands, ampegBands), toCelestion = distanceDb (bands, celestionBands);
        const int inside = bandsInside (bands, ampegBands, celestionBands), insideRaw = bandsInside (rawBands, ampegBands, celestionBands);
        std::printf ("%-32s %10.2f %12.2f %11d/20 %11.2f/%.2f/%2d\n", entry.label.c_str(), toAmpeg, toCelestion, inside,
                     distanceDb (rawBands, ampegBands), distanceDb (rawBands, celestionBands), insideRaw);
        sumAmpeg += toAmpeg;
        sumCelestion += toCelestion;
        sumInside += inside;
        sumInsideRaw += insideRaw;
        worstAmpeg = std::max (worstAmpeg, toAmpeg);
        worstCelestion = std::max (worstCelestion, toCelestion);
        // With this variable set, each curve is printed relative to its own band 6, centred on 400
        // Hz, which lets the shapes be compared whatever their levels.
        if (std::getenv ("CAB_BENCH_BANDS") != nullptr)
            for (std::size_t b = 0; b < bands.size(); ++b)
                std::printf ("  band %2zu  drawn %7.2f  ampeg %7.2f  celestion %7.2f\n", b, bands[b] - bands[6], ampegBands[b] - ampegBands[6],
                             celestionBands[b] - celestionBands[6]);
    }

    if (haveReal && ! guitar.empty())
    {
        const double count = static_cast<double> (guitar.size());
        std::printf ("mean distance: ampeg %.2f dB (worst %.2f), celestion %.2f dB (worst %.2f); bands inside %.1f/20, %.1f/20 without eq\n",
                     sumAmpeg / count, worstAmpeg, sumCelestion / count, worstCelestion, sumInside / count, sumInsideRaw / count);
    }

    if (haveReal)
    {
        // The factory responses as the generator writes them (level-matched, 8192 samples).
        std::printf ("\n%-3s %-24s %10s %12s %14s\n", "row", "factory response", "ampeg dB", "celestion dB", "bands inside");
        const auto files = vesper::factory::FactoryResponses::files (vesper::factory::FactoryResponses::defaultThreads());
        double factoryAmpeg = 0.0, factoryCelestion = 0.0, factoryInside = 0.0, factoryWorstAmpeg = 0.0, factoryWorstCelestion = 0.0;
        int rows = 0;
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            auto reader = meridian::openIrReader (files[i].bytes.getData(), files[i].bytes.getSize());
            if (reader == nullptr)
            {
                // An unreadable response adds nothing to the sums or to `rows`, so the means below
                // cover only the responses that were measured.
                std::printf ("%-3zu %-24s unreadable\n", i, files[i].relativePath.toRawUTF8());
                continue;
            }
            const auto samples = meridian::readIrFirstChannel (*reader);
            const auto bands = thirdOctaveDb (std::vector<double> (samples.begin(), samples.end()), reader->sampleRate);
            const double toAmpeg = distanceDb (bands, ampegBands), toCelestion = distanceDb (bands, celestionBands);
            const int inside = bandsInside (bands, ampegBands, celestionBands);
            // The title comes from the table by the same index, so the generated files and the
            // table rows must keep one order.
            const auto* row = meridian::factoryIrRow (static_cast<int> (i));
            std::printf ("%-3zu %-24s %10.2f %12.2f %11d/20%s\n", i, std::string (row->title).c_str(), toAmpeg, toCelestion, inside,
                         static_cast<int> (i) == meridian::defaultFactoryIr ? "  (default)" : "");
            factoryAmpeg += toAmpeg;
            factoryCelestion += toCelestion;
            factoryInside += inside;
            factoryWorstAmpeg = std::max (factoryWorstAmpeg, toAmpeg);
            factoryWorstCelestion = std::max (factoryWorstCelestion, toCelestion);
            ++rows;
        }
        if (rows > 0)
            std::printf ("factory mean distance: ampeg %.2f dB (worst %.2f), celestion %.2f dB (worst %.2f); bands inside %.1f/20\n\n",
                         factoryAmpeg / rows, factoryWorstAmpeg, factoryCelestion / rows, factoryWorstCelestion, factoryInside / rows);
    }

    // One microphone of the first guitar cabinet, full length.
    const auto& request = guitar.front().state;
    Cab cab;
    // The sections are merged once, outside the timed calls, so the two figures below hold the
    // render alone.
    mergeCabSections (cab, guitarSections(), request, makeMicView (request, request.micA));
    // The last argument is the number of bin workers; the rest is the same in both calls, so the
    // two times differ only by threading.
    const double oneWorker = bestMs (3, [&] { (void) render (cab, 16384, 0, 1); });
    const double fourWorkers = bestMs (3, [&] { (void) render (cab, 16384, 0, 4); });
    std::unique_ptr<RenderCache> cache;
    (void) synthesizeCabWav (cache, request, false);
    // The untimed call before this one filled the cache with the same request, so the rounds here
    // measure the repeat.
    const double hit = bestMs (5, [&] { (void) synthesizeCabWav (cache, request, false); });
    std::printf ("render of one guitar microphone at 48 kHz, 16384 bins: 1 worker %.1f ms, 4 workers %.1f ms\n", oneWorker, fourWorkers);
    std::printf ("cache hit of a guitar pair: %.2f ms\n", hit);
    std::printf ("render 4 workers: %.1f ms (1 worker %.1f ms, cache hit %.2f ms)\n", fourWorkers, oneWorker, hit);
    return 0;
}
