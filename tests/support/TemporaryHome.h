#pragma once

#include "tests/support/EnvironmentScope.h"
#include "tests/support/Fixtures.h"

#include <juce_core/juce_core.h>

namespace vesper::test
{
/** A home of one test's own: HOME and XDG_CONFIG_HOME (its ".config") point into a fresh
    temporary folder while it lives, so the user folders start empty and nothing the test
    writes reaches the real ones. The earlier values come back before the folder goes. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        environment.set ("HOME", folder.get().getFullPathName());
        environment.set ("XDG_CONFIG_HOME", folder.get().getChildFile (".config").getFullPathName());
    }

    const juce::File& get() const noexcept { return folder.get(); }

private:
    TemporaryFolder folder;
    EnvironmentScope environment;
};
} // namespace vesper::test
