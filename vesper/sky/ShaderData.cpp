/*
 * Holds the sky's two shader texts as constants and lists them in a table that is searched by
 * path. The fragment text centres each pixel and divides by the height, so in an 800 x 400 area at
 * origin 0 the pixel (800, 200) becomes (1, 0) before the focus shift. It then lays two nebulae
 * over the ground and adds the glow and the stars. Cloud phases and star depths wrap with fract,
 * and each fades to nothing at both ends of its range, which hides the jump. The clouds run half a
 * phase apart, so one is at its strongest while the other wraps.
 */
#include "vesper/sky/ShaderData.h"

#include <array>
#include <string_view>

namespace meridian::shaders
{
namespace
{
// The quad passes straight through; the flight is all in the fragment shader.
constexpr std::string_view skyVert = R"glsl(attribute vec2 position;

void main()
{
    gl_Position = vec4 (position, 0.0, 1.0);
}
)glsl";

// The flight behind the glass: a dark ground, two nebulae that come and go, the warp glow
// and four layers of stars streaking toward the viewer. GLSL 1.10.
constexpr std::string_view skyFrag = R"glsl(uniform vec2 uOrigin;
uniform vec2 uSize;
uniform float uTravel;
uniform float uSpeed;
uniform float uWarp;
uniform float uFocus;
uniform float uRoll;
uniform float uSlide;
uniform vec4 uDrift;
uniform vec2 uCloudDrift;
uniform float uShine;
uniform float uCloudShine;

float hash (vec2 p)
{
    p = fract (p * vec2 (0.1031, 0.1030));
    p += dot (p, p.yx + 33.33);
    return fract ((p.x + p.y) * p.x);
}

float valueNoise (vec2 p)
{
    vec2 i = floor (p);
    vec2 f = fract (p);
    vec2 s = f * f * (3.0 - 2.0 * f);
    float a = hash (i);
    float b = hash (i + vec2 (1.0, 0.0));
    float c = hash (i + vec2 (0.0, 1.0));
    float e = hash (i + vec2 (1.0, 1.0));
    return mix (mix (a, b, s.x), mix (c, e, s.x), s.y);
}

float fbm (vec2 p)
{
    float sum = 0.0;
    float weight = 0.5;
    for (int o = 0; o < 5; ++o)
    {
        sum += weight * valueNoise (p);
        p *= 2.03;
        weight *= 0.5;
    }
    return sum;
}

vec2 bank (vec2 p)
{
    float c = cos (uRoll);
    float s = sin (uRoll);
    return vec2 (c * p.x - s * p.y, s * p.x + c * p.y);
}

vec3 nebula (vec2 uv, vec3 ground, float phase, float drift, float seed)
{
    float zoom = mix (2.6, 0.35, phase * phase);
    vec2 p = bank (uv) * zoom + vec2 (drift + seed, seed * 0.7);
    vec2 q = vec2 (fbm (p), fbm (p + vec2 (5.2, 1.3)));
    float n = fbm (p + 3.5 * q);
    float edge = 1.0 - smoothstep (0.55, 1.5, length (bank (uv) * vec2 (0.55, 1.0)) * zoom);
    float body = smoothstep (0.42, 0.78, n) * edge;
    vec3 colour = mix (vec3 (0.165, 0.071, 0.376), vec3 (0.416, 0.169, 0.722), smoothstep (0.45, 0.7, n));
    colour = mix (colour, vec3 (0.690, 0.290, 0.659), smoothstep (0.68, 0.9, n));
    float spark = smoothstep (0.72, 0.86, q.y) * smoothstep (0.55, 0.75, n);
    colour = mix (colour, vec3 (1.0, 0.541, 0.239), 0.7 * spark);
    float amount = body * sin (3.14159265 * phase) * 0.8 * (1.0 + uCloudShine);
    return mix (ground, colour, clamp (amount, 0.0, 1.0));
}

vec3 starLayer (vec2 uv, float layer, float drift)
{
    float z = fract (layer * 0.25 + 0.45 * uTravel);
    float fade = smoothstep (0.0, 0.15, z) * (1.0 - smoothstep (0.85, 1.0, z));
    float scale = mix (16.0, 1.2, z);
    vec2 offset = vec2 (drift + layer * 31.7, layer * 17.3);
    vec2 p = bank (uv) * scale + offset;
    float radius = (0.010 + 0.035 * z * z) * scale;
    float streak = (0.004 + 0.18 * uSpeed * z * z) * scale;
    vec2 side = vec2 (0.035 * uSlide * scale, 0.0);
    float reach = streak + length (side) + radius;
    float range = reach > 0.2 ? 1.0 : 0.0;
    vec3 light = vec3 (0.0);
    for (float dy = -1.0; dy <= 1.0; dy += 1.0)
    {
        for (float dx = -1.0; dx <= 1.0; dx += 1.0)
        {
            if (abs (dx) > range || abs (dy) > range)
                continue;
            vec2 cell = floor (p) + vec2 (dx, dy);
            vec2 key = cell + layer * 7.13;
            if (hash (key) < 0.62)
                continue;
            vec2 head = cell + 0.5 + 0.6 * (vec2 (hash (key + 1.7), hash (key + 4.1)) - 0.5);
            vec2 toward = offset - head;
            float away = length (toward);
            vec2 tail = head + (away > 0.0001 ? toward / away : vec2 (0.0)) * min (streak, away) + side;
            vec2 along = tail - head;
            float t = clamp (dot (p - head, along) / max (dot (along, along), 1e-6), 0.0, 1.0);
            float d = length (p - head - along * t);
            float core = 1.0 - smoothstep (0.0, radius, d);
            float glow = core * core * mix (1.0, 0.2, t) * (0.35 + 0.65 * z);
            float tint = hash (key + 9.3);
            vec3 colour = tint < 0.12 ? vec3 (0.72, 0.61, 1.0) : (tint < 0.18 ? vec3 (1.0, 0.78, 0.60) : vec3 (0.91, 0.93, 1.0));
            light += colour * glow;
        }
    }
    return light * fade;
}

void main()
{
    vec2 uv = (gl_FragCoord.xy - uOrigin - uSize * 0.5) / uSize.y - vec2 (uFocus, 0.0);
    float r = length (uv);
    vec3 colour = mix (vec3 (0.028, 0.024, 0.086), vec3 (0.004, 0.004, 0.016), smoothstep (0.0, 1.25, r));
    colour = nebula (uv, colour, fract (0.12 * uTravel), uCloudDrift.x, 0.0);
    colour = nebula (uv, colour, fract (0.12 * uTravel + 0.5), uCloudDrift.y, 11.0);
    colour += vec3 (0.81, 0.77, 1.0) * uWarp * 0.32 * exp (-5.0 * r * r);
    vec3 stars = starLayer (uv, 0.0, uDrift.x) + starLayer (uv, 1.0, uDrift.y)
               + starLayer (uv, 2.0, uDrift.z) + starLayer (uv, 3.0, uDrift.w);
    colour += stars * 1.4 * (1.0 + uShine);
    gl_FragColor = vec4 (colour, 1.0);
}
)glsl";

// The path is the key, and its part after the last slash must equal the third column: for
// "vesper/sky.vert" that is "sky.vert", and with any other name file() returns an empty view. The
// array length must match the rows, since a larger one would leave entries with a null path for
// file() to compare. Neither text has an include line, so source() returns both unchanged. The
// GLSL 3 conversion swaps plain substrings, so a name in these texts that merely contains
// "attribute" or "varying" would be rewritten as well.
constexpr std::array<ShaderEntry, 2> table { {
    { "vesper/sky.vert", "sky_vert", "sky.vert", skyVert.data(), skyVert.size() },
    { "vesper/sky.frag", "sky_frag", "sky.frag", skyFrag.data(), skyFrag.size() },
} };
} // namespace

// The span and the pointers in its entries refer to constants that last as long as the program, so
// callers may keep views of them without copying, and threads may read them without a lock. Each
// size leaves out the literal's closing zero, so a view built from bytes and size holds the shader
// text alone.
std::span<const ShaderEntry> shaderData() noexcept { return table; }
} // namespace meridian::shaders
