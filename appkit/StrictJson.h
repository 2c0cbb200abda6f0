#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::appkit
{
/** Reads the one flat JSON object of a service answer under fixed limits: at most 32
    members, no repeated key, no nested object or array, integers up to 2^53 - 1, strings of
    well-formed UTF-8 without \u0000 or lone surrogates. Anything else, or anything but white
    space after the closing brace, refuses the whole text. Any thread; never throws. */
class StrictJson
{
public:
    static constexpr std::size_t maxMembers = 32;
    static constexpr juce::int64 maxInteger = 9'007'199'254'740'991;

    enum class Kind { string, integer, real, boolean, null };

    struct Value
    {
        Kind kind = Kind::null;
        std::string text;          // a string's UTF-8 bytes
        juce::int64 integer = 0;   // an integer's value; a real's is not kept
        bool boolean = false;
    };

    struct Member
    {
        std::string key;
        Value value;
    };

    using Object = std::vector<Member>;

    /** The members in order, or nullopt when the text breaks any rule above. */
    [[nodiscard]] static std::optional<Object> parseObject (const char* data, std::size_t size);

    /** The value of `key`, or null when the object has no such member. */
    [[nodiscard]] static const Value* find (const Object& object, std::string_view key);
};
} // namespace quillmark::appkit
