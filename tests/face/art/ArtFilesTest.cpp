/*
 * Tests how art travels from a folder to an image: findArtFile picks the override folder or the
 * factory one, loadArt and loadArtText read within a size cap, and decodeArt turns bytes into a
 * premultiplied ARGB image or a null one. CockpitArt loads a whole set this way and keeps one per
 * folder. Most tests point VESPER_ART_DIR at a temporary folder, which must be set before the
 * first load. Refused files are also looked up in the problem log, where each may appear once.
 */
#include "face/art/ArtFiles.h"
#include "face/art/CockpitArt.h"
#include "resources/BoundedFile.h"
#include "resources/UserFolders.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/FaceKit.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamedPipe.h"
#include "tests/support/ProblemLogLines.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <functional>
#include <random>

namespace
{
using namespace meridian;

/** Sets an environment variable for one scope and restores it afterwards. */
class ScopedEnvironment
{
public:
    // Only the pointer to the name is kept, so it must outlive this object; the tests pass string
    // literals. The old value is copied, because the text getenv points to may change once setenv
    // runs.
    ScopedEnvironment (const char* nameToSet, const juce::String& value) : name (nameToSet)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        // Tells a variable that was set to empty text from one that was not set, since previous is
        // empty in both cases.
        hadValue = std::getenv (name) != nullptr;
        ::setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        // A variable that did not exist is removed again; setting it to empty text would leave it
        // visible to later tests.
        if (hadValue)
            ::setenv (name, previous.toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    juce::String previous;
    bool hadValue = false;
};

// Encodes without loss, so the colours of visible pixels reach the decoder exactly and its results
// can be compared bit for bit. Rows are packed, with a stride of width × 4 bytes.
juce::MemoryBlock losslessWebp (const std::vector<uint8_t>& bgra, int width, int height)
{
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessBGRA (bgra.data(), width, height, width * 4, &out);
    // The encoder allocates the output, so it is copied into the block before WebPFree releases
    // it.
    juce::MemoryBlock bytes (out, size);
    WebPFree (out);
    return bytes;
}

juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::Image decode (const juce::MemoryBlock& bytes, const char* name)
{
    return face::decodeArt (bytes.getData(), bytes.getSize(), name);
}

TEST (ArtFiles, FindArtFilePrefersTheOverrideFolderOnlyWhenItHoldsTheFile)
{
    vesper::test::TemporaryFolder folder;
    const auto dir = folder.get();
    // One letter is enough content here: the lookup returns a path and does not decode the file.
    dir.getChildFile ("knob-drive.webp").replaceWithText ("x");
    // A folder with the right name must not pass for the file, so the lookup goes on to the
    // factory folder.
    dir.getChildFile ("socket.webp").createDirectory();
    const auto factory = factoryFolder ("VesperAmp").getChildFile ("Faces").getChildFile ("VesperAmp");

    ScopedEnvironment environment ("VESPER_TEST_ART", dir.getFullPathName());
    EXPECT_EQ (face::findArtFile ("VesperAmp", "knob-drive.webp", "VESPER_TEST_ART"), dir.getChildFile ("knob-drive.webp"));
    EXPECT_EQ (face::findArtFile ("VesperAmp", "lamp-0.webp", "VESPER_TEST_ART"), factory.getChildFile ("lamp-0.webp"));
    EXPECT_EQ (face::findArtFile ("VesperAmp", "socket.webp", "VESPER_TEST_ART"), factory.getChildFile ("socket.webp"));
    // The override folder does hold this file, but the variable asked for is not set, so the
    // factory path is returned.
    EXPECT_EQ (face::findArtFile ("VesperAmp", "knob-drive.webp", "VESPER_TEST_UNSET_VARIABLE"),
               factory.getChildFile ("knob-drive.webp"));
}

TEST (ArtFiles, WebpPixelsArePremultipliedAndTheNameCaseDoesNotMatter)
{
    // B, G, R, A: opaque, half, clear.
    const std::vector<uint8_t> bgra { 10, 20, 30, 255, 200, 100, 50, 128, 90, 90, 90, 0 };
    const auto bytes = losslessWebp (bgra, 3, 1);
    for (const char* name : { "a.webp", "A.WEBP" })
    {
        const auto image = decode (bytes, name);
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        // JUCE stores ARGB as B, G, R, A in memory on a little-endian machine, so a whole pixel
        // reads as 0xAARRGGBB.
        const auto* line = reinterpret_cast<const uint32_t*> (pixels.getLinePointer (0));
        // Opaque colour is unchanged: R 30, G 20, B 10 are 1e, 14, 0a.
        EXPECT_EQ (line[0], 0xff1e140au);
        EXPECT_EQ (line[1], 0x80193264u); // (50·128+127)/255 = 25, 50, 100
        // With alpha 0 the colour multiplies away, so the stored 90s must not show up.
        EXPECT_EQ (line[2], 0x00000000u);
    }
}

TEST (ArtFiles, BadBytesGiveANullImage)
{
    juce::Image rgb (juce::Image::RGB, 6, 4, true);
    const auto png = pngOf (rgb);
    // Returns a copy of the small PNG whose header claims another size. The width starts at byte
    // 16, after the 8-byte signature and the first chunk's length and type, and the height follows
    // at byte 20.
    auto pngSized = [&] (uint32_t width, uint32_t height) {
        auto bytes = png;
        auto* header = static_cast<uint8_t*> (bytes.getData()) + 16;
        for (int i = 0; i < 4; ++i)
        {
            // PNG numbers have the high byte first: 16383 is written as 00 00 3f ff.
            header[i] = (uint8_t) (width >> (24 - 8 * i));
            header[4 + i] = (uint8_t) (height >> (24 - 8 * i));
        }
        return bytes;
    };
    const auto webp = losslessWebp (std::vector<uint8_t> (4 * 4 * 4, 255), 4, 4);
    auto truncated = webp;
    truncated.setSize (webp.getSize() / 2);
    auto wide = webp; // VP8L: 14 bits of width − 1 after the signature byte at 20
    auto* header = static_cast<uint8_t*> (wide.getData());
    header[21] = 0xff;
    // The low 6 bits of this byte are the top of width − 1, giving 0x3fff and so a width of 16384.
    // The upper 2 bits belong to the height and are kept.
    header[22] = (uint8_t) ((header[22] & 0xc0) | 0x3f);
    juce::MemoryBlock noise (4096);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random (3);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random();

    auto badCrc = png; // the IDAT chunk's CRC inverted: JUCE's own reader crashed on this
    {
        auto* bytes = static_cast<uint8_t*> (badCrc.getData());
        // Walks the chunks after the 8-byte signature. Each takes 12 + length bytes: length, type,
        // data and CRC. The loop goes on only while those 12 fixed bytes still fit.
        for (size_t at = 8; at + 12 <= badCrc.getSize();)
        {
            const uint32_t length = (uint32_t) bytes[at] << 24 | (uint32_t) bytes[at + 1] << 16 | (uint32_t) bytes[at + 2] << 8 | bytes[at + 3];
            // The data starts 8 bytes into the chunk, so its CRC starts at 8 + length.
            if (std::memcmp (bytes + at + 4, "IDAT", 4) == 0)
                for (size_t i = 0; i < 4; ++i)
                    bytes[at + 8 + length + i] ^= 0xff;
            at += 12 + length;
        }
    }

    // A JPEG whose second component has sampling factors of 0: JUCE's reader divided by zero.
    juce::MemoryOutputStream zeroSampling;
    juce::Base64::convertFromBase64 (zeroSampling,
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDREN"
        "Dg8QEBEQCgwSExIQEw8QEBD/2wBDAQMDAwQDBAgEBAgQCwkLEBAQEBAQEBAQEBAQEBAQEBDq7+/v7+/v7xAQEBDz7xAQEBAQ"
        "EBAQEBAQEBAQEBAQEBD/wAARCAAGAAgDAREAAhEBAxMB/8QAFAABAAAAAAAAAAAAAAAAAAAAB//EACAQAAEDAwX/2Q==");

    // A damaged GIF: JUCE's GIF reader crashed on it; art is WebP, PNG or JPEG only.
    juce::MemoryOutputStream damagedGif;
    juce::Base64::convertFromBase64 (damagedGif,
        "R0lGODdhGgAADUlIRFIAAAAIAAAABhAGAAAArpUDuAAAAARnQU1BAACxjwv8BhAGAAAArpUDuAAAAARnQU1BAACxjwv8YQUA"
        "AAAgY0hSTQAAeiYAAICEAAD1AAAAgOgAAHUwAADqYQAAOpgAABdwnLpRPAAAAAZiS0dE////////CVj33AAAAAd0SU1FB+oM"
        "Hw03Bj89rt4AAAA6SURBVBh4YywoCAg4cGDmNjExMi0zMVQxMzo1NTowNiswMDowMDd6rOgAAAAASUVORK5CYII=");

    // what only labels a failure, while name takes part in the decoding.
    struct Case { const char* what; juce::MemoryBlock bytes; const char* name; };
    const Case cases[] = {
        { "empty", {}, "a.webp" },
        { "truncated webp", truncated, "a.webp" },
        { "random bytes", noise, "a.webp" },
        { "random bytes as png", noise, "a.png" },
        { "a PNG named .webp", png, "a.webp" },
        { "webp width 16384", wide, "a.webp" },
        { "png height 0", pngSized (6, 0), "a.png" },
        { "png claiming 16383x16383 in a tiny file", pngSized (16383, 16383), "a.png" },
        { "png 100000 wide", pngSized (100000, 4), "a.png" },
        { "png with a bad IDAT CRC", badCrc, "a.png" },
        { "jpeg with zero sampling factors", zeroSampling.getMemoryBlock(), "a.jpg" },
        { "a damaged GIF", damagedGif.getMemoryBlock(), "a.gif" },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (decode (c.bytes, c.name).isValid()) << c.what;

    // The unaltered PNG loads, so the PNG cases above are refused for their changed bytes or name,
    // not for the picture itself.
    const auto loaded = decode (png, "a.png");
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (loaded.getFormat(), juce::Image::ARGB); // an RGB file is held as ARGB
}

// Art and texts come from regular files within a cap: a device or pipe in their place is not
// opened, a giant is not read.
TEST (ArtFiles, ArtAndTextsAreReadOnlyFromRegularFilesWithinTheirCaps)
{
    vesper::test::TemporaryFolder folder;
    // loadArt and loadArtText take no variable name as findArtFile does; this is the one they
    // follow.
    ScopedEnvironment environment ("VESPER_ART_DIR", folder.get().getFullPathName());
    const auto art = folder.get().getChildFile ("knob-drive.webp");
    const auto text = folder.get().getChildFile ("midi.txt");
    const auto webp = losslessWebp (std::vector<uint8_t> (4 * 4 * 4, 255), 4, 4);
    ASSERT_TRUE (art.replaceWithData (webp.getData(), webp.getSize()));
    ASSERT_TRUE (text.replaceWithText ("CC 17 gain"));
    // Both files load while they are whole, which shows that the refusals below come from what
    // replaces them.
    EXPECT_TRUE (face::loadArt ("VesperAmp", "knob-drive.webp").isValid());
    EXPECT_EQ (face::loadArtText ("VesperAmp", "midi.txt"), "CC 17 gain");

    using vesper::test::DamagedFiles;
    const struct
    {
        const char* name;
        // Puts a replacement at the path and tells whether that worked. The cap is passed in
        // because art and texts have different ones; only the sparse file uses it.
        std::function<bool (const juce::File&, std::int64_t cap)> make;
    } cases[] = {
        { "a link to /dev/urandom", [] (const juce::File& f, std::int64_t) { return DamagedFiles::linkTo (f, "/dev/urandom"); } },
        { "a link to /dev/zero", [] (const juce::File& f, std::int64_t) { return DamagedFiles::linkTo (f, "/dev/zero"); } },
        { "a named pipe", [] (const juce::File& f, std::int64_t) { return vesper::test::NamedPipe::make (f); } },
        { "a sparse giant past the cap", [] (const juce::File& f, std::int64_t cap) { return DamagedFiles::sparse (f, cap + 1); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The last case's entries go first, so that each replacement is made at a free path.
        ASSERT_TRUE (art.deleteFile() && text.deleteFile());
        ASSERT_TRUE (c.make (art, BoundedFile::artBytes) && c.make (text, BoundedFile::textBytes));
        // Opening a pipe for reading normally waits for a writer, so a loader that opened it would
        // hang. The helper turns that into a failed check instead of a stuck run.
        EXPECT_TRUE (vesper::test::NamedPipe::finishesUnblocked (art, [] { EXPECT_FALSE (face::loadArt ("VesperAmp", "knob-drive.webp").isValid()); }));
        EXPECT_TRUE (vesper::test::NamedPipe::finishesUnblocked (text, [] { EXPECT_TRUE (face::loadArtText ("VesperAmp", "midi.txt").isEmpty()); }));
    }
}

TEST (ArtFiles, FixtureArtLoadsWhenWholeAndIsRefusedWhenBroken)
{
    VESPER_REQUIRE_FIXTURE (real, "real/art");
    VESPER_REQUIRE_FIXTURE (broken, "broken/art");
    // Reads the file directly, past the folder lookup and the size cap, so only the decoder is
    // tested.
    auto load = [] (const juce::File& file) {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return face::decodeArt (bytes.getData(), bytes.getSize(), file.getFileName());
    };
    for (const auto& file : real.findChildFiles (juce::File::findFiles, false, "*.webp;*.png;*.jpg"))
    {
        if (file.getFileName() == "jpeg_cmyk.jpg") // JUCE's JPEG reader asks libjpeg for RGB, which CMYK cannot give
            continue;
        const auto image = load (file);
        // Files with "animated" in their name are the ones in this folder that must be refused, so
        // the name decides the expected result.
        EXPECT_EQ (image.isValid(), ! file.getFileName().contains ("animated")) << file.getFileName();
        if (image.isValid())
        {
            EXPECT_EQ (image.getFormat(), juce::Image::ARGB) << file.getFileName();
        }
    }
    // JPEG is left out of the pattern because a cut JPEG may be filled in and still count as an
    // image.
    for (const auto& file : broken.findChildFiles (juce::File::findFiles, false, "*.webp;*.png"))
        EXPECT_FALSE (load (file).isValid()) << file.getFileName();
    load (broken.getChildFile ("jpeg_progressive_cut_half.jpg")); // refused or filled in; no crash
}

TEST (ArtFiles, ARefusedArtFileIsLoggedOnceWithTheDecodersWords)
{
    VESPER_REQUIRE_FIXTURE (broken, "broken/art");
    // A home of its own keeps other tests' log lines out, which the exact total at the end depends
    // on.
    const vesper::test::TemporaryHome home;
    vesper::test::TemporaryFolder folder;
    ScopedEnvironment environment ("VESPER_ART_DIR", folder.get().getFullPathName());
    // Each damaged fixture is copied under a name the loaders ask for, and says is the text that
    // must follow a colon in its log line.
    const struct
    {
        const char* fixture;
        const char* placedAs;
        const char* says;
    } cases[] = {
        { "empty.webp", "lamp-0.webp", "empty file" },
        { "webp_truncated_in_vp8.webp", "cockpit.webp", "the WebP image data is damaged" },
        { "webp_vp8l_width_16384.webp", "knob-drive.webp", "an image of 16384 x 300 pixels is outside what art may be" },
        { "webp_random_bytes.webp", "socket.webp", "not a WebP image" },
        { "png_ihdr_100000x100000.png", "still.png", "an image of 100000 x 100000 pixels is outside what art may be" },
        { "png_bad_crc_idat.png", "other.png", "PNG: " },
        { "svg_long_path.svg", "picture.gif", "not a PNG, JPEG or WebP image" },
    };
    for (const auto& c : cases)
        ASSERT_TRUE (broken.getChildFile (c.fixture).copyFileTo (folder.get().getChildFile (c.placedAs))) << c.fixture;
    ASSERT_TRUE (vesper::test::NamedPipe::make (folder.get().getChildFile ("midi.txt")));

    // The cockpit's set loaded twice, then each file alone: one line a file.
    (void) face::CockpitArt::load();
    (void) face::CockpitArt::load();
    // The files that belong to the cockpit set have now been asked for three times, the others
    // once; both kinds must end with one line.
    for (const auto& c : cases)
        EXPECT_FALSE (face::loadArt ("VesperAmp", c.placedAs).isValid()) << c.fixture;
    EXPECT_TRUE (vesper::test::NamedPipe::finishesUnblocked (folder.get().getChildFile ("midi.txt"), []
    {
        EXPECT_TRUE (face::loadArtText ("VesperAmp", "midi.txt").isEmpty());
        EXPECT_TRUE (face::loadArtText ("VesperAmp", "midi.txt").isEmpty());
    }));
    EXPECT_TRUE (face::loadArtText ("VesperAmp", "mark.svg").isEmpty()); // not there: nothing to say

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fixture);
        // The log is searched by full path, so findArtFile is used to get the same path that the
        // loaders saw.
        const auto lines = vesper::test::refusalsOf ("VesperAmp", face::findArtFile ("VesperAmp", c.placedAs, "VESPER_ART_DIR"));
        ASSERT_EQ (lines.size(), 1);
        EXPECT_TRUE (lines[0].contains (juce::String (": ") + c.says)) << lines[0];
    }
    const auto pipe = vesper::test::refusalsOf ("VesperAmp", folder.get().getChildFile ("midi.txt"));
    ASSERT_EQ (pipe.size(), 1);
    EXPECT_TRUE (pipe[0].endsWith (": not a regular file")) << pipe[0];
    // Seven cases and the pipe make eight lines in the whole log, so cockpit files absent from the
    // folder and the absent mark.svg added none.
    EXPECT_EQ (vesper::test::problemLogLines ("VesperAmp").size(), (int) std::size (cases) + 1);
}

TEST (CockpitArt, LoadsEveryPresentFileAsArgbAndLeavesMissingSlotsNull)
{
    vesper::test::TemporaryFolder folder;
    ScopedEnvironment environment ("VESPER_ART_DIR", folder.get().getFullPathName());
    const auto webp = losslessWebp (std::vector<uint8_t> (8 * 8 * 4, 200), 8, 8);
    const auto& names = face::CockpitArt::fileNames();
    for (const auto* name : names)
        if (juce::String (name) != "lamp-2.webp")
            folder.get().getChildFile (name).replaceWithData (webp.getData(), webp.getSize());
    folder.get().getChildFile ("lamp-2.webp").createDirectory(); // unreadable: a folder

    const auto art = face::CockpitArt::load();
    for (int slot = 0; slot < face::CockpitArt::count; ++slot)
    {
        // Slot 11 is lamp-2.webp in the order of fileNames; if that order changes, this number
        // must change too.
        EXPECT_EQ (art.images[(size_t) slot].isValid(), slot != 11) << names[(size_t) slot];
        if (art.images[(size_t) slot].isValid())
        {
            EXPECT_EQ (art.images[(size_t) slot].getFormat(), juce::Image::ARGB);
        }
    }
}

TEST (CockpitArt, AnEmptyArtFolderGivesNullImages)
{
    vesper::test::TemporaryFolder folder;
    ScopedEnvironment environment ("VESPER_ART_DIR", folder.get().getFullPathName());
    // An empty override folder lets the lookup fall through to the factory folder, so null images
    // can be expected only when no art is installed there.
    if (face::findArtFile ("VesperAmp", "cockpit.webp", "VESPER_ART_DIR").existsAsFile())
        GTEST_SKIP() << "art is installed in the factory folder";
    const auto art = face::CockpitArt::load();
    for (const auto& image : art.images)
        EXPECT_FALSE (image.isValid());
}

TEST (CockpitArt, TheProcessSetFollowsTheArtFolderAndKeepsEachSetItHandedOut)
{
    vesper::test::TemporaryFolder small, large;
    // The size of the picture later tells which folder a set came from. The lambda returns
    // nothing, as ASSERT_TRUE requires, and a failure there leaves only the lambda.
    const auto fill = [] (const juce::File& folder, int size)
    {
        const auto webp = losslessWebp (std::vector<uint8_t> ((size_t) (size * size * 4), 200), size, size);
        ASSERT_TRUE (folder.getChildFile ("cockpit.webp").replaceWithData (webp.getData(), webp.getSize()));
    };
    fill (small.get(), 4);
    fill (large.get(), 8);
    // The address is kept across changes of folder, so cockpitArt must neither move nor free a set
    // it has handed out.
    const face::CockpitArt* first = nullptr;
    {
        ScopedEnvironment environment ("VESPER_ART_DIR", small.get().getFullPathName());
        first = &face::cockpitArt();
        EXPECT_EQ (first->images[0].getWidth(), 4);
    }
    {
        ScopedEnvironment environment ("VESPER_ART_DIR", large.get().getFullPathName());
        EXPECT_EQ (face::cockpitArt().images[0].getWidth(), 8);
        EXPECT_EQ (first->images[0].getWidth(), 4) << "a set once handed out stays as it was";
    }
    // Going back to the first folder gives the same object, so sets are kept for each folder and
    // not just for the latest one.
    ScopedEnvironment environment ("VESPER_ART_DIR", small.get().getFullPathName());
    EXPECT_EQ (&face::cockpitArt(), first) << "loaded once per folder";
}
} // namespace

// A drawing the SVG screen keeps from the framework is never drawn: that is said once in the
// log, and a drawing it admits says nothing.
TEST (ArtFiles, ADrawingTheScreenRefusesIsLoggedOnceAndAnAdmittedOneIsNot)
{
    VESPER_REQUIRE_FIXTURE (broken, "broken/art");
    for (const auto* fixture : { "svg_path_command_without_number.svg", "svg_stroke_huge_coordinates.svg",
                                 "svg_doctype_external_entity.svg", "svg_nested_100000.svg", "" })
    {
        SCOPED_TRACE (fixture);
        // Each drawing gets a fresh home and log, so the lines counted below come from this round
        // alone.
        const vesper::test::TemporaryHome home;
        vesper::test::TemporaryFolder folder;
        ScopedEnvironment environment ("VESPER_ART_DIR", folder.get().getFullPathName());
        const auto mark = folder.get().getChildFile ("mark.svg");
        const bool admitted = *fixture == 0;
        if (admitted)
        {
            ASSERT_TRUE (mark.replaceWithText ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><path d=\"M0 0 L10 10 Z\"/></svg>"));
        }
        else
            ASSERT_TRUE (broken.getChildFile (fixture).copyFileTo (mark));

        // Both functions must return the same text, so a refusal shows in the log and not in the
        // result. The second call then checks that the line is not repeated.
        EXPECT_EQ (face::loadArtDrawing ("VesperAmp", "mark.svg"), face::loadArtText ("VesperAmp", "mark.svg"));
        (void) face::loadArtDrawing ("VesperAmp", "mark.svg");
        const auto lines = vesper::test::refusalsOf ("VesperAmp", mark);
        if (admitted)
        {
            EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("\n");
        }
        else
            ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
    }
}
