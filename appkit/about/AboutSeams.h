#pragma once

#include "appkit/texts/Localisation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quillmark::appkit
{
/** What the about panel takes from the desktop: opening a link, copying text and the
    language of its texts. By default the user's browser, the system clipboard and the
    user's language; tests put their own in. */
struct AboutSeams
{
    std::function<bool (const juce::URL&)> launch = [] (const juce::URL& url) { return url.launchInDefaultBrowser(); };
    std::function<void (const juce::String&)> copyText = [] (const juce::String& text) {
        juce::SystemClipboard::copyTextToClipboard (text);
    };
    juce::String language = currentLanguage();
};
} // namespace quillmark::appkit
