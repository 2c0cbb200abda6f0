#include "capture/nam/ModelLoader.h"
#include "tools/factory/DemoLoops.h"
#include "tools/factory/PreampDesigner.h"
#include "tools/factory/WaveNetSketch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vesper::factory;

namespace
{
/** Our loader's output for a sketch, after its prewarm. */
std::vector<float> loadAndRun (const WaveNetSketch& sketch, const std::vector<float>& input)
{
    nlohmann::json capture = { { "version", "0.5.4" }, { "architecture", "WaveNet" }, { "config", sketch.config() },
                               { "weights", sketch.weights() }, { "sample_rate", 48000 } };
    auto model = quillmark::nam::get_dsp (capture);
    model->Reset (48000.0, 256);
    EXPECT_EQ (model->GetPrewarmSamples(), sketch.receptiveField() + 1);
    std::vector<float> out (input.size());
    for (std::size_t start = 0; start < input.size(); start += 256)
    {
        const float* in[] = { input.data() + start };
        float* to[] = { out.data() + start };
        model->process (in, to, static_cast<int> (std::min<std::size_t> (256, input.size() - start)));
    }
    return out;
}
} // namespace

TEST (WaveNetSketch, LoaderPlaysTheWiringItWasWrittenFrom)
{
    // A hand-made chain on three registers: layer 0's row 1 puts tanh (2 x (x[t] - 0.5 x[t-3]) + 0.1)
    // into register 1 and row 2 puts x[t-3] into register 2; layer 1 overwrites register 2 with
    // the mean of register 1 two samples apart, in row 0, and sends rows 0 and 2 to the skip;
    // the head is a three-tap FIR. Any slip in the weight order moves a tap, a row, a register,
    // a mixer or the head and shows at once.
    WaveNetSketch sketch (3, { { 2, 3 }, { 2, 2 } }, 3);
    sketch.addTap (0, 1, 0, 1, 2.0);
    sketch.addTap (0, 1, 0, 0, -1.0);
    sketch.addBias (0, 1, 0.1);
    sketch.addResidual (0, 1, 1, 1.0);
    sketch.addResidualBias (0, 1, -std::tanh (0.1));
    sketch.addTap (0, 2, 0, 0, 0.02);
    sketch.addResidual (0, 2, 2, 50.0);
    sketch.addTap (1, 0, 1, 0, 0.01);
    sketch.addTap (1, 0, 1, 1, 0.01);
    sketch.addTap (1, 0, 2, 1, -0.02);
    sketch.addResidual (1, 2, 0, 50.0);
    sketch.addTap (1, 2, 2, 1, 0.7);
    sketch.addSkip (1, 0, -20.0);
    sketch.addSkip (1, 2, 0.3);
    sketch.addSkip (0, 1, 0.5);
    sketch.addSkipBias (0, -0.5 * std::tanh (0.1));
    sketch.setHeadTaps ({ 0.25, -0.5, 1.0 });
    sketch.addHeadBias (0.05);

    std::vector<float> input (600);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float> (0.8 * std::sin (0.05 * static_cast<double> (i)) * std::exp (-0.003 * static_cast<double> (i)));
    const auto expected = sketch.run (input);
    const auto played = loadAndRun (sketch, input);
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (played[i], expected[i], 1e-5) << i;
}

TEST (WaveNetSketch, DesignedPreampsPlayAsDesigned)
{
    const auto phrase = DemoLoops::referencePhrase();
    const std::vector<float> excerpt (phrase.begin(), phrase.begin() + 12000);
    for (const auto& voicing : factoryVoicings())
    {
        SCOPED_TRACE (voicing.name);
        const auto sketch = PreampDesigner::design (voicing, voicing.gainPositions.back());
        const auto expected = sketch.run (excerpt);
        const auto played = loadAndRun (sketch, excerpt);
        double peak = 0.0;
        for (const auto sample : expected)
            peak = std::max (peak, std::abs (sample));
        ASSERT_GT (peak, 0.01);
        for (std::size_t i = 0; i < excerpt.size(); ++i)
            ASSERT_NEAR (played[i], expected[i], 1e-4 * peak) << i;
    }
}
