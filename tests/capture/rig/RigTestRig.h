#pragma once

#include "capture/devices/PackRecords.h"
#include "capture/rig/RigPlayer.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/DelayCapture.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vesper::test
{
/** A linear capture whose output is gain x input delayed by `delay` samples at 48 kHz. */
inline std::shared_ptr<const std::vector<std::byte>> delayCapture (int delay, float gain)
{
    const auto text = delayCaptureText (delay, gain);
    const auto* begin = reinterpret_cast<const std::byte*> (text.data());
    return std::make_shared<const std::vector<std::byte>> (begin, begin + text.size());
}

/** A rig player with two delay captures "a" and "b", served by an in-thread loading side. */
struct RigHarness
{
    quillmark::rigplayer::RigPlayer player;
    std::int64_t audioHeapCalls = 0;
    int loadsServed = 0;
    bool refuseLoads = false;

    RigHarness (int lagA, float gainA, int lagB, float gainB, double rate = 48000.0, int block = 64, int channels = 1)
    {
        player.models = { { "a", delayCapture (lagA, gainA) }, { "b", delayCapture (lagB, gainB) } };
        player.modelRates.assign (2, std::numeric_limits<double>::quiet_NaN());
        player.captureModel = { 0, 1 };
        player.selectedCapture[0] = 0;
        player.selectedCapture[1] = 1;
        player.alignment.lagSamples = { { "a", lagA }, { "b", lagB } };
        player.alignment.lagRate = 48000.0;
        player.rigLoaded = true;
        player.prepare (rate, block, channels);
        player.requestedModel[0] = 1;
        player.requestedModel[1] = 2;
    }

    /** The loading side: builds and installs the requested model, or refuses it. */
    void serve()
    {
        const auto request = player.loadRequest.load();
        if (request == 0)
            return;
        const int slot = (int) (request & 1);
        const auto id = request >> 1;
        if (refuseLoads)
        {
            player.loadRequest = 0;
            player.loadDone = slot + 1;
            return;
        }
        auto* stage = player.adoptStage (std::make_unique<quillmark::nam::NamStage>());
        const auto& bytes = *player.models[(size_t) (id - 1)].bytes;
        if (! stage->loadModelFromMemory (bytes.data(), bytes.size(), 0.0f))
            return;
        auto* old = player.stageInSlot (slot);
        player.installStage (slot, stage, id);
        player.retireStage (old);
        ++loadsServed;
    }

    /** Runs mono audio in blocks, serving loads between blocks; every process call is checked. */
    std::vector<float> run (std::vector<float> audio, int block = 64)
    {
        for (size_t start = 0; start < audio.size(); start += (size_t) block)
        {
            const int n = (int) std::min<size_t> ((size_t) block, audio.size() - start);
            float* channel = audio.data() + start;
            {
                ScopedAllocationCheck check;
                player.process (&channel, 1, n);
                audioHeapCalls += check.allocations() + check.frees();
            }
            serve();
            player.collectGarbage();
        }
        return audio;
    }

    /** Silence until both slots are warm and the mix has settled. */
    void settle (int samples = 48000) { (void) run (std::vector<float> ((size_t) samples, 0.0f)); }
};
} // namespace vesper::test

namespace vesper::test
{
/** A sine of `hz` at 48 kHz, amplitude 0.5. */
inline std::vector<float> sineAt (double hz, size_t length, double rate = 48000.0)
{
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = (float) (0.5 * std::sin (2.0 * M_PI * hz * (double) i / rate));
    return x;
}

/** Largest magnitude over the last `tail` samples. */
inline float tailPeak (const std::vector<float>& y, size_t tail)
{
    float peak = 0.0f;
    for (size_t i = y.size() - std::min (tail, y.size()); i < y.size(); ++i)
        peak = std::max (peak, std::abs (y[i]));
    return peak;
}

/** Magnitude in dB of one normalised biquad (b0, b1, b2, a1, a2) at hz. */
inline double biquadDb (double b0, double b1, double b2, double a1, double a2, double hz, double rate)
{
    const double w = 2.0 * M_PI * hz / rate;
    const double cr = std::cos (w), ci = -std::sin (w), c2r = std::cos (2 * w), c2i = -std::sin (2 * w);
    const double nr = b0 + b1 * cr + b2 * c2r, ni = b1 * ci + b2 * c2i;
    const double dr = 1.0 + a1 * cr + a2 * c2r, di = a1 * ci + a2 * c2i;
    return 10.0 * std::log10 ((nr * nr + ni * ni) / (dr * dr + di * di));
}
} // namespace vesper::test

namespace vesper::test
{
namespace device = meridian::device;

inline device::CaptureFile captureFile (const std::string& name, const std::string& gain, const std::string& channel, double inputDb)
{
    device::CaptureFile f;
    f.file = name;
    f.settings = { { "gain", gain }, { "channel", channel } };
    f.inputDb = inputDb;
    return f;
}

/** Five delay captures c0..c4 (lags 0, 10, 20, 30, 40): channel "clean" at gains 0, 5, 10 and
    "lead" at gains 0 and 10, with a gain control of sweep 12. */
inline void loadRig (RigHarness& rig)
{
    auto& p = rig.player;
    p.models.clear();
    p.alignment = {};
    for (int i = 0; i < 5; ++i)
    {
        const std::string name = "c" + std::to_string (i);
        p.models.push_back ({ name, delayCapture (10 * i, 1.0f) });
        p.alignment.lagSamples[name] = 10 * i;
    }
    p.alignment.lagRate = 48000.0;
    p.modelRates.assign (5, std::nan (""));
    p.captureModel = { 0, 1, 2, 3, 4 };

    device::Stage stage;
    stage.kind = device::stageNam;
    stage.inputDb = 3.0;
    stage.outputDb = -2.0;
    device::Control gain { "gain", device::roleGain, { "0", "5", "10" }, {}, 12 };
    device::Control channel { "channel", device::roleChannel, { "clean", "lead" }, {}, 0 };
    stage.captures.controls = { gain, channel };
    stage.captures.files = { captureFile ("c0", "0", "clean", 0.0), captureFile ("c1", "5", "clean", 1.0), captureFile ("c2", "10", "clean", 2.0),
                             captureFile ("c3", "0", "lead", -3.0), captureFile ("c4", "10", "lead", -4.0) };
    p.rigStage = stage;
    p.gainControl = "gain";
    p.gainMax = 12;
    p.gainValue = 5.0;
    p.captureSettings = { { "gain", "5" }, { "channel", "clean" } };
    p.rebuildDelayTable();
    p.selectCaptures();
}

inline device::Tone knobTone (const std::string& name, const std::string& placement, int shape, double hz, double lowDb,
                              double highDb, double q = 0.8)
{
    device::Tone t;
    t.name = name;
    t.sweep = 10;
    t.placement = placement;
    t.reference = "5";
    device::ToneSection s;
    s.shape = shape;
    s.hz = hz;
    s.q = q;
    s.rangeDb = { lowDb, highDb };
    t.sections = { s };
    return t;
}

inline device::Tone curveTone()
{
    device::Tone tone;
    tone.name = "presence";
    tone.sweep = 10;
    tone.placement = "post";
    tone.grid = { 20.0, 20000.0, 121 };
    device::TonePosition flat, lifted;
    flat.norm = 0.0;
    flat.value = "0";
    flat.db.assign (121, 0.0);
    lifted.norm = 1.0;
    lifted.value = "10";
    for (int i = 0; i < 121; ++i)
    {
        const double hz = 20.0 * std::pow (1000.0, i / 120.0);
        lifted.db.push_back (6.0 / (1.0 + std::pow (2000.0 / hz, 2.0)));
    }
    tone.positions = { flat, lifted };
    return tone;
}

/** Bass (a low shelf before the captures), treble (a high shelf after them) and the presence curve. */
inline std::vector<device::Tone> shelvesAndCurve()
{
    return { knobTone ("bass", "pre", device::shapeLowShelf, 150.0, -10.0, 10.0),
             knobTone ("treble", "post", device::shapeHighShelf, 4000.0, -8.0, 8.0), curveTone() };
}

/** A "mix" blend over an 11-point grid whose dry path is 3 dB down everywhere; no positions yet. */
inline device::Blend mixBlend()
{
    device::Blend blend;
    blend.name = "mix";
    blend.sweep = 10;
    blend.grid = { 20.0, 20000.0, 11 };
    blend.dry.assign (11, -3.0);
    return blend;
}
} // namespace vesper::test
