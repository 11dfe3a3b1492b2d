/*
 * Draws one place of the block chain through the skin and forwards picks in its dropdown to the
 * listener. `setBlock` switches the slot between empty, with the dropdown enabled, and occupied,
 * with it disabled. The mouse handlers only change `hover` or open the menu; `paint` hands bounds,
 * colour and hover to the skin on the next repaint.
 */
#include "ui/editor/UISlot.h"

#include "ui/skin/Skin.h"

namespace Korvel::UI
{
UISlot::SlotAccessibilityHandler::SlotAccessibilityHandler(UISlot& s)
    : juce::AccessibilityHandler(s, juce::AccessibilityRole::group), slot(s)
{
}

juce::AccessibleState UISlot::SlotAccessibilityHandler::getCurrentState() const
{
    auto state = juce::AccessibilityHandler::getCurrentState();
    return slot.getBlock() != nullptr ? state.withIgnored() : state;
}

UISlot::UISlot(int i, Listener* l)
    : index(i), listener(l), dropdown(std::make_unique<DropdownListControl>(true, true))
{
    // Titles count from 1 for screen readers: index 0 is announced as "Slot number 1".
    const juce::String title = "Slot number " + juce::String(index + 1);
    setTitle(title);
    dropdown->listener = this;
    addSkinUser(dropdown.get());
    addAndMakeVisible(*dropdown);
    dropdown->setControlTitle(title + ". Block selection dropdown list", {});
    setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
}

UISlot::~UISlot()
{
    // Cuts the dropdown's pointer back to this slot before the members are destroyed.
    dropdown->listener = nullptr;
}

void UISlot::mouseEnter(const juce::MouseEvent&)
{
    hover = 1.0f;
    repaint();
}

void UISlot::mouseExit(const juce::MouseEvent&)
{
    hover = 0.0f;
    repaint();
}

void UISlot::mouseUp(const juce::MouseEvent& e)
{
    // JUCE still reports the released button in a mouse-up's modifiers, so this test lets left
    // clicks through.
    if (!e.mods.isLeftButtonDown()) return;
    auto& box = dropdown->getComboBox();
    if (popupOpener)
        popupOpener(box);
    else
        box.showPopup();
}

void UISlot::paint(juce::Graphics& g)
{
    if (skin == nullptr) return;
    SlotSkinData data;
    data.bounds = getLocalBounds().toFloat();
    data.colour = colour;
    data.hover = hover;
    skin->drawSlot(g, data);
}

void UISlot::resized()
{
    // A one-pixel strip along the top edge: where the menu opens.
    dropdown->setBounds(0, 0, getWidth(), 1);
}

std::unique_ptr<juce::AccessibilityHandler> UISlot::createAccessibilityHandler()
{
    return std::make_unique<SlotAccessibilityHandler>(*this);
}

void UISlot::setDisabledItems(const std::vector<int>& items)
{
    auto& box = dropdown->getComboBox();
    // Enabling everything first makes the call replace the previous disabled set instead of adding
    // to it. Item ids are one above the index because JUCE keeps id 0 for "nothing selected":
    // index 2 disables id 3.
    for (int i = 0; i < box.getNumItems(); ++i)
        box.setItemEnabled(box.getItemId(i), true);
    for (const int item : items)
        box.setItemEnabled(item + 1, false);
}

void UISlot::setBlock(UIContainer* newBlock, juce::Colour blockColour)
{
    block = newBlock;
    colour = newBlock != nullptr ? blockColour : juce::Colours::transparentBlack;
    dropdown->setEnabled(newBlock == nullptr);
    repaint();
}

void UISlot::dropdownValueChanged(int i)
{
    if (listener != nullptr) listener->onLoadSlot(this, i);
}
} // namespace Korvel::UI
