#pragma once

#include "dsp/framework/HistoryUser.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Korvel::UI
{
// The inner widget of a button control: it takes the mouse, the keyboard and accessibility clients and
// holds the toggle state, while its owner draws it. Only the left button presses it. Every way of pressing
// it (a left press, Return while it has the focus, an accessibility press or toggle) first opens a new undo
// step, so one press is one step. Message thread.
class UIButton : public juce::Button, public SkinUser, public DSP::HistoryUser
{
public:
    UIButton();

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // Return and an accessibility press arrive here: `triggerClick` is the only poster of commands to a
    // button.
    void handleCommandMessage(int commandId) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Opens a new undo step when a history has been handed down.
    void beginNewUndoStep();

protected:
    // The owner draws the button.
    void paintButton(juce::Graphics&, bool, bool) override {}
};
} // namespace Korvel::UI
