#include "cabinets/document/DocumentReader.h"

#include "cabinets/document/DocumentLimits.h"
#include "cabinets/document/DocumentWriter.h"

#include <array>
#include <cmath>

namespace cabir::doc
{
namespace
{
// The largest integer whose tenfold stays within 2^53.
constexpr std::int64_t maxIntegerNumber = 900719925474099;

constexpr std::array<double, 10> powersOfTen { 1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9 };

std::optional<double> numberOf (const Value& value)
{
    if (value.kind() == Kind::Integer)
    {
        const auto i = value.integer();
        if (i < -maxIntegerNumber || i > maxIntegerNumber)
            return std::nullopt;
        return static_cast<double> (i);
    }
    const auto& d = value.decimal();
    const auto limit = static_cast<std::int64_t> (maxMantissa);
    if (d.scale < 1 || d.scale > maxFractionDigits || d.mantissa < -limit || d.mantissa > limit
        || (d.negativeZero && d.mantissa != 0))
        return std::nullopt;
    if (d.negativeZero)
        return -0.0;
    return static_cast<double> (d.mantissa) / powersOfTen[d.scale];
}
} // namespace

Reader::Reader (const Table& table, std::vector<Problem>& problemList, int tolerated, std::string tablePath)
    : source (table), problems (problemList), unknownTolerated (tolerated), path (std::move (tablePath)),
      used (table.entries.size(), false)
{
}

std::string Reader::pathOf (std::string_view key) const
{
    std::string p = path;
    if (! p.empty())
        p.push_back ('.');
    writeKey (p, key);
    return p;
}

const Value* Reader::find (std::string_view name, bool optional)
{
    const auto n = source.lookup (name);
    if (n == 0)
    {
        if (! optional)
            report (ProblemKind::Missing, pathOf (name), source.position);
        return nullptr;
    }
    used[n - 1] = true;
    return &source.entries[n - 1].value;
}

void Reader::readInteger (std::string_view name, std::int64_t& out, IntBounds bounds, bool optional)
{
    const Value* v = find (name, optional);
    if (v == nullptr)
        return;
    if (v->kind() != Kind::Integer)
        return report (ProblemKind::WrongType, pathOf (name), v->position);
    const auto i = v->integer();
    if ((bounds.minimum && i < *bounds.minimum) || (bounds.maximum && i > *bounds.maximum))
        return report (ProblemKind::OutOfRange, pathOf (name), v->position);
    out = i;
}

void Reader::readText (std::string_view name, std::string& out, bool optional)
{
    const Value* v = find (name, optional);
    if (v == nullptr)
        return;
    if (v->kind() != Kind::String)
        return report (ProblemKind::WrongType, pathOf (name), v->position);
    out = v->string();
}

void Reader::readFlag (std::string_view name, bool& out)
{
    const Value* v = find (name, true);
    if (v == nullptr)
        return;
    if (v->kind() != Kind::Boolean)
        return report (ProblemKind::WrongType, pathOf (name), v->position);
    out = v->boolean();
}

void Reader::readNumber (std::string_view name, double& out, NumberBounds bounds)
{
    const Value* v = find (name, true);
    if (v == nullptr)
        return;
    if (v->kind() != Kind::Integer && v->kind() != Kind::Decimal)
        return report (ProblemKind::WrongType, pathOf (name), v->position);
    const auto number = numberOf (*v);
    if (! number || (bounds.minimum && *number < *bounds.minimum) || (bounds.maximum && *number > *bounds.maximum))
        return report (ProblemKind::OutOfRange, pathOf (name), v->position);
    out = *number;
}

void Reader::report (ProblemKind kind, std::string problemPath, Position position)
{
    problems.push_back (Problem { static_cast<int> (kind), 0, std::move (problemPath), position });
}

void Reader::finish()
{
    if (finished)
        return;
    finished = true;
    for (std::size_t i = 0; i < source.entries.size(); ++i)
        if (! used[i])
            problems.push_back (Problem { static_cast<int> (ProblemKind::UnknownKey), unknownTolerated,
                                          pathOf (source.entries[i].key), source.entries[i].keyPosition });
}
} // namespace cabir::doc
