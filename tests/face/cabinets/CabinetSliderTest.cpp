// The cabinet slider in file mode: dimmed and still while fewer than two files are listed,
// stepping through the files once there are two.
#include "cabinets/UserIrFolder.h"
#include "face/console/Console.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "tests/support/CabirIrFiles.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/ProductWithFileCabinets.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

// Drops files one at a time through the console and checks the slider at zero, one and two listed
// cabinets, then steps it by hand.
TEST (CabinetSlider, FewerThanTwoFilesDimTheSliderAndTwoLetItStep)
{
    VESPER_REQUIRE_GENERATED_ART();
    ::vesper::test::TemporaryHome home;
    meridian::test::GeneratedArtScope art;
    AmpProcessor processor { ::vesper::test::productWithFileCabinets() };
    std::unique_ptr<face::Console> console = ::meridian::test::editorAs<face::Console> (processor);
    ASSERT_NE (console, nullptr);
    auto& model = console->engine->channels;
    auto& slider = *console->cabSlider;
    // The counts below start from an empty list, which installed factory cabinets would upset.
    if (! model.irLibrary.files().isEmpty())
        GTEST_SKIP() << "factory cabinets are installed on this computer";

    const auto drops = home.get().getChildFile ("drops");
    ASSERT_TRUE (drops.createDirectory());
    // Writes a file and drops it through the console, the way a player would. A failed assertion
    // leaves only the lambda.
    const auto drop = [&] (const char* name, unsigned seed)
    {
        const auto wav = ::vesper::test::makeWav ({ ::vesper::test::decayingNoise (600, seed) }, {});
        ASSERT_TRUE (drops.getChildFile (name).replaceWithData (wav.getData(), wav.getSize()));
        console->filesDropped ({ drops.getChildFile (name).getFullPathName() }, 10, 10);
    };

    // Each pass checks the slider before its drop, so the states seen are no file and one file;
    // the second file arrives as the loop ends.
    for (int files = 0; files < 2; ++files)
    {
        SCOPED_TRACE (files);
        EXPECT_EQ (model.irLibrary.files().size(), files);
        // The step count is 2 for none, one or two files, so it says nothing about whether the
        // slider works; the alpha, the enabled state and the missing callback do.
        EXPECT_EQ (slider.steps, 2);
        EXPECT_NEAR (slider.getAlpha(), 0.35f, 1.0f / 255.0f); // the framework keeps alpha in eight bits
        EXPECT_FALSE (slider.isEnabled());
        EXPECT_TRUE (slider.onStep == nullptr);
        drop (files == 0 ? "A.wav" : "B.wav", 7u + (unsigned) files);
    }

    ASSERT_EQ (model.irLibrary.files().size(), 2);
    EXPECT_EQ (slider.steps, 2);
    EXPECT_FLOAT_EQ (slider.getAlpha(), 1.0f);
    EXPECT_TRUE (slider.isEnabled());
    EXPECT_EQ (model.userIrIndex(), model.irLibrary.files().indexOf (userIrFolder ("VesperAmp").getChildFile ("B.wav")))
        << "the newest import plays";
    ASSERT_TRUE (slider.onStep != nullptr);
    // Switched off so that the step is seen to turn the cabinet on again as well as change it.
    model.setCabinetOn (false);
    // With exactly two files, 1 minus the index is the other one: 0 becomes 1 and 1 becomes 0.
    const int other = 1 - model.userIrIndex();
    slider.onStep (other);
    EXPECT_EQ (model.userIrIndex(), other);
    EXPECT_TRUE (model.cabinetOn());
}
} // namespace
