#pragma once

#include <juce_core/juce_core.h>

namespace meridian
{
class AmpProcessor;
}

namespace meridian::face
{
class ConsoleBindings;

/** The "drive_steps" setting and the parameter it keeps in line: "preamp_smooth" is on exactly
    when the drive does not move in steps. Message thread. */
class DriveSmoothing
{
public:
    /** Reads the setting from the product's settings store. */
    DriveSmoothing (AmpProcessor& processor, ConsoleBindings& bindings);

    bool steps() const noexcept { return inSteps; }
    /** Takes the new setting; the caller keeps it in the store and brings the parameter in line. */
    void setSteps (bool on) noexcept { inSteps = on; }

    /** True when "preamp_smooth" exists and is on exactly when the drive moves in steps. */
    bool outOfLine() const;
    /** Brings "preamp_smooth" in line with the setting, without a gesture. */
    void sync();

private:
    AmpProcessor& processor;
    ConsoleBindings& bindings;
    bool inSteps = false;
};
} // namespace meridian::face
