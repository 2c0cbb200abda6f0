#pragma once

#include "app/inputs/Picker.h"
#include "appkit/InputList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace meridian::standaloneInputs
{
/** The menu row that holds the input list at its own size; clicks stay with the list. */
class Picker::ListItem : public juce::PopupMenu::CustomComponent
{
public:
    explicit ListItem (std::unique_ptr<quillmark::appkit::InputList> listToShow);

    quillmark::appkit::InputList& list() noexcept { return *inputList; }
    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void resized() override;

private:
    std::unique_ptr<quillmark::appkit::InputList> inputList;
};
} // namespace meridian::standaloneInputs
