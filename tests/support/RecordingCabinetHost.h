/*
 * Takes the place of the dialogs and file choosers in the cabinet import, so a test can drive it
 * without a user and then read what was asked. Confirmations and prompts queue their callbacks in
 * one list, which runs before the call returns unless answers are held; then the test calls
 * answerAll() itself. The chooser has no queue and always calls back at once.
 */
#pragma once

#include "face/cabinets/CabinetChooser.h"
#include "face/cabinets/CabinetImportHost.h"

#include <functional>
#include <vector>

namespace vesper::test
{
/** The console's side of the cabinet import, recorded: refusals are kept, questions are
    answered yes and prompts with `answer` at once (or kept for later when `holdAnswers`). */
struct RecordingCabinetHost final : meridian::face::CabinetImportHost
{
    struct Refusal
    {
        juce::String title, message;
    };

    void showRefusal (const juce::String& title, const juce::String& message) override { refusals.push_back ({ title, message }); }

    void askToConfirm (const juce::String& title, const juce::String& message, const juce::String& actionButton,
                       std::function<void()> onConfirmed) override
    {
        questions.add (title + "|" + message + "|" + actionButton);
        later.push_back ([onConfirmed] { onConfirmed(); });
        if (! holdAnswers)
            answerAll();
    }

    void askForText (const juce::String& title, const juce::String& initialText, std::function<void (const juce::String&)> onAnswer) override
    {
        questions.add (title + "|" + initialText);
        // The answer is read when the callback runs, so a test that holds answers can still set it
        // after the prompt.
        later.push_back ([this, onAnswer] { onAnswer (answer); });
        if (! holdAnswers)
            answerAll();
    }

    void cabinetsChanged() override { ++cabinetsChangedCalls; }
    void refreshChannelFace() override { ++channelFaceCalls; }

    void answerAll()
    {
        // The list is emptied before its callbacks run, so one that asks again adds to a new list
        // and not to the one being looped over.
        auto pending = std::move (later);
        later.clear();
        for (auto& run : pending)
            run();
    }

    std::vector<Refusal> refusals;
    juce::StringArray questions;
    juce::String answer;
    bool holdAnswers = false;
    std::vector<std::function<void()>> later;
    int cabinetsChangedCalls = 0;
    int channelFaceCalls = 0;
};

/** A chooser that answers with the files it is given, at once. */
struct ScriptedCabinetChooser final : meridian::face::CabinetChooser
{
    void chooseToAdd (const juce::File& folder, std::function<void (const juce::Array<juce::File>&)> onChosen) override
    {
        addFolder = folder;
        onChosen (toAdd);
    }

    void chooseToSave (const juce::File& suggested, const juce::String& filter, std::function<void (const juce::File&)> onChosen) override
    {
        suggestedSave = suggested;
        saveFilter = filter;
        onChosen (toSave);
    }

    // Left unset, these still reach the callback, as an empty array and an empty File.
    juce::Array<juce::File> toAdd;
    juce::File toSave;
    juce::File addFolder, suggestedSave;
    juce::String saveFilter;
};
} // namespace vesper::test
