#pragma once

#include "tools/factory/PreampVoicing.h"

#include <string>

namespace vesper::factory
{
/** The rig.json of a factory preamp: one amp-slot capture stage with its gain control, one
    capture per captured gain position (the packed one named with ".namz") and a swept
    treble shelf that is flat at its reference step. */
class RigDocument
{
public:
    [[nodiscard]] static std::string text (const PreampVoicing& voicing, int packedPosition);
};
} // namespace vesper::factory
