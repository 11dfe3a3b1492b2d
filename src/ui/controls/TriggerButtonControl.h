#pragma once

#include "ui/controls/ButtonControl.h"

namespace Korvel::UI
{
// A momentary button: on exactly while the left button holds it (also when released outside it), so an
// attached parameter is 1 only then. Hidden, taken from its parent or destroyed while held, it lets go as a
// release would: closing the editor mid-press leaves nothing on. Message thread.
class TriggerButtonControl : public ButtonControl
{
public:
    TriggerButtonControl();
    ~TriggerButtonControl() override;

    void visibilityChanged() override;
    void parentHierarchyChanged() override;

protected:
    void onClickDown(const juce::MouseEvent& e) override;
    void onClickUp(const juce::MouseEvent& e) override;

private:
    void letGo();
};
} // namespace Korvel::UI
