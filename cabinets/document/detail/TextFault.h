#pragma once

#include "cabinets/document/detail/ParseStop.h"

#include <cstddef>
#include <optional>

namespace cabir::doc::detail
{
/** The first fault of the bytes themselves, found before parsing: a byte order mark, a control
    character, a CR without LF or malformed UTF-8. None for a clean text. */
[[nodiscard]] std::optional<Stop> findTextFault (const unsigned char* text, std::size_t length);
} // namespace cabir::doc::detail
