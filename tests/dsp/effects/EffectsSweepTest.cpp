// Shared checks that every effect module passes: finite output for silence, DC,
// full-scale noise and denormal-range input; silence stays silent; no allocation in
// process; reset (or a new preparation where that is the module's reset) clears tails.

#include "dsp/effects/plumbing/BypassWire.h"
#include "dsp/effects/modulation/ChorusModule.h"
#include "dsp/effects/dynamics/Compressor.h"
#include "dsp/effects/filters/CutFilters.h"
#include "dsp/effects/drive/DriveModule.h"
#include "dsp/effects/filters/EnvelopeFilter.h"
#include "dsp/effects/filters/Equaliser.h"
#include "dsp/effects/dynamics/LimiterModule.h"
#include "dsp/effects/dynamics/NoiseGate.h"
#include "dsp/effects/pitch/OctaveDivider.h"
#include "dsp/effects/modulation/PhaserModule.h"
#include "dsp/effects/time/ReverbModule.h"
#include "dsp/effects/time/TempoDelay.h"
#include "dsp/effects/time/WetStage.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 64;

struct Module
{
    std::string name;
    int channels;
    std::function<void (float* const*, int, int)> process;
    std::function<void()> reset;
};

std::vector<Module> allModules()
{
    std::vector<Module> m;
    {
        auto d = std::make_shared<tempoDelay>();
        (void) d->prepare (block, 2, rate);
        d->setMix (0.5f);
        d->setRepeats (0.9f);
        m.push_back ({ "tempoDelay", 2, [d] (float* const* c, int n, int s) { d->process (c, n, s, true); }, [d] { d->clear(); } });
    }
    for (int type = 0; type < 6; ++type)
    {
        auto r = std::make_shared<reverbModule>();
        (void) r->prepare (block, 2, rate);
        r->setType (type);
        r->setMix (1.0f);
        m.push_back ({ "reverbModule type " + std::to_string (type), 2, [r] (float* const* c, int n, int s) { r->process (c, n, s, true); },
                       [r] { r->clear(); } });
    }
    {
        struct Rig { tempoDelay engine; WetStage stage; WetRack rack; WetMeterRing meter; };
        auto w = std::make_shared<Rig>();
        w->stage.prepare (rate, w->engine.prepare (block, 2, rate), true);
        w->rack.prepare (block, 2);
        w->meter.prepare (rate);
        w->engine.setMix (0.5f);
        m.push_back ({ "runWetStage", 2,
                       [w] (float* const* c, int n, int s) { runWetStage (w->stage, w->engine, w->rack, true, true, true, c, n, s, w->meter, true); },
                       [w] {
                           runWetStage (w->stage, w->engine, w->rack, false, false, false, nullptr, 0, 2000, w->meter, true);
                           runWetStage (w->stage, w->engine, w->rack, true, true, true, nullptr, 0, 1, w->meter, true);
                       } });
    }
    {
        auto p = std::make_shared<phaserModule>();
        const phaserModule::Settings s { 0.5f, 1.0f, 1.0f, 0.5f, 6 };
        p->prepare (rate);
        p->snapTo (s);
        m.push_back ({ "phaserModule", 2, [p, s] (float* const* c, int n, int len) { p->process (c, n, len, s); }, [p, s] { p->snapTo (s); } });
    }
    {
        auto o = std::make_shared<octaveDivider>();
        auto prepare = [o] {
            (void) o->prepare (block, 2, rate);
            o->setSettings (octaveSettingsFor (1.0f, 200.0f, false, -50.0f));
        };
        prepare();
        m.push_back ({ "octaveDivider", 2, [o] (float* const* c, int n, int s) { o->process (c, n, s); }, prepare });
    }
    {
        auto e = std::make_shared<envelopeFilter>();
        auto prepare = [e] {
            (void) e->prepare (rate, block);
            EnvelopeFilterSettings s;
            s.on = true, s.amount = 0.8f, s.resonance = 12.0f;
            e->updateSettings (s);
        };
        prepare();
        m.push_back ({ "envelopeFilter", 1, [e] (float* const* c, int n, int s) { e->process (n > 0 ? c[0] : nullptr, n, s, nullptr, false); }, prepare });
    }
    {
        auto w = std::make_shared<BypassWire>();
        w->prepare (1000);
        m.push_back ({ "BypassWire", 2, [w] (float* const* c, int n, int s) { w->process (c, c, n, s, 700); }, [w] { w->prepare (1000); } });
    }
    {
        auto eq = std::make_shared<Equaliser>();
        auto prepare = [eq] {
            eq->prepare (rate, 2);
            EqSettings s;
            s.hpOn = s.lpOn = s.b3On = true;
            s.hpSlope = s.lpSlope = 48;
            s.loDb = 15.0, s.hiDb = -15.0, s.b1Db = 15.0, s.b2Db = -15.0, s.b3Db = 15.0, s.b3Q = 18.0;
            eq->update (s, false);
        };
        prepare();
        m.push_back ({ "Equaliser", 2, [eq] (float* const* c, int n, int s) { eq->process (c, n, s); }, prepare });
    }
    {
        auto ch = std::make_shared<chorusModule>();
        ch->prepare (rate, block, 2);
        ch->setParameters ({ 3.0f, 1.0f, 2.0f, 200.0f, 8.0f });
        m.push_back ({ "chorusModule", 2, [ch] (float* const* c, int n, int s) { ch->process (c, n, s); }, [ch] { ch->reset(); } });
    }
    {
        auto cf = std::make_shared<cutFilters>();
        cf->prepare (rate);
        const CutSettings s { true, 80.0, true, 5000.0 };
        m.push_back ({ "cutFilters", 2, [cf, s] (float* const* c, int n, int len) { cf->process (c, n, len, s); }, [cf] { cf->prepare (rate); } });
    }
    {
        auto g = std::make_shared<noiseGate>();
        g->prepare (rate, block, 2, {}, true);
        m.push_back ({ "noiseGate (curve applied)", 2,
                       [g] (float* const* c, int n, int s) {
                           (void) g->process (c, n, s, true, -50.0f);
                           for (int ch = 0; ch < n; ++ch)
                               for (int i = 0; i < g->validSamples(); ++i)
                                   c[ch][i] *= g->curve()[i];
                       },
                       [g] { g->prepare (rate, block, 2, {}, true); } });
    }
    for (int character = 0; character < 5; ++character)
    {
        auto cp = std::make_shared<compressor>();
        (void) cp->prepare (block, rate);
        m.push_back ({ "compressor character " + std::to_string (character), 1,
                       [cp, character] (float* const* c, int n, int s) {
                           if (n > 0)
                               cp->process (c[0], s, {}, 2, 0, 1.0f, -40.0f, 10.0f, character);
                       },
                       [cp] { (void) cp->prepare (block, rate); } });
    }
    {
        auto d = std::make_shared<driveModule>();
        d->prepare (rate);
        d->setTargets (10.0f, 7.0f, 12.0f);
        m.push_back ({ "driveModule", 1, [d] (float* const* c, int n, int s) { if (n > 0) d->process (c[0], s); }, [d] { d->reset(); } });
    }
    {
        auto l = std::make_shared<limiterModule>();
        (void) l->prepare (rate, block, 2, limiterSettingsForCeiling (-0.3f));
        m.push_back ({ "limiterModule", 2, [l] (float* const* c, int n, int s) { l->process (c, n, s); }, [l] { l->reset(); } });
    }
    return m;
}

void run (Module& m, fx::Signal& left, fx::Signal& right)
{
    for (size_t i = 0; i < left.size(); i += block)
    {
        float* ch[] { left.data() + i, right.data() + i };
        vesper::test::ScopedAllocationCheck check;
        m.process (ch, m.channels, block);
        ASSERT_TRUE (check.clean()) << m.name << " allocated in process";
    }
}
} // namespace

TEST (EffectsSweep, EveryModuleStaysFiniteAndSilentWhereItShould)
{
    const int n = static_cast<int> (rate / 2) / block * block;
    struct Input { const char* name; fx::Signal signal; };
    fx::Signal denormal (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        denormal[static_cast<size_t> (i)] = (i % 2 == 0 ? 1.0f : -1.0f) * 1e-39f;
    const Input inputs[] { { "silence", fx::Signal (static_cast<size_t> (n), 0.0f) }, { "DC", fx::constant (n, 1.0f) },
                           { "full-scale noise", fx::whiteNoise (n, 1.0f) }, { "denormal range", denormal } };
    for (auto& module : allModules())
        for (const auto& input : inputs)
        {
            SCOPED_TRACE (module.name + ", " + input.name);
            auto left = input.signal, right = input.signal;
            run (module, left, right);
            EXPECT_TRUE (fx::allFinite (left));
            EXPECT_TRUE (fx::allFinite (right));
            if (std::string (input.name) == "silence")
            {
                EXPECT_EQ (fx::peak (left), 0.0);
            }
        }
}

TEST (EffectsSweep, ResetClearsEveryTail)
{
    const int n = static_cast<int> (rate / 2) / block * block;
    for (auto& module : allModules())
    {
        SCOPED_TRACE (module.name);
        auto left = fx::whiteNoise (n, 0.8f, 11), right = fx::whiteNoise (n, 0.8f, 12);
        run (module, left, right);
        module.reset();
        fx::Signal l (static_cast<size_t> (n), 0.0f), r (static_cast<size_t> (n), 0.0f);
        run (module, l, r);
        EXPECT_EQ (fx::peak (l), 0.0);
        EXPECT_EQ (fx::peak (r), 0.0);
    }
}
