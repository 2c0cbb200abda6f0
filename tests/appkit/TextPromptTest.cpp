#include "appkit/TextPrompt.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using quillmark::appkit::TextPrompt;

namespace
{
/** Stands in for the window: keeps what the prompt was opened with and how it must end. */
struct HeldPrompt
{
    juce::String title, initialText;
    TextPrompt::Finish finish;

    TextPrompt::Presenter presenter()
    {
        // The function writes through the captured this, so the HeldPrompt must stay in place
        // until the prompt has been shown.
        return [this] (const juce::String& t, const juce::String& i, TextPrompt::Finish f)
        {
            title = t;
            initialText = i;
            finish = std::move (f);
        };
    }
};

/** What the caller's callback got when the prompt ended with `result` and `fieldText`. */
std::optional<juce::String> answerFor (int result, const juce::String& fieldText)
{
    HeldPrompt prompt;
    // Stays without a value unless the callback runs, which tells no call apart from a call with
    // empty text.
    std::optional<juce::String> answer;
    TextPrompt::show ("Rename preset", "Lead", [&answer] (const juce::String& text) { answer = text; }, prompt.presenter());
    EXPECT_FALSE (answer); // nothing before the prompt ends
    EXPECT_EQ (prompt.title, "Rename preset");
    EXPECT_EQ (prompt.initialText, "Lead");
    // The callback runs inside this call, so the answer is final when finish returns.
    prompt.finish (result, fieldText);
    return answer;
}
} // namespace

TEST (TextPrompt, OnlyOkWithANameCallsBack)
{
    // Only the result 1 stands for OK. 0 and 2 give no call, and neither does a field that is
    // blank once trimmed.
    EXPECT_EQ (answerFor (1, "  Crunch rhythm \t"), "Crunch rhythm");
    EXPECT_EQ (answerFor (1, "Lead"), "Lead");
    EXPECT_FALSE (answerFor (0, "Crunch"));
    EXPECT_FALSE (answerFor (1, ""));
    EXPECT_FALSE (answerFor (1, "   \t "));
    EXPECT_FALSE (answerFor (2, "Crunch"));

    HeldPrompt prompt;
    TextPrompt::show ("Name", "x", nullptr, prompt.presenter());
    prompt.finish (1, "fine"); // no callback given: nothing to call
}

TEST (TextPrompt, OddNamesAreCleanedOrRefused)
{
    // nullopt means that the callback must not run. The text is trimmed again after the cut:
    // maxCharacters - 1 letters and two spaces are cut to one trailing space, and that space goes
    // too.
    const struct { const char* name; juce::String typed; std::optional<juce::String> kept; } cases[] {
        { "control characters", juce::String ("Clean") + juce::String::charToString (7) + "\nTone\x1b", juce::String ("CleanTone") },
        { "only controls", juce::String::charToString (1) + juce::String::charToString (0x7f), std::nullopt },
        { "direction marks", juce::String::fromUTF8 ("\xe2\x80\xae" "dael\xe2\x81\xa6 set\xe2\x80\x8b"), juce::String ("dael set") },
        { "only invisible marks", juce::String::fromUTF8 ("\xe2\x80\x8b\xef\xbb\xbf\xe2\x80\x8f"), std::nullopt },
        { "ten thousand characters", juce::String::repeatedString ("a", 10'000), juce::String::repeatedString ("a", TextPrompt::maxCharacters) },
        { "cut before a space", juce::String::repeatedString ("b", TextPrompt::maxCharacters - 1) + "  tail",
          juce::String::repeatedString ("b", TextPrompt::maxCharacters - 1) },
        { "letters of any script", juce::String::fromUTF8 ("\xd0\x9b\xd0\xb8\xd0\xb4 \xe9\x9f\xb3"), juce::String::fromUTF8 ("\xd0\x9b\xd0\xb8\xd0\xb4 \xe9\x9f\xb3") },
    };
    for (const auto& c : cases)
        EXPECT_EQ (answerFor (1, c.typed), c.kept) << c.name;
}
