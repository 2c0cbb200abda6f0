#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace vesper::test
{
/** The shared fixtures folder (../shared/fixtures beside the checkout), or an
    invalid file when it is absent. */
inline juce::File fixturesFolder()
{
    const juce::File folder = juce::File (VESPER_SHARED_DIR).getChildFile ("fixtures");
    return folder.isDirectory() ? folder : juce::File();
}

/** A file or folder inside the fixtures, or an invalid file when it is absent. */
inline juce::File fixture (const juce::String& relativePath)
{
    const auto folder = fixturesFolder();
    if (folder == juce::File())
        return {};
    const auto f = folder.getChildFile (relativePath);
    return f.exists() ? f : juce::File();
}

/** A fresh empty folder under the system temp folder, removed by its owner. */
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // A name no other test process can pick: parallel ctest runs share the temp folder.
        char name[] = "/tmp/vesper-test-XXXXXX";
        if (const char* made = ::mkdtemp (name))
            folder = juce::File (made);
    }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
};
} // namespace vesper::test

/** Skips the calling test, saying why, when the fixture `path` is absent. */
#define VESPER_REQUIRE_FIXTURE(variable, path)                                              \
    const juce::File variable = ::vesper::test::fixture (path);                            \
    if (variable == juce::File())                                                          \
        GTEST_SKIP() << "fixture " << (path) << " is absent (../shared/fixtures not found)"
