#pragma once

#include "ui/controls/DropdownListControl.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace Korvel::UI
{
class UIContainer;

// One place of a block chain. Empty, it draws as a hole and its own dropdown fills it; occupied, the block
// lies on top of it and it only takes the block's colour. Message thread; `paint` under the
// message-manager lock.
class UISlot : public juce::Component, public SkinUser, private DropdownListControl::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // A pick in the slot's dropdown: 0 for none, k for the k-th block by id.
        virtual void onLoadSlot(UISlot* slot, int index) = 0;
    };

    // The accessibility handler of a slot: an occupied slot is left out, its block speaks for it.
    class SlotAccessibilityHandler : public juce::AccessibilityHandler
    {
    public:
        explicit SlotAccessibilityHandler(UISlot& slot);
        juce::AccessibleState getCurrentState() const override;

    private:
        UISlot& slot;
    };

    UISlot(int index, Listener* listener);
    ~UISlot() override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Every item enabled, then the item of each listed dropdown index (id index + 1) disabled.
    void setDisabledItems(const std::vector<int>& items);
    // Empty: dropdown enabled, no colour. Occupied: the block's colour, dropdown disabled.
    void setBlock(UIContainer* newBlock, juce::Colour blockColour);

    int getIndex() const { return index; }
    UIContainer* getBlock() const { return block; }
    juce::Colour getColour() const { return colour; }
    float getHover() const { return hover; }
    DropdownListControl& getDropdown() { return *dropdown; }

    // Opens a dropdown's menu; null opens the box's own. A seam for tests without a display.
    std::function<void(juce::ComboBox&)> popupOpener;

private:
    void dropdownValueChanged(int index) override;

    const int index;
    Listener* listener;
    std::unique_ptr<DropdownListControl> dropdown;
    UIContainer* block = nullptr;
    juce::Colour colour;
    float hover = 0.0f;
};
} // namespace Korvel::UI
