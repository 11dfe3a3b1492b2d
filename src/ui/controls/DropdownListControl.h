#pragma once

#include "ui/controls/ArrowButtonControl.h"
#include "ui/controls/DropdownListAttachment.h"
#include "ui/controls/DropdownListLookAndFeel.h"
#include "ui/controls/MouseInteractionAnimator.h"
#include "ui/controls/UIControl.h"
#include "ui/skin/ComboBoxSkinData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace Korvel::UI
{
// One choice out of a list: a skinned combo box across the control with a Previous and a Next arrow inside
// its ends that step through the list and wrap. Bound to a choice parameter it lists the parameter's values
// and a pick is one undo step; unbound it is a menu button its owner fills with coloured texts and listens
// to. A right click never opens the control editor on it. Message thread, drawing under the message-manager
// lock.
class DropdownListControl : public UIControl
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The selected item id - 1: the choice's position, -1 for nothing selected.
        virtual void dropdownValueChanged(int index) = 0;
    };

    // `resetAfterSelection`: every pick is told and then the box shows nothing again (a menu button).
    // `noArrows`: no arrows and no box drawn by the control (the owner draws around it).
    DropdownListControl(bool resetAfterSelection, bool noArrows);
    ~DropdownListControl() override;

    void resized() override;
    void setControlTitle(const juce::String& title, const juce::String& description) override;

    // Lists the parameter's value texts as items 1, 2, 3 ...
    virtual void populateDropdownFromParameter(juce::ComboBox* box, juce::RangedAudioParameter* parameter);

    // Empties the box (telling the listener when something was selected) and lists the texts in their
    // colours as items 1, 2, 3 ...
    void addItems(std::vector<std::pair<juce::String, juce::Colour>> items);

    // The arrows' steps: the selection is told after the current message, as a pick is.
    void stepBack();
    void stepForward();

    juce::ComboBox& getComboBox() { return *comboBox; }
    ArrowButtonControl* getPreviousButton() { return previousButton.get(); }
    ArrowButtonControl* getNextButton() { return nextButton.get(); }
    DropdownListLookAndFeel& getLookAndFeelOfList() { return lookAndFeel; }
    const ComboBoxSkinData& getSkinData() const { return skinData; }

    // Not owned; the owner sets and clears it.
    Listener* listener = nullptr;

protected:
    // Binds to the first parameter's host parameter; none leaves the dropdown empty and unbound.
    void init(Container& container, DSP::ParametersData& parametersData) override;
    void onColourChanged(juce::Colour& newColour) override;
    void onActiveChanged(float newActivity) override;
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    void draw(juce::Graphics& g) override;
    void onSkinChanged() override;

    // Declared first: it outlives the box and the popups that use it.
    DropdownListLookAndFeel lookAndFeel;

private:
    void selectionChanged();

    ComboBoxSkinData skinData;
    std::unique_ptr<juce::ComboBox> comboBox;
    std::unique_ptr<ArrowButtonControl> previousButton;
    std::unique_ptr<ArrowButtonControl> nextButton;
    std::unique_ptr<DropdownListAttachment> attachment;
    const bool resetAfterSelection;
    const bool noArrows;
    MouseInteractionAnimator animator;
};
} // namespace Korvel::UI
