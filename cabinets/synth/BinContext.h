#pragma once

#include "cabinets/synth/CabModel.h"
#include "cabinets/synth/FilterSections.h"

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cabir::synth
{
using Complex = std::complex<double>;

struct Vec3
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

/** A microphone: position and unit axis pointing towards the baffle. */
struct MicPose
{
    Vec3 position;
    Vec3 axis;
};

/** One sample of a cone surface; the weights of one cone sum to 1. */
struct ConePoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double weight = 0.0;
    double r = 0.0;       // radius fraction, 0 centre .. 1 rim
    double theta = 0.0;   // radians
};

/** One mirror image of a source in the room's walls. */
struct RoomImage
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double facing = 1.0;   // +1 radiates towards +z
    std::int32_t wallCount = 0;
    std::int32_t floorCount = 0;
};

/** What the room images need: the model, the equivalent baffle radius, the microphone, time zero. */
struct RoomImageContext
{
    const Cab* cab = nullptr;
    double baffleRadiusM = 0.0;
    MicPose mic;
    double t0 = 0.0;
};

/** Read-only context of one render, shared by every bin worker; only `spectrum[k]` is written,
    by the call for bin k. */
struct BinContext
{
    const Cab* cab = nullptr;
    std::size_t n = 0;
    BiquadList bodyEq;
    double baffleStepDepthDb = 0.0;
    double baffleStepHz = 0.0;
    std::vector<std::vector<ConePoint>> cones;
    std::vector<std::vector<double>> jitterS;
    std::vector<std::vector<std::vector<double>>> modeShapes;   // driver, mode, point
    int pathCount = 1;
    double floorY = 0.0;
    MicPose mic;
    double t0 = 0.0;
    std::vector<Complex> coil;
    RoomImageContext room;
    std::vector<std::vector<RoomImage>> frontImages;
    XY firstDriver;
    double rimDelta = 0.0;
    double coneSumMic = 0.0;
    std::vector<std::vector<RoomImage>> rearImages;
    BiquadList hornEq;
    MicPose refMic;
    Vec3 hornToRef;
    double hornToRefLength = 0.0;
    double coneSumRef = 0.0;
    std::array<XY, 4> edges {};
    std::vector<Complex> topTail;
    std::vector<Complex> boxTail;
    double boxTailWeight = 0.0;
    std::vector<Complex> diffuseLow;
    std::vector<Complex> diffuseHigh;
    BiquadList micEq;
    double apexDistance = 1.0;   // D0
    Complex* spectrum = nullptr;
};

/** The box's low-frequency factors at one frequency: the cone's share, the port's share (zero
    unless ported) and the back transfer (zero unless the back is open or half open). */
struct BoxFactors
{
    Complex cone;
    Complex port;
    Complex back;
};

[[nodiscard]] BoxFactors boxFactors (const Cab& cab, double hz);

/** Response of `mic` to a point source at offset (dx, dy, dz) = source - microphone. */
[[nodiscard]] Complex micResponse (const Cab& cab, const MicPose& mic, double dx, double dy, double dz, double hz);

/** The 23 first- and second-order images of a source, the lone floor reflection left out. */
[[nodiscard]] std::vector<RoomImage> roomImages (const Vec3& low, const Vec3& high, const Vec3& source, double facing);

[[nodiscard]] Complex roomImageSum (const RoomImageContext& context, const std::vector<RoomImage>& images, double pistonK, double hz);

/** Decaying unit-energy noise spectrum of length n, seeded from the box and `seed`. */
[[nodiscard]] std::vector<Complex> noiseTail (const Cab& cab, std::size_t n, std::uint32_t seed, double decayMs);

/** Inputs of the diffuse room tail. */
struct DiffuseContext
{
    double volume = 0.0;
    double surface = 0.0;
    double apexDistance = 0.0;
    double earliestS = 0.0;
    double latestS = 0.0;
    std::size_t n = 0;
    std::size_t tailLength = 0;
    const std::vector<double>* noise = nullptr;
    std::size_t storedLength = 0;
    const Cab* cab = nullptr;
};

[[nodiscard]] std::vector<Complex> diffuseTail (const DiffuseContext& context, double absorption);

/** Response of bin k (1 <= k <= n/2); stores it into the context's spectrum and returns it. */
Complex binResponse (const BinContext& context, std::size_t k);

/** 32-bit FNV-1a over whole words, as the tails seed their generators. */
[[nodiscard]] std::uint32_t fnv1aWords (const std::uint32_t* words, std::size_t count) noexcept;
/** Nearest integer of v * 1000 + 1000000, halves away from zero, as a 32-bit word. */
[[nodiscard]] std::uint32_t seedWord (double v) noexcept;
/** In-place radix-2 complex transform; forward uses e^(-2 pi i k n / N); no scaling. */
void fftInPlace (std::vector<Complex>& data, bool inverse);
} // namespace cabir::synth
