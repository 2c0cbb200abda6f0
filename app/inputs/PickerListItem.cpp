/*
 * Wraps an input list as a popup menu row that takes its size from the list.
 */
#include "app/inputs/PickerListItem.h"

namespace meridian::standaloneInputs
{
// Passing false keeps the menu from treating a click on the row as a chosen item and closing.
Picker::ListItem::ListItem (std::unique_ptr<quillmark::appkit::InputList> listToShow)
    : juce::PopupMenu::CustomComponent (false),
      inputList (std::move (listToShow))
{
    addAndMakeVisible (*inputList);
    setSize (inputList->getWidth(), inputList->getHeight());
}

void Picker::ListItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = inputList->getWidth();
    idealHeight = inputList->getHeight();
}

void Picker::ListItem::resized() { inputList->setTopLeftPosition (0, 0); }
} // namespace meridian::standaloneInputs
