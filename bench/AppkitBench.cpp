// Application kit bench: the update answer's note cleaning and the strict reader on the largest
// answer the checker accepts. Each line gives the median and worst of its runs; the last line is
// the reader time.

#include "appkit/NoteCleaner.h"
#include "bench/detail/AboutPanelBench.h"
#include "bench/detail/AppkitTextsBench.h"
#include "appkit/StrictJson.h"
#include "appkit/UpdateAnswer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using quillmark::appkit::NoteCleaner;
using quillmark::appkit::StrictJson;
using quillmark::appkit::UpdateAnswer;
using quillmark::appkit::UpdateOptions;

namespace
{
struct Timing
{
    double medianMs = 0.0;
    double worstMs = 0.0;
};

Timing timeRuns (int runs, const std::function<void()>& work)
{
    work(); // warm up
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    std::sort (ms.begin(), ms.end());
    return { ms[ms.size() / 2], ms.back() };
}

/** Release-note text as a service might send it: words, accented letters, an emoji, line breaks. */
std::string noteText (std::size_t bytes)
{
    static const std::string phrase = "Tuner reads low strings faster; caf\xc3\xa9 presets \xf0\x9f\x8e\xb8 load\twith\r\nno click. ";
    std::string text;
    while (text.size() + phrase.size() <= bytes)
        text += phrase;
    return text + std::string (bytes - text.size(), 'x');
}

/** A maker's answer of exactly 1 MiB less one byte (the largest body that counts as complete),
    its notes written with the escapes a JSON writer uses. */
std::string largestAnswer()
{
    const std::string head = R"({"schema":1,"latest":"1.4.0","outdated":true,"url":"https://www.tollandrook.com/vesper-amp","notes":")";
    const std::string tail = "\"}";
    const std::size_t size = (1u << 20) - 1;
    std::string notes;
    static const std::string piece = "Faster tuner\\nFixes \\u00e9 and \\ud83c\\udfb8 \\\"quoted\\\" ";
    while (notes.size() + piece.size() <= size - head.size() - tail.size())
        notes += piece;
    notes += std::string (size - head.size() - tail.size() - notes.size(), 'n');
    return head + notes + tail;
}

void printConditions()
{
#ifdef NDEBUG
    const char* build = "optimised";
#else
    const char* build = "debug";
#endif
    std::printf ("appkit bench (%s build)\n", build);
}

void benchSanitiseNotes()
{
    const auto text = noteText (1000);
    const auto t = timeRuns (2000, [&text] { (void) NoteCleaner::sanitiseNotes (text); });
    std::printf ("sanitiseNotes, 1000 characters: median %.4f ms, worst %.4f ms\n", t.medianMs, t.worstMs);
}

void benchReader()
{
    const auto body = largestAnswer();
    UpdateOptions options;
    options.currentVersion = "1.0.0";
    options.productId = "tollandrook-vesper-amp";
    bool ok = false;
    const auto answer = timeRuns (30, [&] { ok = UpdateAnswer::fromMaker (body.data(), body.size(), true, options).ok; });
    std::printf ("maker answer of %zu bytes, read and cleaned (%s): median %.3f ms, worst %.3f ms\n",
                 body.size(), ok ? "ok" : "REFUSED", answer.medianMs, answer.worstMs);
    const auto reader = timeRuns (30, [&] { ok = StrictJson::parseObject (body.data(), body.size()).has_value(); });
    std::printf ("strict JSON reader, %zu-byte answer (%s): median %.3f ms, worst %.3f ms (goal under 10 ms)\n",
                 body.size(), ok ? "ok" : "REFUSED", reader.medianMs, reader.worstMs);
}
} // namespace

int main()
{
    printConditions();
    benchSanitiseNotes();
    bench::benchTexts();
    bench::benchAboutPanel();
    benchReader();
    return 0;
}
