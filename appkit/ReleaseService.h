#pragma once

namespace quillmark::appkit
{
/** The release-listing service: the host the update check asks, and the web origin that
    repository, tag and commit links point at. */
inline constexpr const char* releaseServiceHost = "api.github.com";
inline constexpr const char* releaseWebOrigin = "https://github.com";
} // namespace quillmark::appkit
