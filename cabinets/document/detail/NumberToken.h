#pragma once

#include "cabinets/document/DocumentTree.h"

#include <cstddef>

namespace cabir::doc::detail
{
/** The integer or decimal spelled by text[start, tokenEnd): an optional sign, digits with
    single underscores between them, no leading zero, and for a decimal a point and up to
    maxFractionDigits digits. Throws Stop at the first fault. */
[[nodiscard]] Value parseNumberToken (const unsigned char* text, std::size_t start, std::size_t tokenEnd);
} // namespace cabir::doc::detail
