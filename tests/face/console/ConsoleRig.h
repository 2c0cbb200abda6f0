#pragma once

// A console as a user gets it (the processor's own editor, unshown) and its menus walked unshown.
#include "face/console/Console.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace meridian::test
{
struct ConsoleRig : ::testing::Test
{
    ::vesper::test::TemporaryHome home;
    GeneratedArtScope art;
    AmpProcessor processor { vesperProduct() };
    std::unique_ptr<face::Console> console = ::meridian::test::editorAs<face::Console> (processor);

    void SetUp() override { VESPER_REQUIRE_GENERATED_ART(); }

    float plain (const char* id)
    {
        auto* p = processor.parameterState().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }
    void set (const char* id, float value)
    {
        auto* p = processor.parameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    /** The menu's lines: headers and items by text, separators as "--", disabled items after "x ",
        ticked ones after "* ". */
    static juce::StringArray lines (const juce::PopupMenu& menu)
    {
        juce::StringArray out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                out.add ("--");
            else
                out.add ((item.isSectionHeader || item.isEnabled ? "" : "x ") + juce::String (item.isTicked ? "* " : "") + item.text);
        }
        return out;
    }

    /** Runs the action of the item reading `text`; false when there is none. */
    static bool choose (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text && it.getItem().action)
            {
                it.getItem().action();
                return true;
            }
        return false;
    }
};
} // namespace meridian::test
