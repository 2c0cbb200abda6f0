#pragma once

namespace meridian
{
/** What an edition amplifies: it picks the chain's path, the cabinet catalogue and the defaults. */
enum class EditionKind
{
    guitar,
    bass
};
} // namespace meridian
