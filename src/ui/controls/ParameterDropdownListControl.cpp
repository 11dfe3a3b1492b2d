/*
 * Fills the dropdown by passing each value text, with the paths its delegate reports, to a nested
 * menu builder, then takes over the finished menu and its sub-menu colours.
 */
#include "ui/controls/ParameterDropdownListControl.h"

#include "ui/controls/NestedParameterMenu.h"

namespace Korvel::UI
{
ParameterDropdownListControl::ParameterDropdownListControl(Delegate* d)
    : DropdownListControl(false, false), delegate(d)
{
}

// message thread, while the control is bound
void ParameterDropdownListControl::populateDropdownFromParameter(juce::ComboBox* box,
                                                                 juce::RangedAudioParameter* parameter)
{
    NestedParameterMenu menu(*box->getRootMenu());
    for (const auto& valueText : parameter->getAllValueStrings())
    {
        const auto id = valueText.toStdString();
        // Without a delegate the paths are empty, and each value becomes a plain top-level item.
        menu.addValue(id, delegate != nullptr ? delegate->getUiPathsForParameter(id)
                                              : NestedParameterMenu::Paths());
    }
    *box->getRootMenu() = menu.build();
    // The colours exist only after build(), which numbers the sub-menus.
    for (const auto& [number, subMenuColour] : menu.getSubMenuColours())
        lookAndFeel.subMenuColours[number] = subMenuColour;
}
} // namespace Korvel::UI
