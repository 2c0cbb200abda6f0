// Feeds arbitrary bytes to the cabinet document parser and the cabinet reader and checks the
// promises between them: an accepted tree writes without failing, the dry run measures exactly
// the written length, the written text parses to the same content and is a fixed point, and a
// cabinet state read from a document writes and reads back to a fixed point.
#include "cabinets/document/CabinetReader.h"
#include "cabinets/document/CabinetText.h"
#include "cabinets/document/CabinetWriter.h"
#include "tests/support/CabinetDocumentCompare.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

/** Gives the canonical length of an accepted document, 0 for a refused one. */
std::uint64_t checkTree (const char* text, std::size_t size)
{
    auto first = cabir::doc::parse (text, size);
    if (! first.ok())
    {
        const auto& e = first.error();
        require (e.code >= 0 && e.code <= 31 && e.line >= 1 && e.column >= 1);
        return 0;
    }

    cabir::doc::Writer writer;
    cabir::doc::writeTable (writer, first.table(), {}, 0);
    cabir::doc::Meter meter;
    cabir::doc::measureTable (meter, first.table(), 0, 0);
    require (! writer.failed && ! meter.failed);
    require (meter.length == writer.out.size() && meter.items == writer.items);

    auto second = cabir::doc::parse (writer.out.data(), writer.out.size());
    require (second.ok());
    require (vesper::test::sameContent (first.table(), second.table()));
    require (vesper::test::canonicalText (second.table()) == writer.out);
    return writer.out.size();
}

void checkCabinet (const char* text, std::size_t size, std::uint64_t canonicalLength)
{
    const auto state = cabir::readState (text, size);
    if (! state)
        return;
    // The written text holds the document's strings in at most their canonical length plus
    // under a kilobyte of keys and defaults, so only a document near the limit may fail to write.
    const auto written = cabir::toText (*state);
    if (! written)
    {
        require (canonicalLength > 1048576 - 4096);
        return;
    }
    // One pass may still change the state (an empty model of microphone b is left out and reads
    // back as the default model); from then on text and state are fixed.
    const auto again = cabir::readState (written->data(), written->size());
    require (again.has_value());
    const auto rewritten = cabir::toText (*again);
    require (rewritten.has_value());
    const auto settled = cabir::readState (rewritten->data(), rewritten->size());
    require (settled.has_value() && *settled == *again);
    require (cabir::toText (*settled) == rewritten);
    (void) cabir::fromText (std::string (text, size));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    const auto canonicalLength = checkTree (text, size);
    checkCabinet (text, size, canonicalLength);
    return 0;
}
