#pragma once

#include "cabinets/document/DocumentTree.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cabir::doc::detail
{
/** One part of a dotted key, with where it starts in the text. */
struct KeyPart
{
    std::string text;
    std::size_t offset = 0;
    Position position;
};

using Key = std::vector<KeyPart>;
} // namespace cabir::doc::detail
