/*
 * Checks how the update store treats a damaged settings file and a save that cannot succeed.
 * Opening the store sets a malformed file aside, and a later save writes a new one without
 * touching the kept copy. Both tests let the store go at the end of an inner block before they
 * read the problem log.
 */
#include "processor/edition/UpdateStore.h"
#include "resources/ProblemLog.h"
#include "resources/UserFolders.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

using meridian::prefs::UpdateStore;

namespace
{
const char* const key = "VesperAmp";
}

TEST (UpdateStore, ACutShortFileIsKeptAsideBeforeTheFirstSaveAndLogged)
{
    const vesper::test::TemporaryHome home;
    const auto file = meridian::userFolder (key).getChildFile ("update.settings");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Stops inside the second VALUE's name, so neither that element nor PROPERTIES is closed.
    const juce::String cut = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"updateAutoCheck\" val=\"0\"/>\n  <VALUE name=\"updateLa";
    // Written as raw bytes, which leaves the line ends alone and makes the later comparison with
    // `cut` exact.
    ASSERT_TRUE (file.replaceWithData (cut.toRawUTF8(), cut.getNumBytesAsUTF8()));
    {
        const auto store = UpdateStore::forProduct (key);
        // The finding is there as soon as the store is open, before any save.
        EXPECT_EQ (store->setAside.finding, quillmark::appkit::SetAsideResult::Finding::malformedXml);
        EXPECT_EQ (store->setAside.keptAs, file.getSiblingFile ("update.settings.damaged"));
        store->file.setValue ("updateAutoCheck", "1");
        EXPECT_TRUE (store->file.save());
    }
    EXPECT_EQ (file.getSiblingFile ("update.settings.damaged").loadFileAsString(), cut);
    EXPECT_TRUE (meridian::ProblemLog::fileFor (key).loadFileAsString().contains (
        "  kept aside  " + file.getFullPathName() + " as update.settings.damaged: cut short or malformed XML"));
}

TEST (UpdateStore, ASaveThatFailsIsLoggedWhenTheStoreGoes)
{
    const vesper::test::TemporaryHome home;
    const auto folder = home.get().getChildFile ("locked");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("update.settings");
    {
        // Declared before the store and so destroyed after it: the store's last save attempt still
        // meets a read-only folder.
        vesper::test::ReadOnlyFolder readOnly (folder);
        VESPER_REQUIRE_READ_ONLY (readOnly);
        // Built directly on a chosen file instead of through forProduct; the key still selects the
        // log.
        UpdateStore store (file, key);
        store.file.setValue ("updateAutoCheck", "0");
        EXPECT_FALSE (store.file.save()) << "the framework's own save is not seen...";
    }
    EXPECT_TRUE (meridian::ProblemLog::fileFor (key).loadFileAsString().contains ("  not saved  " + file.getFullPathName() + ": "))
        << "...but the last try is";
}
