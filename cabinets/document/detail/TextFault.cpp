/*
 * Walks the bytes once from the front and returns at the first fault, stepping over a multi-byte
 * UTF-8 sequence as a whole so its continuation bytes are not judged alone.
 */
#include "cabinets/document/detail/TextFault.h"

#include "cabinets/document/DocumentParser.h"
#include "resources/Utf8.h"

namespace cabir::doc::detail
{
std::optional<Stop> findTextFault (const unsigned char* text, std::size_t length)
{
    if (length >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF)
        return Stop { byteOrderMark, 0 };
    for (std::size_t i = 0; i < length;)
    {
        const auto c = text[i];
        std::size_t step = 1;
        std::optional<std::int32_t> fault;
        if (c == '\r')
        {
            // A CR as the very last byte is a fault too; the length test also keeps the read
            // inside the text.
            if (i + 1 >= length || text[i + 1] != '\n')
                fault = loneCarriageReturn;
        }
        else if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
            fault = controlCharacter;
        else if (c >= 0x80)
        {
            step = meridian::utf8SequenceLength (text + i, length - i);
            if (step == 0)
                fault = malformedUtf8;
        }
        if (fault)
            return Stop { *fault, i };
        i += step;
    }
    return std::nullopt;
}
} // namespace cabir::doc::detail
