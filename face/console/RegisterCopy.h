#pragma once

#include "face/console/MenuModel.h"

namespace meridian
{
class WorkspaceHistory;
}

namespace meridian::face
{
/** The register keys' menu: "Copy B to A" and the like, and the copy itself, one undoable step
    of the target register (the live sound when the target is active, else its stored sound).
    An open tap run is committed first; a busy history, a register out of range, the source
    itself or an empty source change nothing. Message thread. */
namespace RegisterCopy
{
/** The register's letter: 'A' + index. */
juce::String letter (int index);
/** One item per other register, id target + 1: "Copy " + source + " to " + target. */
MenuModel menuFor (int source, int registerCount);
/** Copies register `source` into register `target`. */
void copy (WorkspaceHistory& history, int source, int target);
} // namespace RegisterCopy
} // namespace meridian::face
