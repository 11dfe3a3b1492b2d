#pragma once

#include "ui/render/SkinUser.h"
#include "ui/skin/PopupMenuItemSkinData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace Korvel::UI
{
// Hands the drawing of a dropdown's popup (background and items) to the skin. The box itself is drawn by
// its control, so the combo box draws nothing and never places its label. Under the message-manager lock.
class DropdownListLookAndFeel : public juce::LookAndFeel_V4, public SkinUser
{
public:
    DropdownListLookAndFeel();

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItemWithOptions(juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                      const juce::PopupMenu::Item& item,
                                      const juce::PopupMenu::Options& options) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonWidth, int buttonHeight, juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;

    // The record an item is drawn from: "<number>|<title>" shows the title, a sub-menu entry takes the
    // colour of its number.
    PopupMenuItemSkinData makeItemRecord(juce::Rectangle<int> area, bool isHighlighted,
                                         const juce::PopupMenu::Item& item) const;

    // Colour of each numbered sub-menu entry.
    std::map<int, juce::Colour> subMenuColours;
    // Items without a colour of their own take this one: the control's colour once it has one.
    juce::Colour textColour;
    // 1 while the control is active, 0 while it is not.
    float activity = 1.0f;

private:
    float scaledBorder() const;
};
} // namespace Korvel::UI
