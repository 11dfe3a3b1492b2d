/*
 * Opens an undo step before a press can change the inner button's state, and describes the button
 * to accessibility clients. Mouse presses arrive in mouseDown and posted clicks in
 * handleCommandMessage; the accessibility toggle bypasses both and opens its step itself. All
 * three meet in beginNewUndoStep, which does nothing without a history.
 */
#include "ui/controls/UIButton.h"

#include "dsp/framework/HistoryManager.h"

namespace Korvel::UI
{
namespace
{
// What a JUCE button offers accessibility clients, with the toggle action opening an undo step first (the
// press action reaches the button as a command).
class UIButtonAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    // The base is built before the member `button`, so both helpers are static and work on `b`.
    // They read toggleability once, here, while getCurrentState reads it at each query.
    explicit UIButtonAccessibilityHandler(UIButton& b)
        : AccessibilityHandler(b, juce::AccessibilityRole::button, actionsFor(b), interfacesFor(b)), button(b)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = AccessibilityHandler::getCurrentState();
        if (button.isToggleable())
        {
            state = state.withCheckable();
            if (button.getToggleState()) state = state.withChecked();
        }
        return state;
    }

    juce::String getTitle() const override
    {
        const auto title = AccessibilityHandler::getTitle();
        // A button without an accessibility title of its own is announced by its text.
        return title.isNotEmpty() ? title : button.getButtonText();
    }

    juce::String getHelp() const override { return button.getTooltip(); }

private:
    class OnOffValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit OnOffValue(juce::Button& b) : button(b) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            return button.getToggleState() ? "On" : "Off";
        }
        void setValueAsString(const juce::String&) override {}

    private:
        juce::Button& button;
    };

    static juce::AccessibilityActions actionsFor(UIButton& b)
    {
        auto actions = juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                                              [&b] { b.triggerClick(); });
        if (b.isToggleable())
            actions = actions.addAction(juce::AccessibilityActionType::toggle,
                                        [&b]
                                        {
                                            // setToggleState posts no command, so the step is
                                            // opened here, ahead of the change it is to hold.
                                            b.beginNewUndoStep();
                                            b.setToggleState(!b.getToggleState(), juce::sendNotification);
                                        });
        return actions;
    }

    static Interfaces interfacesFor(juce::Button& b)
    {
        if (b.isToggleable()) return Interfaces{std::make_unique<OnOffValue>(b)};
        return {};
    }

    UIButton& button;
};
} // namespace

UIButton::UIButton() : juce::Button({}) {}

void UIButton::beginNewUndoStep()
{
    if (historyManager != nullptr) historyManager->beginNewStep();
}

void UIButton::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown()) return;
    beginNewUndoStep();
    juce::Button::mouseDown(e);
}

void UIButton::mouseUp(const juce::MouseEvent& e)
{
    // JUCE still reports the released button in the modifiers, so a left release passes.
    if (e.mods.isLeftButtonDown()) juce::Button::mouseUp(e);
}

void UIButton::handleCommandMessage(int commandId)
{
    // JUCE ignores a click command on a disabled button, so no empty step is opened for it.
    if (isEnabled()) beginNewUndoStep();
    juce::Button::handleCommandMessage(commandId);
}

std::unique_ptr<juce::AccessibilityHandler> UIButton::createAccessibilityHandler()
{
    return std::make_unique<UIButtonAccessibilityHandler>(*this);
}
} // namespace Korvel::UI
