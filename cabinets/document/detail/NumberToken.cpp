/*
 * Turns one token into a Value in two stages: the digits are first gathered into one string
 * without sign, underscores or point, then accumulated into an unsigned magnitude under a limit.
 * For a decimal the scale records how many digits followed the point, so 1.25 becomes mantissa 125
 * with scale 2.
 */
#include "cabinets/document/detail/NumberToken.h"

#include "cabinets/document/DocumentLimits.h"
#include "cabinets/document/DocumentParser.h"
#include "cabinets/document/detail/CharClass.h"
#include "cabinets/document/detail/ParseStop.h"

#include <string>

namespace cabir::doc::detail
{
namespace
{
/** Appends the digits of [i, tokenEnd) up to the first non-digit; an underscore must sit
    between two digits and is dropped. Gives the offset after the run. */
std::size_t readDigits (const unsigned char* text, std::size_t i, std::size_t tokenEnd, std::size_t tokenStart,
                        std::string& digits, std::size_t maxDigits, std::int32_t tooManyCode)
{
    const auto runStart = i;
    while (i < tokenEnd)
    {
        const auto c = text[i];
        if (isDigit (c))
        {
            if (digits.size() == maxDigits)
                stop (tooManyCode, i);
            digits.push_back (static_cast<char> (c));
            ++i;
        }
        else if (c == '_')
        {
            // The runStart test comes first, so text[i - 1] is read only inside the run. In 1__0
            // the first underscore already fails, because its right neighbour is no digit.
            if (i == runStart || ! isDigit (text[i - 1]) || i + 1 >= tokenEnd || ! isDigit (text[i + 1]))
                stop (malformedNumber, tokenStart);
            ++i;
        }
        else
            break;
    }
    return i;
}

} // namespace

Value parseNumberToken (const unsigned char* text, std::size_t start, std::size_t tokenEnd)
{
    auto i = start;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
    {
        negative = text[i] == '-';
        ++i;
    }

    std::string digits;
    i = readDigits (text, i, tokenEnd, start, digits, std::string::npos, malformedNumber);
    // Runs before any fraction digit joins the string, so 0 and 0.5 pass while 007 fails.
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0'))
        stop (malformedNumber, start);

    bool isDecimal = false;
    std::size_t scale = 0;
    if (i < tokenEnd && text[i] == '.')
    {
        isDecimal = true;
        const auto integerDigits = digits.size();
        // The string already holds the integer digits, so the cap is raised by their number to
        // leave the full allowance to the fraction.
        i = readDigits (text, i + 1, tokenEnd, start, digits, integerDigits + maxFractionDigits, tooManyFractionDigits);
        scale = digits.size() - integerDigits;
        if (scale == 0)
            stop (malformedNumber, start);
    }
    if (i != tokenEnd)
        stop (malformedNumber, start);

    const std::uint64_t limit = isDecimal ? maxMantissa : (negative ? 9223372036854775808ull : 9223372036854775807ull);
    std::uint64_t magnitude = 0;
    for (const char d : digits)
    {
        const auto digit = static_cast<std::uint64_t> (d - '0');
        // Compares before multiplying, so the magnitude cannot wrap. With the limit
        // 9223372036854775807 and magnitude 922337203685477580, digit 7 passes and digit 8 stops.
        if (magnitude > (limit - digit) / 10)
            stop (isDecimal ? decimalOutOfRange : integerOutOfRange, start);
        magnitude = magnitude * 10 + digit;
    }

    if (! isDecimal)
    {
        if (! negative)
            return Value (static_cast<std::int64_t> (magnitude));
        return Value (static_cast<std::int64_t> (0ull - magnitude));   // two's complement; -2^63 fits
    }
    Decimal d;
    d.mantissa = negative ? -static_cast<std::int64_t> (magnitude) : static_cast<std::int64_t> (magnitude);
    d.scale = static_cast<std::uint8_t> (scale);
    // An integer mantissa cannot hold the sign of -0.0, so it is kept apart.
    d.negativeZero = negative && magnitude == 0;
    return Value (d);
}
} // namespace cabir::doc::detail
