/*
 * Keeps a folder of rendered pictures that can be compared from one run to the next. Construction
 * has to come first, since it sets the last run's pictures aside before new ones take their names.
 * Renders are then saved, measured against their earlier namesakes and collected in memory as
 * entries. Nothing reaches the index page until writeIndex turns those entries and the remarks
 * into HTML, so it belongs at the end of a run.
 */
#include "tests/review/ReviewRecord.h"

#include "face/art/ArtFiles.h"
#include "tests/support/FaceKit.h"
#include "tests/support/PlaceCheck.h"

namespace meridian::review
{
namespace
{
// The ampersand goes first: replaced last, it would turn the "&lt;" made from "<" into "&amp;lt;",
// which shows as text.
juce::String escaped (const juce::String& text) { return text.replace ("&", "&amp;").replace ("<", "&lt;").replace ("\n", "<br>"); }
} // namespace

ReviewRecord::ReviewRecord (const juce::File& target) : folder (target)
{
    const auto previous = folder.getChildFile ("previous");
    previous.deleteRecursively();
    folder.getChildFile ("difference").deleteRecursively();
    folder.createDirectory();
    // The search is not recursive, so it takes pictures at the top level only. The list is
    // complete before the first move, so moving files cannot disturb it.
    const auto pictures = folder.findChildFiles (juce::File::findFiles, false, "*.png");
    if (! pictures.isEmpty())
        previous.createDirectory();
    for (const auto& file : pictures)
        file.moveFileTo (previous.getChildFile (file.getFileName()));
}

void ReviewRecord::add (const juce::String& name, const juce::Image& image, const juce::String& note)
{
    // The -1 stays when there is no earlier picture, and the index then prints "new".
    Entry entry { name + ".png", name, { image.getWidth(), image.getHeight() }, -1.0f, {}, note };
    if (! test::savePng (image, folder.getChildFile (entry.path)))
    {
        // The index marks notes that start with "NOT" in red, so this prefix also picks the
        // colour. The entry is still compared and listed.
        entry.note = "NOT WRITTEN. " + note;
        ++failed;
    }
    const auto before = folder.getChildFile ("previous").getChildFile (entry.path);
    if (before.existsAsFile())
    {
        juce::Image difference;
        // Decoded as the face decodes its art: JUCE's PNG reader crashes on a picture that a run
        // killed mid-write left cut short; this one refuses it (all changed).
        juce::MemoryBlock bytes;
        // A file that cannot be read gives a null image, which still goes through the comparison
        // below.
        const auto earlier = before.loadFileAsData (bytes) ? face::decodeArt (bytes.getData(), bytes.getSize(), before.getFileName())
                                                         : juce::Image();
        entry.changed = test::changedShare (earlier, image, &difference);
        if (entry.changed > 0.0f && difference.isValid())
        {
            const auto file = folder.getChildFile ("difference").getChildFile (entry.path);
            // A name may contain a subfolder, so the parent of the target is created rather than
            // just "difference".
            file.getParentDirectory().createDirectory();
            if (test::savePng (difference, file))
                entry.difference = "difference/" + entry.path;
        }
    }
    entries.push_back (std::move (entry));
}

void ReviewRecord::addFile (const juce::String& relativePath, juce::Point<int> size, const juce::String& note)
{
    entries.push_back ({ relativePath, relativePath, size, -1.0f, {}, note });
}

bool ReviewRecord::writeIndex() const
{
    juce::String html;
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Face review</title>\n"
         << "<style>body{background:#1b1a22;color:#ddd;font-family:sans-serif}td{padding:6px;vertical-align:top}"
         << "img{max-width:520px;border:1px solid #444}a{color:#b9a6ff}.bad{color:#ff7a6a}</style></head><body>\n"
         << "<h1>Face review</h1>\n<p>" << juce::Time::getCurrentTime().toISO8601 (true)
         << ". Changed: share of pixels differing from the previous run.</p>\n<table>\n"
         << "<tr><th>name</th><th>size</th><th>changed</th><th>image</th><th>notes</th></tr>\n";
    for (const auto& e : entries)
    {
        // The share is a fraction: 0.0125 prints as "1.250 %". The link appears only if a
        // difference image was really saved.
        const auto changed = e.changed < 0.0f ? juce::String ("new")
                                              : juce::String (100.0f * e.changed, 3) + " %"
                                                    + (e.difference.isNotEmpty() ? " (<a href=\"" + e.difference + "\">difference</a>)" : juce::String());
        html << "<tr><td>" << escaped (e.name) << "</td><td>" << e.size.x << " &times; "
             << e.size.y << "</td><td>" << changed << "</td><td><a href=\"" << e.path << "\"><img src=\"" << e.path
             << "\" loading=\"lazy\"></a></td><td" << (e.note.startsWith ("FAIL") || e.note.startsWith ("NOT") ? " class=\"bad\"" : "")
             << ">" << escaped (e.note) << "</td></tr>\n";
    }
    html << "</table>\n";
    for (const auto& remark : remarks)
        html << "<p>" << escaped (remark) << "</p>\n";
    html << "</body></html>\n";
    // False means the page could not be written; that does not add to the failure count.
    return folder.getChildFile ("index.html").replaceWithText (html);
}
} // namespace meridian::review
