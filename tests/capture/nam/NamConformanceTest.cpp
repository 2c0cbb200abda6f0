/*
 * Renders capture models over a recorded input and checks the samples three ways: against stored
 * reference outputs, against the same model fed in other block sizes, and against the same model
 * run with another kernel table. Each rendering loads a fresh model from text, resets it for 48
 * kHz and the block size, and then processes the input, so no filter state passes from one
 * rendering to the next. The kernel table is shared, process-wide state, so the test that switches
 * it holds a guard object that puts the earlier choice back.
 */
#include "capture/nam/kernels/Kernels.h"
#include "capture/nam/ModelLoader.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamkitModels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace nam = quillmark::nam;
using namespace vesper::test;

struct ReferenceCase
{
    const char* model;
    const char* reference;
    double slimSize; // < 0: default size
};

// The slimmable model is listed twice because its output depends on the selected size, so each
// size needs its own reference.
const ReferenceCase referenceCases[] = {
    { "lstm.nam", "lstm.out64.f32", -1.0 },
    { "wavenet.nam", "wavenet.out64.f32", -1.0 },
    { "slimmable_wavenet.nam", "slimmable_wavenet.out64.f32", -1.0 },
    { "slimmable_wavenet.nam", "slimmable_wavenet.slim0.5.out64.f32", 0.5 },
    { "linear_fir.nam", "linear_fir.out64.f32", -1.0 },
    { "convnet_bn.nam", "convnet_bn.out64.f32", -1.0 },
};

// Load, select the size, reset for 48 kHz and the block (prewarming), then consecutive blocks:
// the procedure that made the references.
TEST (NamConformance, EveryReferenceOutputIsMatchedAtEveryBlockSize)
{
    VESPER_REQUIRE_FIXTURE (inputFile, "capture/input.f32");
    const auto input = readFloats (inputFile);
    for (const auto& c : referenceCases)
    {
        VESPER_REQUIRE_FIXTURE (modelFile, juce::String ("capture/") + c.model);
        VESPER_REQUIRE_FIXTURE (referenceFile, juce::String ("capture/") + c.reference);
        const auto reference = readFloats (referenceFile);
        // The comparison is sample by sample, so a length mismatch ends the test here.
        ASSERT_EQ (reference.size(), input.size());
        // The peak starts at 1.0, so the tolerance scales up with loud outputs but does not shrink
        // for quiet ones: a peak of 0.2 still allows 5e-5, a peak of 2.0 allows 1e-4.
        double peak = 1.0;
        for (float v : reference)
            peak = std::max (peak, (double) std::abs (v));

        for (int block : { 1, 17, 64, 512, 4096 })
        {
            SCOPED_TRACE (std::string (c.reference) + " at block " + std::to_string (block));
            auto model = nam::loadCaptureText (readText (modelFile));
            if (c.slimSize >= 0.0)
            {
                // The cast gives null if the loaded model has no selectable size, and the
                // assertion stops the test before the pointer is used.
                auto* slimmable = dynamic_cast<nam::SlimmableModel*> (model.get());
                ASSERT_NE (slimmable, nullptr);
                slimmable->SetSlimmableSize (c.slimSize);
            }
            model->Reset (48000.0, block);
            const auto output = renderMono (*model, input, block);
            const auto d = difference (output, reference);
            EXPECT_LE (d.maximum, 5e-5 * peak);
            // The RMS limit is ten times tighter than the maximum, so a lone outlier may pass
            // where a small error spread over the whole signal does not.
            EXPECT_LE (d.rms, 5e-6 * peak);
        }
    }
}

// Models without a reference: the output must not depend on how the signal is cut into blocks.
TEST (NamConformance, OutputDoesNotDependOnTheBlockSize)
{
    VESPER_REQUIRE_FIXTURE (inputFile, "capture/input.f32");
    auto input = readFloats (inputFile);
    input.resize (24000);
    for (const char* name : { "wavenet_a1_standard.nam", "A2.nam", "wavenet_a2_max.nam", "slimmable_container.nam",
                              "wavenet_condition_dsp.nam" })
    {
        SCOPED_TRACE (name);
        VESPER_REQUIRE_FIXTURE (modelFile, juce::String ("capture/") + name);
        const auto text = readText (modelFile);
        std::vector<float> first;
        // 64 must stay first: that rendering becomes the yardstick for the other sizes and for the
        // exact in-place comparison below. 24000 samples are 375 whole blocks of 64, while 512
        // leaves a last block of 448.
        for (int block : { 64, 100, 1, 512 })
        {
            auto model = nam::loadCaptureText (text);
            // Prewarm with the same amount of silence whatever the block, so only block cutting differs.
            model->SetPrewarmOnReset (false);
            model->Reset (48000.0, block);
            const auto output = renderMono (*model, input, block);
            for (float v : output)
                ASSERT_TRUE (std::isfinite (v));
            if (first.empty())
                first = output;
            else
                EXPECT_LE (difference (output, first).maximum, 1e-5) << "block " << block;
        }
        // In place (the stages process their own buffer): the same output.
        auto model = nam::loadCaptureText (text);
        model->SetPrewarmOnReset (false);
        model->Reset (48000.0, 64);
        auto buffer = input;
        for (size_t start = 0; start < buffer.size(); start += 64)
        {
            float* channel = buffer.data() + start;
            model->process (&channel, &channel, (int) std::min<size_t> (64, buffer.size() - start));
        }
        // Equality is exact here, without a tolerance, because both renderings use blocks of 64
        // and differ in their buffers.
        EXPECT_EQ (buffer, first);
    }
}
} // namespace

namespace
{
/** Puts the kernel table chosen for this CPU back when a test ends. */
class KernelChoice
{
public:
    // Keeps a pointer, not a copy, so the guard has to be created before the first switch of the
    // table.
    KernelChoice() : saved (&quillmark::nam::kernels::active()) {}
    ~KernelChoice() { quillmark::nam::kernels::use (*saved); }
    KernelChoice (const KernelChoice&) = delete;
    KernelChoice& operator= (const KernelChoice&) = delete;

private:
    const quillmark::nam::kernels::Table* saved;
};

// The vector kernels (either build) against plain loops and the C library's tanhf/expf, on the
// large models that have no reference output here.
TEST (NamConformance, VectorKernelsMatchTheScalarPathOnLargeModels)
{
    namespace kernels = quillmark::nam::kernels;
    // A named local lives until the test returns, including an early return from a failed
    // assertion.
    const KernelChoice restore;
    VESPER_REQUIRE_FIXTURE (inputFile, "capture/input.f32");
    auto input = readFloats (inputFile);
    input.resize (48000);
    std::vector<const kernels::Table*> tables { &kernels::baseline() };
    // A null table means there is no AVX2 build to run here, so just the baseline is tested.
    if (kernels::avx2() != nullptr)
        tables.push_back (kernels::avx2());
    for (const char* name : { "wavenet_a1_standard.nam", "A2.nam", "wavenet_a2_max.nam", "wavenet_condition_dsp.nam" })
    {
        VESPER_REQUIRE_FIXTURE (modelFile, juce::String ("capture/") + name);
        const auto text = readText (modelFile);
        const auto renderWith = [&] (const kernels::Table& table) {
            // The table is selected before loading, so that loading, prewarming and processing all
            // run under the same choice.
            kernels::use (table);
            auto model = nam::loadCaptureText (text);
            model->Reset (48000.0, 64);
            return renderMono (*model, input, 64);
        };
        const auto exact = renderWith (kernels::reference());
        double peak = 1.0;
        for (float v : exact)
            peak = std::max (peak, (double) std::abs (v));
        for (const auto* table : tables)
        {
            SCOPED_TRACE (std::string (name) + " " + table->name);
            const auto d = difference (renderWith (*table), exact);
            EXPECT_LE (d.maximum, 5e-5 * peak);
            EXPECT_LE (d.rms, 5e-6 * peak);
        }
    }
}
} // namespace
