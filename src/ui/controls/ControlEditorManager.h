#pragma once

#include "ui/controls/ControlEditorLookAndFeel.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
class UIControl;

// Opens the control editor: every control whose parameter may be typed has the manager as a mouse listener,
// and a right press on it (or on an inner part of it) shows the control's parameters beside it in a
// call-out. One invisible manager per editor, which owns it. Message thread.
class ControlEditorManager : public juce::Component, public SkinUser
{
public:
    ControlEditorManager();
    // Takes a call-out still open off screen at once: it must not paint or read the skin again.
    ~ControlEditorManager() override;

    void mouseDown(const juce::MouseEvent& event) override;

    // The control a press edits: right button only; from the pressed component up, the first control that
    // decides for itself (a control of mode 1 leaves it to the one around it), when it allows the editor.
    static UIControl* findEditedControl(const juce::MouseEvent& event);

    // Builds the editor for the control's parameters and launches it beside the control; nothing for a
    // control without parameters.
    void openEditor(UIControl& control);

    // The call-out this manager launched, while it is open.
    juce::CallOutBox* getCallOutBox() const { return callOutBox.getComponent(); }

private:
    void closeCallOutBox();

    ControlEditorLookAndFeel lookAndFeel;
    // JUCE owns a launched call-out; this only watches it.
    juce::Component::SafePointer<juce::CallOutBox> callOutBox;
};
} // namespace Korvel::UI
