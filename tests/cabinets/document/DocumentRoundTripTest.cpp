/*
 * Takes a list of documents from text to tree to text and back, and checks that nothing is lost
 * and that the written form has settled. The list joins hand-written texts, files from the data
 * folder and the presets embedded in the program, and both tests build it afresh. The first test
 * works on the parsed tree of every document; the second takes only those marked as cabinets and
 * goes through State.
 */
#include "cabinets/document/CabinetText.h"
#include "cabinets/document/CabinetWriter.h"
#include "resources/CabinetResources.h"
#include "tests/support/CabinetDocumentCompare.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace
{
struct Document
{
    std::string name;
    std::string text;
    bool isCabinet;   // also a valid cabinet document
};

/** Cabinet documents kept as files beside this test (written like the factory presets), and a
    tour of the syntax. */
void addDataFiles (std::vector<Document>& documents)
{
    const auto folder = juce::File (VESPER_SOURCE_DIR).getChildFile ("tests/cabinets/document/data");
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.toml");
    files.sort();
    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // A file whose name doesn't start with "syntax" is taken as a cabinet, so it must also
        // pass fromText in the second test.
        documents.push_back ({ file.getFileName().toStdString(), bytes.toString().toStdString(),
                               ! file.getFileName().startsWith ("syntax") });
    }
}

void addHandWritten (std::vector<Document>& documents)
{
    documents.push_back ({ "minimal cabinet", "cabir = 1\nbox = \"4x12-closed\"\n", true });
    documents.push_back ({ "inline sub-tables",
                           "cabir = 1\nbox = \"2x12-open\"\nmic = { a = { on = false, model = \"e906\" }, b = { shift = -0.125 } }\n"
                           "eq = { on = true, bell2 = { hz = 1000 } }\n",
                           true });
    documents.push_back ({ "dotted keys become sections", "a.b.c = 1\nx = 2\na.d = { e = [1, 2] }\n", false });
    documents.push_back ({ "dotted key inside an inline table", "t = { u.v = \"w\", list = [ { k = 1 }, { k = 2 } ] }\n", false });
    documents.push_back ({ "strings", "s = \"\\u0001 \\\" \\\\ tab\\t cr\\r\"\nm = \"\"\"\nfirst\n\"quoted\" \"\"x\"\"\"\n", false });
    documents.push_back ({ "header path of 16 parts", "[a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p]\n", false });
    documents.push_back ({ "arrays of tables with sub-tables", "[[p]]\nq = 1\n[p.r]\ns = 2\n[[p]]\n[[p.t]]\nu = true\n", false });
    documents.push_back ({ "empty containers", "a = []\nb = {}\nc = [ {} ]\n[d]\n", false });
    // The box must be set, since a State with an empty one is written but refused on reading. Were
    // toText to fail, value_or would give an empty text, which fromText refuses, so the failure
    // would show in the cabinet test.
    cabir::State withBox;
    withBox.box = "1x15-classic";
    documents.push_back ({ "default state with a box", cabir::toText (withBox).value_or (""), true });
}

/** Every document the round trip checks; further sources, such as the embedded factory cabinet
    texts, belong here. */
/** The factory cabinet presets the program embeds. */
template <typename Table>
void addEmbeddedPresets (std::vector<Document>& documents, const char* const* names, const char* const* files, int count,
                         Table getNamed)
{
    for (int i = 0; i < count; ++i)
    {
        const std::string file (files[i]);
        // The length test has to come first: for a name under five characters size() - 5 would
        // wrap round and substr would throw.
        if (file.size() < 5 || file.substr (file.size() - 5) != ".toml")
            continue;
        // getNamed sets size through its reference parameter, and the text is copied by that
        // length, not up to a terminator.
        int size = 0;
        const char* bytes = getNamed (names[i], size);
        documents.push_back ({ "embedded " + file, std::string (bytes, static_cast<std::size_t> (size)), true });
    }
}

std::vector<Document> roundTripDocuments()
{
    std::vector<Document> documents;
    addHandWritten (documents);
    addDataFiles (documents);
    addEmbeddedPresets (documents, BassCabData::namedResourceList, BassCabData::originalFilenames,
                        BassCabData::namedResourceListSize, BassCabData::getNamedResource);
    addEmbeddedPresets (documents, GuitarCabData::namedResourceList, GuitarCabData::originalFilenames,
                        GuitarCabData::namedResourceListSize, GuitarCabData::getNamedResource);
    return documents;
}

TEST (DocumentRoundTrip, DocumentsParseWriteAndParseToTheSameTree)
{
    const auto documents = roundTripDocuments();
    // Guards against sources that turn up empty, which the loop would pass over in silence: the
    // nine hand-written documents alone can't reach 36.
    ASSERT_GE (documents.size(), 12u + 24u);
    for (const auto& d : documents)
    {
        SCOPED_TRACE (d.name);
        auto first = vesper::test::parseText (d.text);
        ASSERT_TRUE (first.ok()) << "code " << first.error().code << " at " << first.error().line << ":" << first.error().column;

        cabir::doc::Writer writer;
        cabir::doc::writeTable (writer, first.table(), {}, 0);
        ASSERT_FALSE (writer.failed);
        // Measuring and writing are separate walks over the same tree; if a change to the layout
        // reaches only one of them, the lengths differ here.
        cabir::doc::Meter meter;
        cabir::doc::measureTable (meter, first.table(), 0, 0);
        EXPECT_FALSE (meter.failed);
        EXPECT_EQ (meter.length, writer.out.size());

        auto second = vesper::test::parseText (writer.out);
        ASSERT_TRUE (second.ok()) << "code " << second.error().code << " at " << second.error().line << ":" << second.error().column;
        EXPECT_TRUE (vesper::test::sameContent (first.table(), second.table()));
        // The written form must be a fixed point: the first pass may turn dotted keys into
        // sections, but writing the result again must change no byte.
        EXPECT_EQ (vesper::test::canonicalText (second.table()), writer.out);
    }
}

TEST (DocumentRoundTrip, CabinetDocumentsReadWriteAndReadToTheSameState)
{
    for (const auto& d : roundTripDocuments())
    {
        if (! d.isCabinet)
            continue;
        SCOPED_TRACE (d.name);
        const auto state = cabir::fromText (d.text);
        ASSERT_TRUE (state.has_value());
        const auto text = cabir::toText (*state);
        ASSERT_TRUE (text.has_value());
        const auto again = cabir::fromText (*text);
        ASSERT_TRUE (again.has_value());
        // Holds only if the document uses no more digits than the writer keeps: shift = -0.125
        // fits its three decimals, while -0.1255 would come back rounded and fail.
        EXPECT_EQ (*again, *state);
        EXPECT_EQ (cabir::toText (*again), text);
    }
}
} // namespace
