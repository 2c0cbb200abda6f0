#pragma once

#include <cstddef>
#include <cstdint>

namespace cabir::doc::detail
{
/** Thrown inside the parser only, to unwind to parse() at the first fault. */
struct Stop
{
    std::int32_t code;
    std::size_t offset;
};

[[noreturn]] inline void stop (std::int32_t code, std::size_t offset) { throw Stop { code, offset }; }
} // namespace cabir::doc::detail
