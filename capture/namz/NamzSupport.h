#pragma once

namespace namz
{
/** Gives the device library the packed-capture metadata reader; call once at start-up (any thread). */
void installNamzSupport() noexcept;
} // namespace namz
