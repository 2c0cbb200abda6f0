/*
 * Pins what analyseCapture reads from a capture's JSON without running the model: how many samples
 * it needs to settle, how much extra tail to allow, and whether it is recurrent. Small captures
 * built in code cover the counting rules and odd input, then the fixture files cover whole models.
 * In both tables a reach that cannot be worked out costs 48000 samples, and such cases carry a
 * tail of 2048.
 */
#include "capture/nam/ModelLoader.h"
#include "capture/stage/CaptureAnalysis.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamkitModels.h"

#include <gtest/gtest.h>

namespace
{
using nlohmann::json;
using quillmark::nam::detail::analyseCapture;

struct Expected
{
    const char* name;
    json capture;
    int prewarm;
    int extraTail;
    bool recurrent;
};

// json::array spells out that a single layer still makes a list; bare braces round one value can
// collapse into that value.
json wavenetLayer (json layer)
{
    return json { { "architecture", "WaveNet" }, { "config", { { "layers", json::array ({ layer }) } } } };
}

// Hides an LSTM under keys that are not its usual place. Every round adds a "config" and an
// "extra" level, so depth sets how far the search must go down.
json nestedUnplaced (int depth)
{
    json node = { { "architecture", "LSTM" }, { "config", json::object() } };
    for (int i = 0; i < depth; ++i)
        node = json { { "config", { { "extra", node } } } };
    return json { { "architecture", "WaveNet" }, { "config", { { "wrapped", node } } } };
}

TEST (CaptureAnalysis, WorkedExamples)
{
    const json threeDilations = { { "dilations", { 1, 2, 4 } }, { "kernel_size", 3 } };
    json withReceptiveField = wavenetLayer (threeDilations);
    withReceptiveField["config"]["receptive_field"] = 2;

    // For convolutions the estimate is the sum of dilation x (kernel - 1), plus 1: (1 + 2 + 4) x 2
    // + 1 = 15. With two kernel sizes for three dilations only the pairs count, (1 + 2) x 2 + 1 =
    // 7. A head kernel adds its size less one: 1 + 15 + 1 = 17. Whatever is too deep to be found
    // still gets the cautious 48000, though it is not reported as recurrent.
    const Expected cases[] = {
        { "dilations 1 2 4, kernel 3", wavenetLayer (threeDilations), 15, 0, false },
        { "kernel_sizes shorter than the dilations",
          wavenetLayer ({ { "dilations", { 1, 2, 4 } }, { "kernel_sizes", { 3, 3 } } }), 7, 0, false },
        { "kernel size as text", wavenetLayer ({ { "dilations", { 1, 2, 4 } }, { "kernel_size", "3" } }), 48000, 2048, false },
        { "linear", { { "architecture", "Linear" }, { "config", { { "receptive_field", 32 }, { "bias", false } } } }, 31, 2048, false },
        { "lstm", { { "architecture", "LSTM" }, { "config", { { "hidden_size", 3 } } } }, 0, 0, true },
        { "reach given twice", withReceptiveField, 15 + 48000, 2048, false },
        { "layer head kernel", wavenetLayer ({ { "dilations", { 1 } }, { "kernel_size", 2 }, { "head", { { "kernel_size", 16 } } } }),
          17, 0, false },
        { "no config", { { "architecture", "WaveNet" } }, 0, 0, false },
        { "not an object", json::array ({ 1, 2 }), 0, 0, false },
        { "recurrent model in reach of the search", nestedUnplaced (10), 48000, 2048, true },
        { "recurrent model nested too deep to be found", nestedUnplaced (40), 48000, 2048, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto info = analyseCapture (c.capture);
        EXPECT_EQ (info.prewarmEstimate, c.prewarm);
        EXPECT_EQ (info.extraTail, c.extraTail);
        EXPECT_EQ (info.recurrent, c.recurrent);
    }
}

TEST (CaptureAnalysis, HugeAndOddCountsSaturateOrMarkUnbounded)
{
    // The true sum is about 8e9, which must stop at the largest int and not wrap round.
    const auto huge = analyseCapture (wavenetLayer ({ { "dilations", { 2000000000, 2000000000 } }, { "kernel_size", 3 } }));
    EXPECT_EQ (huge.prewarmEstimate, 2147483647);
    // The negative dilation counts as 0, leaving 1 x 2 + 1 = 3.
    const auto negative = analyseCapture (wavenetLayer ({ { "dilations", { -5, 1 } }, { "kernel_size", 3 } }));
    EXPECT_EQ (negative.prewarmEstimate, 3);
    // 4294967296 is 2^32 and would become 0 if cut to 32 bits; it is marked as unbounded instead,
    // on top of the 3 from the other dilation.
    const auto unsignedTooBig = analyseCapture (wavenetLayer ({ { "dilations", { 4294967296ull, 1 } }, { "kernel_size", 3 } }));
    EXPECT_EQ (unsignedTooBig.prewarmEstimate, 3 + 48000);
    EXPECT_EQ (unsignedTooBig.extraTail, 2048);
}

TEST (CaptureAnalysis, EveryFixture)
{
    const Expected fixtures[] = {
        { "capture/wavenet.nam", {}, 23, 0, false },
        { "capture/wavenet_a1_standard.nam", {}, 4093, 0, false },
        { "capture/linear_fir.nam", {}, 63, 2048, false },
        { "capture/lstm.nam", {}, 0, 0, true },
        { "capture/convnet_bn.nam", {}, 64, 0, false },
        { "capture/slimmable_wavenet.nam", {}, 2047, 0, false },
        { "capture/A2.nam", {}, 6347, 0, false },
        { "capture/wavenet_a2_max.nam", {}, 32, 0, false },
        { "capture/slimmable_container.nam", {}, 4093, 0, true },
        { "capture/wavenet_condition_dsp.nam", {}, 46, 0, false },
        { "real/nam/Mesa Mk3 HiGain.nam", {}, 4093, 0, false },
        { "real/nam/ampeg.nam", {}, 4093, 0, false },
        { "real/nam/jcm.nam", {}, 4093, 0, false },
        { "real/nam/linear_1.nam", {}, 0, 2048, false },
        { "real/nam/wavenet.nam", {}, 23, 0, false },
        { "real/nam/wavenet_minimal.nam", {}, 0, 0, false },
    };
    for (const auto& c : fixtures)
    {
        SCOPED_TRACE (c.name);
        VESPER_REQUIRE_FIXTURE (file, c.name);
        const auto info = analyseCapture (quillmark::nam::parseCaptureText (vesper::test::readText (file)));
        EXPECT_EQ (info.prewarmEstimate, c.prewarm);
        EXPECT_EQ (info.extraTail, c.extraTail);
        EXPECT_EQ (info.recurrent, c.recurrent);
    }
}
} // namespace
