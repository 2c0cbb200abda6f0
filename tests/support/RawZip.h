#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vesper::test
{
/** A zip archive written byte by byte, so a test can give it what the framework's builder
    never writes: names that are not UTF-8 or climb out ("../x.wav"), sizes that lie, and
    several directory entries sharing one member's data (the overlapping zip bomb). */
class RawZip
{
public:
    /** A member with its own data, stored or deflated; `declaredSize` (−1: the true size) is
        the uncompressed size its headers claim. Returns the member's index. */
    int add (const std::string& name, const juce::MemoryBlock& data, bool deflate = false, std::int64_t declaredSize = -1)
    {
        Member member;
        member.name = name;
        member.method = deflate ? 8 : 0;
        member.crc = crc32 (data);
        member.size = static_cast<std::uint32_t> (declaredSize >= 0 ? declaredSize : static_cast<std::int64_t> (data.getSize()));
        if (deflate)
        {
            juce::MemoryOutputStream packed;
            {
                juce::GZIPCompressorOutputStream zip (packed, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
                zip.write (data.getData(), data.getSize());
            }
            member.data = packed.getMemoryBlock();
        }
        else
            member.data = data;
        members.push_back (member);
        entries.push_back ({ name, static_cast<int> (members.size() - 1), member.size });
        return static_cast<int> (members.size() - 1);
    }

    /** One more directory entry, named `name`, that points at member `member`'s data. */
    void addAlias (const std::string& name, int member, std::int64_t declaredSize = -1)
    {
        const auto& m = members[static_cast<std::size_t> (member)];
        entries.push_back ({ name, member, declaredSize >= 0 ? static_cast<std::uint32_t> (declaredSize) : m.size });
    }

    juce::MemoryBlock bytes() const
    {
        juce::MemoryOutputStream out;
        std::vector<std::uint32_t> offsets;
        for (const auto& m : members)
        {
            offsets.push_back (static_cast<std::uint32_t> (out.getPosition()));
            out.writeInt (0x04034b50);
            out.writeShort (20);
            out.writeShort (0);
            out.writeShort (static_cast<short> (m.method));
            out.writeInt (0);
            out.writeInt (static_cast<int> (m.crc));
            out.writeInt (static_cast<int> (m.data.getSize()));
            out.writeInt (static_cast<int> (m.size));
            out.writeShort (static_cast<short> (m.name.size()));
            out.writeShort (0);
            out.write (m.name.data(), m.name.size());
            out.write (m.data.getData(), m.data.getSize());
        }
        const auto directory = static_cast<std::uint32_t> (out.getPosition());
        for (const auto& e : entries)
        {
            const auto& m = members[static_cast<std::size_t> (e.member)];
            out.writeInt (0x02014b50);
            out.writeShort (20);
            out.writeShort (20);
            out.writeShort (0);
            out.writeShort (static_cast<short> (m.method));
            out.writeInt (0);
            out.writeInt (static_cast<int> (m.crc));
            out.writeInt (static_cast<int> (m.data.getSize()));
            out.writeInt (static_cast<int> (e.size));
            out.writeShort (static_cast<short> (e.name.size()));
            out.writeShort (0);
            out.writeShort (0);
            out.writeShort (0);
            out.writeShort (0);
            out.writeInt (0);
            out.writeInt (static_cast<int> (offsets[static_cast<std::size_t> (e.member)]));
            out.write (e.name.data(), e.name.size());
        }
        const auto directorySize = static_cast<std::uint32_t> (out.getPosition()) - directory;
        out.writeInt (0x06054b50);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort (static_cast<short> (entries.size()));
        out.writeShort (static_cast<short> (entries.size()));
        out.writeInt (static_cast<int> (directorySize));
        out.writeInt (static_cast<int> (directory));
        out.writeShort (0);
        return out.getMemoryBlock();
    }

private:
    struct Member
    {
        std::string name;
        int method = 0;
        std::uint32_t crc = 0;
        std::uint32_t size = 0;
        juce::MemoryBlock data;
    };
    struct Entry
    {
        std::string name;
        int member = 0;
        std::uint32_t size = 0;
    };

    static std::uint32_t crc32 (const juce::MemoryBlock& data)
    {
        static const auto table = []
        {
            std::vector<std::uint32_t> t (256);
            for (std::uint32_t i = 0; i < 256; ++i)
            {
                auto c = i;
                for (int k = 0; k < 8; ++k)
                    c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
                t[i] = c;
            }
            return t;
        }();
        std::uint32_t crc = 0xffffffffu;
        const auto* p = static_cast<const std::uint8_t*> (data.getData());
        for (std::size_t i = 0; i < data.getSize(); ++i)
            crc = table[(crc ^ p[i]) & 0xffu] ^ (crc >> 8);
        return ~crc;
    }

    std::vector<Member> members;
    std::vector<Entry> entries;
};

/** The overlapping zip bomb: `entries` directory entries "Bomb/cab N.wav" sharing one deflated
    member of `entryBytes` zeros, so a few KB on disk claim entries × entryBytes. With
    `understated`, every header claims 4 KiB instead. */
inline juce::MemoryBlock overlappingZipBomb (int entries, std::uint32_t entryBytes, bool understated)
{
    RawZip zip;
    const juce::MemoryBlock zeros (entryBytes, true);
    const std::int64_t declared = understated ? 4096 : static_cast<std::int64_t> (entryBytes);
    const int member = zip.add ("Bomb/cab 1.wav", zeros, true, declared);
    for (int n = 2; n <= entries; ++n)
        zip.addAlias ("Bomb/cab " + std::to_string (n) + ".wav", member, declared);
    return zip.bytes();
}
} // namespace vesper::test
