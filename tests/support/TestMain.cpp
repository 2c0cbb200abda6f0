#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <chrono>

namespace
{
/** JUCE's message manager and singletons for the whole test run; works without a display. */
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce_.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};
} // namespace

int main (int argc, char** argv)
{
    // Every user folder the code under test creates lands in a private home, removed afterwards.
    char homeTemplate[] = "/tmp/vesper-test-home-XXXXXX";
    const char* home = ::mkdtemp (homeTemplate);
    if (home != nullptr)
    {
        ::setenv ("HOME", home, 1);
        ::setenv ("XDG_CONFIG_HOME", (std::string (home) + "/.config").c_str(), 1);
    }

    // With no display named, JUCE tries ":0.0", where another test's private X server may come and
    // go mid-run; a display that never exists keeps headless runs headless.
    if (std::getenv ("DISPLAY") == nullptr)
        ::setenv ("DISPLAY", ":65000", 1);

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    const int result = RUN_ALL_TESTS();
    // A background writer may still be finishing a file in the home folder: retry, never throw.
    for (int attempt = 0; home != nullptr && attempt < 20; ++attempt)
    {
        std::error_code error;
        std::filesystem::remove_all (home, error);
        if (! error)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    return result;
}
