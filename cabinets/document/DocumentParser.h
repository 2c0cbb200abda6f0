#pragma once

#include "cabinets/document/DocumentTree.h"

#include <cstddef>
#include <cstdint>
#include <variant>

namespace cabir::doc
{
/** Why a text was refused; the numbers are part of the format. */
enum ParseErrorCode : std::int32_t
{
    textTooLong = 0,
    writerLimitBroken = 1,
    byteOrderMark = 2,
    malformedUtf8 = 3,
    controlCharacter = 4,
    loneCarriageReturn = 5,
    emptyKeyPart = 6,
    keyPartTooLong = 7,
    keyPathTooLong = 8,
    missingEquals = 9,
    missingValue = 10,
    badValueStart = 11,
    unterminatedString = 12,
    stringTooLong = 13,
    badEscape = 14,
    badUnicodeEscape = 15,
    malformedNumber = 16,
    integerOutOfRange = 17,
    tooManyFractionDigits = 18,
    decimalOutOfRange = 19,
    badArraySeparator = 20,
    unterminatedArray = 21,
    mixedArray = 22,
    arrayTooLong = 23,
    unterminatedHeader = 24,
    trailingContent = 25,
    keyRedefined = 26,
    tableRedefined = 27,
    notExtensibleTable = 28,
    tooManyValues = 29,
    lineEndsEarly = 30,
    badInlineSeparator = 31,
};

/** The first fault of a text: its code and where its byte lies (1-based line and column). */
struct ParseError
{
    std::int32_t code = 0;
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    bool operator== (const ParseError&) const = default;
};

/** The root table of a parsed document, or the error that stopped the parse. */
struct ParseResult
{
    std::variant<Table, ParseError> outcome;

    [[nodiscard]] bool ok() const noexcept { return outcome.index() == 0; }
    [[nodiscard]] Table& table() { return std::get<Table> (outcome); }
    [[nodiscard]] const Table& table() const { return std::get<Table> (outcome); }
    [[nodiscard]] const ParseError& error() const { return std::get<ParseError> (outcome); }
};

/** Reads a cabinet document; the text need not end in a zero byte, and a NUL inside it is
    refused. Stops at the first fault; every accepted tree can be written back by writeTable.
    Throws nothing for bad input; allocation failures pass through. Any thread. */
[[nodiscard]] ParseResult parse (const char* text, std::size_t length);
} // namespace cabir::doc
