/*
 * Checks which metadata map comes out of a capture file and how many bytes were read to get it.
 * Small captures are read whole, long ones at their two ends, packed ones up to a fixed head, and
 * files above the size limit not at all. The tests write generated text to a temporary folder and
 * compare the map and bytesRead. The packed test goes through a hook shared by the process, so it
 * has to uninstall its reader again.
 */
#include "capture/devices/CaptureMetadataReader.h"

#include "capture/devices/NamzMetadataHook.h"
#include "capture/devices/PackMemberReader.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace meridian::device;
using Reader = CaptureMetadataReader;

namespace
{
// Weights text longer than a whole read, so a capture holding it is read at its ends, and
// longer than either end.
std::string longWeights()
{
    std::string text = "[";
    // The loop ends at wholeReadBytes + 1000 characters or more. The margin matters to the "cut
    // short" case, which drops 100 characters and must still exceed wholeReadBytes.
    while (text.size() < static_cast<std::size_t> (Reader::wholeReadBytes) + 1000)
        text += "-0.0123456789012345, 0.98765432109876543, ";
    return text + "0.5]";
}

// Passes the size explicitly, so text with nul bytes is written in full. Returning the file lets a
// call sit inside Reader::read, and a function with a return value can use EXPECT but not ASSERT.
juce::File writeText (const juce::File& file, const std::string& text)
{
    EXPECT_TRUE (file.replaceWithData (text.data(), text.size()));
    return file;
}

std::string contentsOf (const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (file.loadFileAsData (block));
    return block.toString().toStdString();
}

/** The same JSON capture with `padding` spaces inside its first "weights" array. */
std::string paddedCapture (const std::string& capture, std::size_t padding)
{
    // A missing key or bracket gives an empty string. Spaces after the bracket are plain JSON
    // whitespace, so [1] padded by 3 becomes [   1] and still parses to the same values.
    const auto key = capture.find ("\"weights\"");
    const auto open = key == std::string::npos ? key : capture.find ('[', key);
    if (open == std::string::npos)
        return {};
    return capture.substr (0, open + 1) + std::string (padding, ' ') + capture.substr (open + 1);
}

std::size_t namzSeen = 0;
TextMap fakeNamzReader (const void*, std::size_t size)
{
    // Records how many bytes the reader was handed, for the test to compare with packedHeadBytes.
    namzSeen = size;
    return { { "gear_model", "Packed" } };
}
} // namespace

TEST (CaptureMetadataReader, LongCapturesAreReadAtTheirEndsOnly)
{
    const auto weights = longWeights();
    const std::string head = R"({"version": "0.5.4", "architecture": "Linear", "config": {"receptive_field": 3}, )";
    const std::string meta = R"("metadata": {"gear_model": "Big \"One\" {x}, [y]", "tone_type": "crunch", "gain": 7})";
    const std::string notes = R"("notes": ["a \"}, {\\", "\\\\\"[", "{\"metadata\": 1}, \"}"])";
    struct Case
    {
        const char* name;
        std::string text;
        std::string gearModel; // empty: the map is empty
    };
    const Case cases[] {
        { "metadata first", head + meta + R"(, "weights": )" + weights + R"(, "sample_rate": 48000})", "Big \"One\" {x}, [y]" },
        { "metadata last", head + R"("weights": )" + weights + ", " + meta + "}\n", "Big \"One\" {x}, [y]" },
        { "strings with quotes, backslashes and brackets before it", head + notes + ", " + meta + R"(, "weights": )" + weights + "}",
          "Big \"One\" {x}, [y]" },
        { "strings with quotes, backslashes and brackets after it, at the end",
          head + R"("weights": )" + weights + ", " + meta + ", " + notes + "}", "Big \"One\" {x}, [y]" },
        { "an escaped key", head + R"("weights": )" + weights + R"(, "meta\u0064ata": {"gear_model": "Escaped"}})", "Escaped" },
        { "the last of two wins", head + meta + R"(, "weights": )" + weights + R"(, "metadata": {"gear_model": "Later"}})", "Later" },
        { "a later one that is no object empties it", head + meta + R"(, "weights": )" + weights + R"(, "metadata": "none"})", "" },
        { "only a submodel's metadata at the end",
          head + R"("weights": )" + weights + R"(, "config": {"submodels": [{"model": {"metadata": {"gear_model": "Inner"}}}]}})", "" },
        { "between two long members", R"({"a": )" + weights + ", " + meta + R"(, "weights": )" + weights + "}", "" },
        { "cut short", head + meta + R"(, "weights": )" + weights.substr (0, weights.size() - 100), "" },
        { "a member that is not one", head + meta + R"(, "weights": )" + weights + R"(, 12: 3})", "" },
        { "no root object", "[" + weights + ", {" + meta + "}]", "" },
    };

    vesper::test::TemporaryFolder temp;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeText (temp.get().getChildFile ("long.nam"), c.text);
        // Guards the premise of every case: a file of wholeReadBytes or less would be read whole.
        ASSERT_GT (file.getSize(), Reader::wholeReadBytes);
        const auto read = Reader::read (file);
        EXPECT_EQ (metaValue (read.metadata, "gear_model"), c.gearModel);
        // The names starting with "Big" come from the shared meta text, so its other members must
        // arrive too, with the number 7 turned into text.
        if (! c.gearModel.empty() && c.gearModel.rfind ("Big", 0) == 0)
        {
            EXPECT_EQ (metaValue (read.metadata, "tone_type"), "crunch");
            EXPECT_EQ (metaValue (read.metadata, "gain"), "7");
        }
        EXPECT_LE (read.bytesRead, 2 * Reader::edgeBytes);
    }
}

TEST (CaptureMetadataReader, PaddedFixturesGiveTheMapOfTheirWholeParse)
{
    VESPER_REQUIRE_FIXTURE (captures, "capture");
    VESPER_REQUIRE_FIXTURE (real, "real/nam");
    vesper::test::TemporaryFolder temp;
    int withMetadata = 0;
    for (const auto& folder : { captures, real })
        for (const auto& fixture : folder.findChildFiles (juce::File::findFiles, false, "*.nam"))
        {
            SCOPED_TRACE (fixture.getFileName());
            const auto whole = Reader::read (fixture);
            ASSERT_LE (fixture.getSize(), Reader::wholeReadBytes);
            EXPECT_EQ (whole.bytesRead, fixture.getSize());

            // Padding by wholeReadBytes pushes even the smallest fixture over the limit, so the
            // same content is now read from its ends.
            const auto padded = paddedCapture (contentsOf (fixture), static_cast<std::size_t> (Reader::wholeReadBytes));
            ASSERT_FALSE (padded.empty());
            const auto longer = Reader::read (writeText (temp.get().getChildFile (fixture.getFileName()), padded));
            EXPECT_EQ (longer.metadata, whole.metadata);
            EXPECT_EQ (longer.bytesRead, 2 * Reader::edgeBytes);
            withMetadata += whole.metadata.empty() ? 0 : 1;
        }
    // Two empty maps also compare equal, so this makes sure enough fixtures really carried
    // metadata.
    EXPECT_GE (withMetadata, 8); // metadata before the weights and after them
}

TEST (CaptureMetadataReader, PackedCapturesAreReadUpToTheirMetadataBlock)
{
    vesper::test::TemporaryFolder temp;
    const auto file = writeText (temp.get().getChildFile ("long.NAMZ"), "NAMZ" + std::string (1 << 20, '\0'));
    installNamzMetadataReader (fakeNamzReader);
    const auto read = Reader::read (file);
    const auto seen = namzSeen;
    // The hook outlives the test, so it is cleared before the results are checked.
    installNamzMetadataReader (nullptr);

    EXPECT_EQ (metaValue (read.metadata, "gear_model"), "Packed");
    EXPECT_EQ (seen, static_cast<std::size_t> (Reader::packedHeadBytes));
    EXPECT_EQ (read.bytesRead, Reader::packedHeadBytes);
}

TEST (CaptureMetadataReader, FilesAboveTheLargestCaptureAreNotRead)
{
    vesper::test::TemporaryFolder temp;
    const auto file = writeText (temp.get().getChildFile ("huge.nam"), R"({"metadata": {"gear_model": "Huge"}, "weights": [)");
    // One byte over the limit. The intact metadata at the start shows that the size alone decides,
    // before any read.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), maxPackMemberBytes + 1), 0); // sparse: no disk used
    const auto read = Reader::read (file);
    EXPECT_TRUE (read.metadata.empty());
    EXPECT_EQ (read.bytesRead, 0);
}
