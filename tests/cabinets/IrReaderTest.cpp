/*
 * Feeds impulse-response bytes to the reader, the archive unpacker and the cabinet slot, and
 * checks what is taken, what is refused and what comes out. The bytes come from fixture folders,
 * from makeWav and makeAiff steered by an IrFileShape, or from a zip written by hand. They then go
 * to openIrReader, which answers a refusal with a null pointer where its OrThrow twin throws
 * IrFileError, or to installCabIrBytes, which fills a CabIrSlot that each test prepares
 * beforehand. A slot keeps both its source samples and the convolver's stored response, and the
 * tests look at either one to see what an install did.
 */
#include "cabinets/CabIrInstall.h"
#include "cabinets/IrArchive.h"
#include "cabinets/IrReader.h"
#include "cabinets/UserIrStore.h"

#include "tests/support/CabirIrFiles.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamedPipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace meridian;
using namespace vesper::test;

namespace
{
// Keeps a table row to one call. The arguments are positional, so a row that wants a junk chunk
// must also spell out the ones before it, as in shape (48000.0, 1, 16, false, false, "", 13).
IrFileShape shape (double rate, int channels, int bits, bool floating = false, bool extensible = false,
                   std::string aifcKind = {}, std::size_t junk = 0)
{
    IrFileShape s;
    s.rate = rate;
    s.channels = channels;
    s.bits = bits;
    s.floating = floating;
    s.extensible = extensible;
    s.aifcKind = std::move (aifcKind);
    s.junkBytes = junk;
    return s;
}

// The result of loadFileAsData is dropped: a file that cannot be opened gives an empty block, and
// it is left to the caller's expectations to notice.
juce::MemoryBlock load (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Plain values copied out of a reader, so a test can compare them without holding on to the
// reader.
struct Opened
{
    double rate = 0.0;
    int channels = 0;
    juce::int64 frames = 0;
    // Samples of the first channel only, whatever the channel count.
    std::vector<float> first;
};

Opened open (const juce::MemoryBlock& bytes)
{
    const auto reader = openIrReaderOrThrow (bytes.getData(), bytes.getSize());
    // JUCE keeps numChannels unsigned, and a braced list rejects a narrowing conversion, hence the
    // cast.
    return { reader->sampleRate, static_cast<int> (reader->numChannels), reader->lengthInSamples, readIrFirstChannel (*reader) };
}

/** Installs bytes in a 48 kHz slot and runs a burst through the convolver. */
std::vector<float> heard (const juce::MemoryBlock& bytes)
{
    CabIrSlot slot;
    // The 2 and the 256 must agree with the two channel pointers and the block length passed to
    // processBlock below.
    prepareCabIrSlot (slot, 48000.0, 2, 256, false);
    installCabIrBytesOrThrow (slot, bytes.getData(), bytes.getSize());
    std::vector<float> left (256, 0.0f), right (256, 0.0f), out;
    // The first blocks run the 50 ms crossfade from silence; the impulse comes after it.
    for (int block = 0; block < 60; ++block)
    {
        // Block 20 starts at sample 20 * 256 = 5120, about 107 ms at 48 kHz, well after the 50 ms
        // (2400 sample) fade. The 40 blocks kept from there on give 10240 output samples.
        if (block == 20)
            left[0] = right[0] = 1.0f;
        float* channels[2] { left.data(), right.data() };
        slot.convolver.convolver().processBlock (channels, 256);
        if (block >= 20)
            out.insert (out.end(), left.begin(), left.end());
        // processBlock works in place, so the buffers now hold output. Without clearing them, the
        // next block would feed that output back in as input, and the impulse would not be a
        // single one.
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
    }
    return out;
}
} // namespace

TEST (IrReader, RealResponsesLoadAndSoundExceptTheLongExcerpts)
{
    VESPER_REQUIRE_FIXTURE (folder, "real/ir");
    int loaded = 0;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto bytes = load (file);
        if (file.getFileName().startsWith ("aiff_stereo") || file.getFileName().startsWith ("wav_stereo"))
        {
            // 8-second music excerpts: beyond the 5-second limit.
            EXPECT_EQ (openIrReader (bytes.getData(), bytes.getSize()), nullptr);
            continue;
        }
        const auto opened = open (bytes);
        EXPECT_GT (opened.frames, 0);
        // The decoded channel must be exactly as long as the header promises, with no short read
        // and no padding.
        EXPECT_EQ (opened.first.size(), static_cast<std::size_t> (opened.frames));
        const auto output = heard (bytes);
        double energy = 0.0;
        for (const float s : output)
        {
            // Stops at the first NaN or infinity, because one such sample would spoil the energy
            // sum and make the comparison below say nothing.
            ASSERT_TRUE (std::isfinite (s));
            energy += static_cast<double> (s) * s;
        }
        // Responses of 1000 frames or fewer only have to be finite; the loudness floor is not
        // applied to them.
        if (opened.frames > 1000)
        {
            EXPECT_GT (energy, 1e-3) << "a real response must be audible";
        }
        ++loaded;
    }
    // Guards against a thin or empty folder, with which the loop would pass without testing much.
    EXPECT_GE (loaded, 14);
}

TEST (IrReader, BrokenFilesAreRefusedWithoutHarm)
{
    VESPER_REQUIRE_FIXTURE (folder, "broken");
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.wav;*.aif;*.aiff;*.zip"))
    {
        const auto name = file.getFileName();
        SCOPED_TRACE (name.toStdString());
        const auto bytes = load (file);
        if (name.endsWith (".zip"))
        {
            // An archive passes in two ways: readIrArchive throws IrFileError, or it returns
            // members none of which is both free of a fault and readable. Any other exception type
            // still fails the test.
            bool anyWhole = false;
            try
            {
                for (const auto& member : readIrArchive (bytes.getData(), bytes.getSize()))
                    anyWhole = anyWhole || (member.fault.isEmpty() && openIrReader (member.bytes.getData(), member.bytes.getSize()) != nullptr);
            }
            catch (const IrFileError&)
            {
            }
            EXPECT_FALSE (anyWhole);
            continue;
        }

        // A new slot for each file, so that an empty source afterwards really shows that the
        // refused install wrote nothing.
        CabIrSlot slot;
        prepareCabIrSlot (slot, 48000.0, 2, 256, false);
        // The size is tested first, and the short circuit keeps an oversized file from reaching
        // the install at all.
        const bool taken = bytes.getSize() <= UserIrStore::maxBytes && installCabIrBytes (slot, bytes.getData(), bytes.getSize());
        // The trailing LIST chunk that claims 256 MiB is cut off; the audio before it is whole.
        EXPECT_EQ (taken, name == "wav_chunk_size_past_end_list.wav");
        if (! taken)
        {
            EXPECT_TRUE (slot.source.empty()) << "a refused file leaves the slot alone";
        }
    }
}

TEST (IrReader, OnlyRegularFilesWithinTheLimitAreReadWhole)
{
    // Being constexpr, the limit can be named inside the table's lambdas although they capture
    // nothing.
    constexpr std::size_t limit = UserIrStore::maxBytes;
    const struct
    {
        const char* name;
        // Creates the object under test at the given path and returns whether that worked. The
        // "nothing" row creates nothing and returns true, which leaves the path missing.
        std::function<bool (const juce::File&)> make;
        // Whether the bytes should be read, not whether they are audio: the first row holds just
        // the four letters RIFF and is still read.
        bool read;
    } cases[] = {
        { "a response", [] (const juce::File& f) { return f.replaceWithText ("RIFF"); }, true },
        { "exactly the limit", [] (const juce::File& f) { return DamagedFiles::sparse (f, limit); }, true },
        { "one byte past the limit", [] (const juce::File& f) { return DamagedFiles::sparse (f, limit + 1); }, false },
        { "a sparse giant", [] (const juce::File& f) { return DamagedFiles::sparse (f, std::int64_t { 64 } << 30); }, false },
        { "a named pipe", NamedPipe::make, false },
        { "a link to /dev/zero", [] (const juce::File& f) { return DamagedFiles::linkTo (f, "/dev/zero"); }, false },
        { "a link to /dev/urandom", [] (const juce::File& f) { return DamagedFiles::linkTo (f, "/dev/urandom"); }, false },
        { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, false },
        { "nothing", [] (const juce::File&) { return true; }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder;
        const auto file = folder.get().getChildFile ("room.wav");
        ASSERT_TRUE (c.make (file));
        // Starts with nine stale bytes, so the size check below also proves that a refused read
        // empties the block instead of leaving old content in it.
        juce::MemoryBlock bytes ("left over", 9);
        // Opening a pipe that has no writer blocks by default on POSIX, and /dev/zero has no end,
        // so the read runs inside a helper that reports whether it finished.
        EXPECT_TRUE (NamedPipe::finishesUnblocked (file, [&] { EXPECT_EQ (readFileWithin (file, limit, bytes), c.read); }));
        EXPECT_EQ (static_cast<juce::int64> (bytes.getSize()), c.read ? file.getSize() : 0);
    }
}

TEST (IrReader, EncodingsRatesAndContainers)
{
    // The two channels are generated with different second arguments, so a reader that returned
    // the right channel or a mix would miss the tolerance.
    const auto left = decayingNoise (2000, 1);
    const auto right = decayingNoise (2000, 2);
    struct Case
    {
        const char* what;
        IrFileShape shape;
        bool aiff;
        // Largest error allowed per sample, scaled to the encoding. A 16-bit step is 1/32768,
        // about 3.1e-5, so 1e-4 allows roughly three steps; an 8-bit step is 1/128, so 1/64 allows
        // two. Float rows use 0 because their samples must come back bit for bit in value.
        float tolerance;
    };
    // RIFF and AIFF pad chunks to an even length, so the rows with 13 and 7 extra bytes exercise
    // the skip over a pad byte.
    const Case cases[] {
        { "wav 8-bit 11025", shape (11025.0, 1, 8), false, 1.0f / 64.0f },
        { "wav 16-bit 22050", shape (22050.0, 2, 16), false, 1e-4f },
        { "wav 24-bit 44100", shape (44100.0, 1, 24), false, 1e-6f },
        { "wav 32-bit 96000", shape (96000.0, 2, 32), false, 1e-6f },
        { "wav float 192000", shape (192000.0, 1, 32, true), false, 0.0f },
        { "wav extensible 24-bit stereo", shape (48000.0, 2, 24, false, true), false, 1e-6f },
        { "wav extensible float", shape (88200.0, 1, 32, true, true), false, 0.0f },
        { "wav with a JUNK chunk of odd size", shape (48000.0, 1, 16, false, false, "", 13), false, 1e-4f },
        { "aiff 16-bit stereo", shape (44100.0, 2, 16), true, 1e-4f },
        { "aiff 24-bit 192000", shape (192000.0, 1, 24), true, 1e-6f },
        { "aifc sowt", shape (48000.0, 2, 16, false, false, "sowt"), true, 1e-4f },
        { "aifc fl32", shape (32000.0, 1, 32, true, false, "fl32"), true, 0.0f },
        { "aifc NONE with an odd APPL chunk", shape (48000.0, 1, 24, false, false, "NONE", 7), true, 1e-6f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        IrChannels channels { left };
        if (c.shape.channels == 2)
            channels.push_back (right);
        const auto bytes = c.aiff ? makeAiff (channels, c.shape) : makeWav (channels, c.shape);
        const auto opened = open (bytes);
        EXPECT_EQ (opened.rate, c.shape.rate);
        EXPECT_EQ (opened.channels, c.shape.channels);
        // Has to be an ASSERT: the loop below indexes both vectors by the length of left.
        ASSERT_EQ (opened.first.size(), left.size());
        for (std::size_t i = 0; i < left.size(); ++i)
            ASSERT_NEAR (opened.first[i], left[i], c.tolerance) << "a stereo file gives its first channel, frame " << i;
        CabIrSlot slot;
        prepareCabIrSlot (slot, 48000.0, 2, 256, false);
        installCabIrBytesOrThrow (slot, bytes.getData(), bytes.getSize());
        // A response that cannot be used is stored as one zero sample, as the limits test shows,
        // so more than one sample means that the install gave a real response.
        EXPECT_GT (slot.convolver.storedResponse().size(), 1u);
    }
}

TEST (IrReader, LimitsOfRateLengthAndSamples)
{
    const auto ones = [] (std::size_t n) { return IrChannels { std::vector<float> (n, 0.25f) }; };
    // 240000 / 48000 is 5 seconds, and the limit is inclusive. Pointer and size come from two
    // separate temporaries with equal content, both of which live until the whole expression ends.
    EXPECT_NE (openIrReader (makeWav (ones (240000), shape (48000.0, 1, 16)).getData(), makeWav (ones (240000), shape (48000.0, 1, 16)).getSize()), nullptr)
        << "exactly 5 seconds";
    const auto six = makeWav (ones (288000), shape (48000.0, 1, 16));
    EXPECT_THROW (openIrReaderOrThrow (six.getData(), six.getSize()), IrFileError);
    // One frame past the limit, which pins the boundary to a single sample.
    const auto oneOver = makeWav (ones (240001), shape (48000.0, 1, 16));
    EXPECT_EQ (openIrReader (oneOver.getData(), oneOver.getSize()), nullptr);
    // Only 25 ms long, so the low rate is the reason for the refusal and not the length.
    const auto slow = makeWav (ones (100), shape (4000.0, 1, 16));
    EXPECT_EQ (openIrReader (slow.getData(), slow.getSize()), nullptr);
    const auto fast = makeAiff (ones (100), shape (96000.0, 1, 16));
    EXPECT_NE (openIrReader (fast.getData(), fast.getSize()), nullptr);

    // Sample 10 is overwritten with three values in turn while the other 63 stay at 0.1, so each
    // outcome depends on that sample alone.
    IrChannels poisoned { std::vector<float> (64, 0.1f) };
    poisoned[0][10] = std::numeric_limits<float>::quiet_NaN();
    const auto nan = makeWav (poisoned, shape (48000.0, 1, 32, true));
    CabIrSlot slot;
    prepareCabIrSlot (slot, 48000.0, 2, 256, false);
    EXPECT_FALSE (installCabIrBytes (slot, nan.getData(), nan.getSize())) << "no NaN reaches the convolver";
    // Still a finite float, since the type reaches about 3.4e38. Being finite is therefore not
    // enough to be accepted, while the 900000 further down is.
    poisoned[0][10] = 3e37f;
    const auto huge = makeWav (poisoned, shape (48000.0, 1, 32, true));
    EXPECT_FALSE (installCabIrBytes (slot, huge.getData(), huge.getSize())) << "nor an overflow";
    poisoned[0][10] = 900000.0f;
    const auto loud = makeWav (poisoned, shape (48000.0, 1, 32, true));
    EXPECT_TRUE (installCabIrBytes (slot, loud.getData(), loud.getSize()));
    for (const float s : slot.convolver.storedResponse())
        ASSERT_TRUE (std::isfinite (s));

    // A source that overflows in preparation plays silence.
    {
        // The test changes source and shaping directly, so it takes the slot's mutex and calls
        // prepareCabIr with it held. A std::mutex is not recursive, so prepareCabIr must not lock
        // it again.
        const std::lock_guard<std::mutex> lock (slot.mutex);
        // Each sample is finite but close to the float maximum, so sums or gains above about 1.13
        // overflow during preparation.
        slot.source.assign (4000, 3e38f);
        slot.shaping.hpfOn = true;
        prepareCabIr (slot);
        ASSERT_EQ (slot.convolver.storedResponse().size(), 1u);
        EXPECT_EQ (slot.convolver.storedResponse()[0], 0.0f);
    }
}

TEST (IrReader, CutAndLyingHeadersAreRefused)
{
    const auto good = makeWav ({ decayingNoise (1000, 3) }, shape (48000.0, 1, 24));
    const auto* bytes = static_cast<const std::uint8_t*> (good.getData());
    // Every prefix is refused or opens to no more frames than it holds.
    for (std::size_t size = 0; size < good.getSize(); size += 37)
    {
        const auto reader = openIrReader (bytes, size);
        if (reader != nullptr)
        {
            // A mono 24-bit frame takes 3 bytes and the plain WAV header 44. A 74-byte prefix
            // holds 30 bytes of audio, so it may report at most 10 frames: 10 * 3 + 44 = 74.
            EXPECT_LE (reader->lengthInSamples * 3 + 44, static_cast<juce::int64> (size));
        }
    }
    // A trailing chunk that claims more than is there hides nothing before it.
    juce::MemoryBlock tailed (good);
    // The size field is little-endian, 0x0fffffff, but only the four bytes of INFO follow it.
    const std::uint8_t list[] { 'L', 'I', 'S', 'T', 0xff, 0xff, 0xff, 0x0f, 'I', 'N', 'F', 'O' };
    tailed.append (list, sizeof (list));
    const auto opened = open (tailed);
    EXPECT_EQ (opened.frames, 1000);

    // A RIFF size that ends inside a trailing chunk header: the header stays out of the
    // reader's sight (its 4 GB claim would otherwise be allocated).
    juce::MemoryBlock cutHeader (good);
    const std::uint8_t bext[] { 'b', 'e', 'x', 't', 0xf0, 0xff, 0xff, 0xff };
    cutHeader.append (bext, sizeof (bext));
    // Fetched after the append, which may move the block's memory.
    auto* riff = static_cast<std::uint8_t*> (cutHeader.getData());
    // A RIFF size leaves out the first 8 bytes of the file. Adding 4 to the correct value makes
    // the RIFF end right after the letters bext, halfway through that chunk's 8-byte header.
    const std::uint32_t riffSize = static_cast<std::uint32_t> (good.getSize() - 8 + 4);
    // Writes the size at offsets 4 to 7, lowest byte first, as RIFF requires.
    for (int i = 0; i < 4; ++i)
        riff[4 + i] = static_cast<std::uint8_t> (riffSize >> (8 * i));
    EXPECT_EQ (open (cutHeader).frames, 1000);
}

namespace
{
/** A zip archive with one stored member of the given raw name. */
juce::MemoryBlock storedZip (const std::string& name, const juce::MemoryBlock& content)
{
    // The three zip records follow one another without gaps, and writeInt and writeShort emit
    // little-endian values as the format demands. Field order and widths must stay exactly as they
    // are.
    juce::MemoryOutputStream out;
    const juce::uint32 crc = 0; // the reader does not check it
    const auto size = static_cast<int> (content.getSize());
    const auto nameLength = static_cast<short> (name.size());
    // Local file header. The third short is the method, 0 for stored, which is why the same size
    // is written below as both packed and unpacked size.
    out.writeInt (0x04034b50); out.writeShort (20); out.writeShort (0); out.writeShort (0); out.writeInt (0);
    out.writeInt (static_cast<int> (crc)); out.writeInt (size); out.writeInt (size); out.writeShort (nameLength); out.writeShort (0);
    out.write (name.data(), name.size());
    out << content;
    // Offset of the central directory: 30 header bytes, the name and the content. For
    // "cabs/room.wav" that is 43 bytes plus the content.
    const auto central = static_cast<int> (out.getPosition());
    out.writeInt (0x02014b50); out.writeShort (20); out.writeShort (20); out.writeShort (0); out.writeShort (0); out.writeInt (0);
    out.writeInt (static_cast<int> (crc)); out.writeInt (size); out.writeInt (size); out.writeShort (nameLength);
    // The last int is the offset of the local header, 0 because the only member starts the
    // archive.
    out.writeShort (0); out.writeShort (0); out.writeShort (0); out.writeShort (0); out.writeInt (0); out.writeInt (0);
    out.write (name.data(), name.size());
    const auto centralSize = static_cast<int> (out.getPosition()) - central;
    // End record: one entry on this disk and one in total, then the directory's size and offset,
    // and no comment.
    out.writeInt (0x06054b50); out.writeShort (0); out.writeShort (0); out.writeShort (1); out.writeShort (1);
    out.writeInt (centralSize); out.writeInt (central); out.writeShort (0);
    return out.getMemoryBlock();
}
} // namespace

TEST (IrArchive, MembersAreTakenWholeOrRefused)
{
    const auto wav = makeWav ({ decayingNoise (300, 8) }, shape (48000.0, 1, 16));
    const auto archive = storedZip ("cabs/room.wav", wav);
    const auto members = readIrArchive (archive.getData(), archive.getSize());
    ASSERT_EQ (members.size(), 1u);
    // The folder part of the member name is kept.
    EXPECT_EQ (members[0].name, "cabs/room.wav");
    EXPECT_TRUE (members[0].fault.isEmpty());
    EXPECT_EQ (members[0].bytes, wav);

    // A member name that is not UTF-8 is passed over (JUCE's string search would overrun it).
    const auto badName = storedZip ("cabs/\xf8.wav", wav);
    EXPECT_THROW ((void) readIrArchive (badName.getData(), badName.getSize()), IrFileError);
    // The content is a valid WAV, so it is the member's name that rules it out.
    const auto text = storedZip ("notes.txt", wav);
    EXPECT_THROW ((void) readIrArchive (text.getData(), text.getSize()), IrFileError);
    EXPECT_THROW ((void) readIrArchive (wav.getData(), wav.getSize()), IrFileError);
}
