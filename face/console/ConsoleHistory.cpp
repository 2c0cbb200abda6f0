// The console's register keys: their menu and the copy of one register into another.
#include "face/console/Console.h"

#include "face/console/MenuChoice.h"
#include "face/console/RegisterCopy.h"
#include "processor/AmpProcessor.h"

namespace meridian::face
{
void Console::fillRegisterMenu (juce::PopupMenu& menu, int source)
{
    const auto model = RegisterCopy::menuFor (source, (int) historyKeys.size() - 2);
    for (const auto& item : model.items)
        if (item.kind == MenuModel::Item::choice)
            addChoice (menu, *this, item.text, false,
                       [source, target = item.id - 1] (Console& c) { c.copyRegister (source, target); });
}

void Console::showRegisterMenu (int source)
{
    juce::PopupMenu menu;
    fillRegisterMenu (menu, source);
    auto options = juce::PopupMenu::Options();
    if (source >= 0 && source + 2 < (int) historyKeys.size())
        options = options.withTargetComponent (historyKeys[(size_t) source + 2].get());
    showMenu (std::move (menu), options);
}

void Console::copyRegister (int source, int target)
{
    endTapRun();
    RegisterCopy::copy (processor.getHistory(), source, target);
}
} // namespace meridian::face
