/*
 * Holds the stepped-drive setting and pushes its inverse to the smoothing parameter. The
 * constructor only reads the store; the parameter changes when sync is called, and then only if
 * outOfLine finds a mismatch.
 */
#include "face/console/DriveSmoothing.h"

#include "appkit/SettingsStore.h"
#include "face/console/ConsoleBindings.h"
#include "processor/AmpProcessor.h"
#include "resources/ParameterIds.h"
#include "resources/SettingsKeys.h"

namespace meridian::face
{
namespace
{
bool readBool (const juce::var& v, bool fallback)
{
    // Accepts a real boolean or the integers 0 and 1; anything else, such as 5 or a string, gives
    // the fallback.
    if (v.isBool())
        return static_cast<bool> (v);
    if (v.isInt() || v.isInt64())
        return static_cast<int> (v) == 1 ? true : (static_cast<int> (v) == 0 ? false : fallback);
    return fallback;
}
} // namespace

DriveSmoothing::DriveSmoothing (AmpProcessor& processorIn, ConsoleBindings& bindingsIn)
    : processor (processorIn), bindings (bindingsIn)
{
    auto& store = quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText());
    inSteps = readBool (store.get (consoleKeys::drive_steps, false), false);
}

bool DriveSmoothing::outOfLine() const
{
    auto* smooth = processor.parameterState().getParameter (ids::preampSmooth);
    // Equal states are the mismatch, as the two must be opposites. A missing parameter counts as
    // in line, so sync never writes to it.
    return smooth != nullptr && (smooth->getValue() > 0.5f) == inSteps;
}

void DriveSmoothing::sync()
{
    if (outOfLine())
        bindings.writeBareNormalised (ids::preampSmooth, inSteps ? 0.0f : 1.0f);
}
} // namespace meridian::face
