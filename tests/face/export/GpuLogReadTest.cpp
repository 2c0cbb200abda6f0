#include "face/export/GpuLog.h"
#include "resources/UserFolders.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/NamedPipe.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

juce::File logFile() { return userFolder ("VesperAmp").getChildFile ("gpu.log"); }
} // namespace

// The log is cut from its tail: a giant log costs one small read, and a pipe or device in its
// place is left alone without blocking the writer.
TEST (GpuLogRead, AGiantLogIsCutFromItsTailAndAPipeOrDeviceIsLeftAlone)
{
    vesper::test::TemporaryHome home;
    ASSERT_TRUE (logFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (vesper::test::DamagedFiles::sparse (logFile(), std::int64_t { 100 } << 20));
    {
        juce::FileOutputStream out (logFile());
        ASSERT_TRUE (out.openedOk());
        out << "\nthe last old line\n";
    }
    face::writeGpuLog ("Vesper Amp", "renderer", "new");
    const auto kept = logFile().loadFileAsString();
    EXPECT_LT (logFile().getSize(), 131072 + 300);
    EXPECT_TRUE (kept.startsWith ("the last old line\n")) << kept.substring (0, 40);
    EXPECT_TRUE (kept.trimEnd().endsWith ("new"));

    for (const auto* kind : { "pipe", "device" })
    {
        SCOPED_TRACE (kind);
        ASSERT_TRUE (logFile().deleteFile());
        ASSERT_TRUE (juce::String (kind) == "pipe" ? vesper::test::NamedPipe::make (logFile())
                                                   : vesper::test::DamagedFiles::linkTo (logFile(), "/dev/zero"));
        EXPECT_TRUE (vesper::test::NamedPipe::finishesUnblocked (logFile(), []
        {
            for (int i = 0; i < 2000; ++i) // more than a pipe holds
                face::writeGpuLog ("Vesper Amp", "renderer", std::string (100, 'x'));
        }));
        EXPECT_TRUE (juce::String (kind) == "pipe" ? vesper::test::NamedPipe::isPipe (logFile()) : logFile().isSymbolicLink());
    }
}
