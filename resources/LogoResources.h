#pragma once

// The maker's logo, an SVG document embedded at configure time from resources/rooklogo.svg;
// followed by a zero byte that its size does not count.
namespace BinaryData
{
extern const char* const rooklogo_svg;
extern const int rooklogo_svgSize;
} // namespace BinaryData
