/*
 * Renders two microphone views of one cabinet and mixes them into one scaled response. Each view
 * is merged into a model, given a time origin and a key, and then taken from its slot or rendered.
 * Shift, blend and polarity act on copies afterwards, so changing them alone leaves both keys as
 * they were.
 */
#include "cabinets/synth/PairRenderer.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace cabir::synth
{
MixedPair PairRenderer::mixed (const SectionTable& sections, const State& request, const Pair& views, std::size_t n, RenderSlot& slotA,
                               RenderSlot& slotB, unsigned workers)
{
    Cab cabA, cabB;
    mergeCabSections (cabA, sections, request, views.a);
    mergeCabSections (cabB, sections, request, views.b);
    const double arrivalA = earliestArrival (cabA), arrivalB = earliestArrival (cabB);
    // With align each microphone gets its own earliest arrival as origin; otherwise both get the
    // earlier one, 1 ms for arrivals of 1 and 3 ms. The origin is part of the key, so it is
    // settled first.
    cabA.arrivalOriginS = request.align ? arrivalA : std::min (arrivalA, arrivalB);
    cabB.arrivalOriginS = request.align ? arrivalB : std::min (arrivalA, arrivalB);
    const auto keyA = cabCacheKey (request, views.a, n, cabA.arrivalOriginS);
    const auto keyB = cabCacheKey (request, views.b, n, cabB.arrivalOriginS);

    std::vector<double> a, b;
    if (slotA.key != keyA && slotB.key != keyB)
    {
        auto future = std::async (std::launch::async, [&cabB, n, workers] { return render (cabB, n, 0, workers); });
        a = renderCached (slotA, keyA, cabA, n, workers);
        // slotB is written only after get() returns, so a render that throws leaves its old key
        // and response in place.
        auto responseB = future.get();
        slotB.key = keyB;
        slotB.response = std::move (responseB);
        b = slotB.response;
    }
    else
    {
        a = renderCached (slotA, keyA, cabA, n, workers);
        b = renderCached (slotB, keyB, cabB, n, workers);
    }

    const double shift = request.shift / 1000.0;
    if (shift < 0.0)
        a = shiftBySeconds (a, -shift);
    else if (shift > 0.0)
        b = shiftBySeconds (b, shift);

    const double levelA = bandLevel (n, a), levelB = bandLevel (n, b);
    const double gainA = (1.0 - request.blend) / levelA;
    double gainB = request.blend / levelB;
    if (request.invert)
        gainB = -gainB;

    const std::size_t length = std::min (a.size(), b.size());
    // The floor avoids dividing by zero on silence. Only the mix is held to 0.5: where the two
    // parts cancel, each can be larger.
    double peak = 1e-12;
    for (std::size_t i = 0; i < length; ++i)
        peak = std::max (peak, std::abs (a[i] * gainA + b[i] * gainB));
    MixedPair out;
    out.mix.resize (length);
    out.partA.resize (length);
    out.partB.resize (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        out.mix[i] = static_cast<float> ((a[i] * gainA + b[i] * gainB) * 0.5 / peak);
        out.partA[i] = static_cast<float> (a[i] * gainA * 0.5 / peak);
        out.partB[i] = static_cast<float> (b[i] * gainB * 0.5 / peak);
    }
    return out;
}
} // namespace cabir::synth
