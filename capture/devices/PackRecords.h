#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace meridian::device
{
// The in-memory form of one package's rig description. Plain values: strings are
// the UTF-8 bytes as written in rig.json, maps are ordered by key, vectors keep
// the order of the arrays they come from. Once read, a Rig is never changed.

using TextMap = std::map<std::string, std::string>;

enum StageKind : int { stageNam = 0, stageIr = 1, stageEq = 2, stageOther = 3 };
enum ControlRole : int { roleChannel = 0, roleGain = 1, roleBoost = 2, roleTopology = 3, roleGeneric = 4 };
enum BandShape : int { shapeLowShelf = 0, shapeBell = 1, shapeHighShelf = 2, shapeTilt = 3 };

/** A cut filter: off (hz 0, slope 0, "post") or hz > 0 and finite with a slope > 0. */
struct FilterSpec
{
    double hz = 0.0;
    int dbPerOct = 0;
    std::string placement = "post";
};

/** One knob or switch whose positions were captured. */
struct Control
{
    std::string name;
    int role = roleGeneric;
    std::vector<std::string> values;
    std::vector<std::string> labels;
    int sweep = 0;
};

/** Stored alignment of a capture to the clean signal. */
struct StoredCleanMatch
{
    int lagSamples = 0;
    int polarity = 1;
    std::vector<double> allpassHz;
};

/** One capture of a neural stage, with the settings it was taken at. */
struct CaptureFile
{
    std::string file;
    TextMap settings;
    double inputDb = 0.0;
    std::optional<int> lagSamples;
    std::optional<int> inputLagSamples;
    std::optional<int> polarity;
    std::optional<int> epochs;
    std::optional<double> esr;
    std::optional<StoredCleanMatch> cleanMatch;
    double outputDb = 0.0;
};

struct CaptureSet
{
    std::string title;
    std::string rigId;
    std::string slot;
    std::vector<Control> controls;
    std::vector<CaptureFile> files;
};

/** Frequency grid on which a position's "db" curve is sampled. */
struct Grid
{
    double fLo = 20.0;
    double fHi = 20000.0;
    int points = 0;
};

struct Trusted
{
    double loHz = 0.0;
    double hiHz = 0.0;
    int loIndex = 0;
    int hiIndex = 0;
    double spanDb = 0.0;
    int levels = 0;
};

struct Band
{
    int shape = shapeBell;
    double hz = 0.0;
    double q = 0.0;
    double gainDb = 0.0;
    double pivot = 0.5;
};

struct TonePosition
{
    std::string value;
    std::string label;
    double norm = 0.0;
    double levelDb = 0.0;
    std::vector<double> db;
    std::vector<Band> bands;
    double hz = 0.0;
    double q = 0.0;
};

/** A swept EQ section; hzAt / qAt entries equal to hz / q are stored as 0. */
struct ToneSection
{
    int shape = shapeBell;
    double hz = 0.0;
    double q = 0.0;
    std::array<double, 2> rangeDb { 0.0, 0.0 };
    double pivot = 0.5;
    std::array<double, 2> hzAt { 0.0, 0.0 };
    std::array<double, 2> qAt { 0.0, 0.0 };
    std::string hzBy;
};

/** A tone control; exactly one of positions and sections is non-empty. */
struct Tone
{
    std::string name;
    int sweep = 0;
    std::string placement = "post";
    std::string reference;
    TextMap operatingPoint;
    std::string defaultValue;
    Grid grid;
    Trusted trusted;
    std::vector<TonePosition> positions;
    std::vector<ToneSection> sections;
};

struct BlendPosition
{
    std::string value;
    std::string label;
    double norm = 0.0;
    double dryDb = -120.0;
    double wetDb = 0.0;
};

/** A dry/wet blend control of a neural stage. */
struct Blend
{
    std::string name;
    int sweep = 0;
    std::string reference;
    std::string dryEnd;
    std::string law = "linear";
    bool gainsMeasured = false;
    int polarity = 1;
    std::string defaultValue;
    TextMap operatingPoint;
    Grid grid;
    Trusted trusted;
    std::vector<double> dry;
    double dryLevelDb = 0.0;
    std::vector<BlendPosition> positions;
};

/** One element of the stage chain; kind-specific fields keep their defaults for other kinds. */
struct Stage
{
    int kind = stageOther;
    std::string kindText;
    std::string slot;
    std::string make;
    std::string model;
    std::string type;
    int year = 0;
    std::string serialNumber;
    std::string designedIn;
    std::string madeIn;
    std::string gearUrl;
    std::string toneType;
    std::string voicing;
    std::string circuit;
    double inputDb = 0.0;
    double outputDb = 0.0;
    FilterSpec highPass;
    FilterSpec lowPass;
    CaptureSet captures;
    std::vector<Tone> tones;
    std::vector<Blend> blends;
    std::vector<std::string> irFiles;
    std::string eqModel;
    TextMap defaults;
    std::vector<std::string> hidden;
    bool toneOnly = false;
    bool showCurve = true;
};

/** A device's rig description as read from its rig.json. */
struct Rig
{
    std::string rigId;
    std::string name;
    std::string modeledBy;
    std::string familyId;
    std::string picture;
    std::string url;
    std::vector<Stage> stages;
};

/** The tones a rig offers: the stage's tones, each replaced by the first override
    of the same name, then the overrides that match no stage tone, in their order. */
[[nodiscard]] std::vector<Tone> effectiveTones (const Stage& stage, const std::vector<Tone>& overrides);
} // namespace meridian::device
