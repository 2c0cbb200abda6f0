#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::nam::detail
{
using json = nlohmann::json;

/** Typed reads of capture configuration values. Every failure throws std::runtime_error naming the
    key and the fault; counts must be whole numbers within [minimum, maximum]. */
const json& requireKey (const json& object, std::string_view key, std::string_view where);
[[nodiscard]] bool hasKey (const json& object, std::string_view key);
[[nodiscard]] int readInt (const json& value, std::string_view what, long long minimum, long long maximum);
[[nodiscard]] int readIntKey (const json& object, std::string_view key, std::string_view where,
                              long long minimum, long long maximum);
[[nodiscard]] int readIntKeyOr (const json& object, std::string_view key, std::string_view where,
                                long long minimum, long long maximum, int fallback);
[[nodiscard]] bool readBool (const json& value, std::string_view what);
[[nodiscard]] bool readBoolKey (const json& object, std::string_view key, std::string_view where);
[[nodiscard]] double readNumber (const json& value, std::string_view what);
[[nodiscard]] std::string readString (const json& value, std::string_view what);
[[nodiscard]] std::vector<int> readIntArray (const json& value, std::string_view what, long long minimum,
                                             long long maximum);

/** The floats of a "weights" array: every element a finite number, finite as a float too. */
[[nodiscard]] std::vector<float> readWeights (const json& weights);

/** Throws unless the parsed value nests at most maxDepth arrays and objects (walked without recursion). */
void checkDepth (const json& value, int maxDepth);

/** Whether every bracket nesting of the JSON text stays within maxDepth (strings skipped). */
[[nodiscard]] bool nestingWithin (std::string_view text, int maxDepth) noexcept;

/** Throws unless every bracket nesting of the JSON text stays within maxDepth (strings skipped). */
void checkNesting (std::string_view text, int maxDepth);
} // namespace quillmark::nam::detail
