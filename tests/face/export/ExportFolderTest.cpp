/*
 * Opens export folders from text paths: a missing folder is made, parents included, while a plain
 * file, a path beneath one and a blank path are refused. A refusal shows in isUsable, with its
 * reason in refusal.
 */
#include "face/export/ExportFolder.h"

#include <gtest/gtest.h>

using meridian::face::ExportFolder;

TEST (ExportFolder, MakesAMissingFolderAndRefusesAFile)
{
    juce::TemporaryFile temporary;
    const auto base = temporary.getFile();
    ASSERT_TRUE (base.createDirectory());

    const auto made = ExportFolder::open (base.getChildFile ("web/out").getFullPathName());
    EXPECT_TRUE (made.isUsable());
    EXPECT_TRUE (base.getChildFile ("web/out").isDirectory());

    ASSERT_TRUE (base.getChildFile ("plain.txt").replaceWithText ("keep"));
    const auto file = ExportFolder::open (base.getChildFile ("plain.txt").getFullPathName());
    EXPECT_FALSE (file.isUsable());
    EXPECT_TRUE (file.refusal.contains ("is a file"));
    // Refusing must not touch the file's contents.
    EXPECT_EQ (base.getChildFile ("plain.txt").loadFileAsString(), "keep");

    const auto below = ExportFolder::open (base.getChildFile ("plain.txt/inner").getFullPathName());
    EXPECT_FALSE (below.isUsable());

    EXPECT_FALSE (ExportFolder::open ("   ").isUsable());

    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (base.setAsCurrentWorkingDirectory());
    const auto relative = ExportFolder::open ("rel");
    // The working directory belongs to the whole process, so it is restored before the check.
    previous.setAsCurrentWorkingDirectory();
    EXPECT_EQ (relative.folder, base.getChildFile ("rel"));
}
