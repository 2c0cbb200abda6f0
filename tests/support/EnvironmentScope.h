/*
 * Changes environment variables for the lifetime of an object by recording each old value before
 * overwriting it, then replaying the records when it is destroyed.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesper::test
{
/** Sets or clears environment variables for one test and puts the old values back. */
class EnvironmentScope
{
public:
    EnvironmentScope() = default;
    ~EnvironmentScope()
    {
        // Newest first, so a variable set twice passes back through its middle value and ends at
        // the one it had before the first set.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            apply (it->first.c_str(), it->second);
    }

    EnvironmentScope (const EnvironmentScope&) = delete;
    EnvironmentScope& operator= (const EnvironmentScope&) = delete;

    void set (const char* name, std::optional<juce::String> value)
    {
        const char* old = std::getenv (name);
        // The old text is copied at once because setenv may invalidate the pointer from getenv. No
        // value records that the variable was unset, which apply restores by unsetting it.
        saved.emplace_back (name, old != nullptr ? std::optional<juce::String> (juce::String::fromUTF8 (old)) : std::nullopt);
        apply (name, value);
    }

private:
    static void apply (const char* name, const std::optional<juce::String>& value)
    {
        if (value.has_value())
            ::setenv (name, value->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

    std::vector<std::pair<std::string, std::optional<juce::String>>> saved;
};
} // namespace vesper::test
