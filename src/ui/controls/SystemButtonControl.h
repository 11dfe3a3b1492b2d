#pragma once

#include "ui/controls/ButtonControl.h"

namespace Korvel::UI
{
// A button of the header, footer, browser and dialogs: grey, in the system look, never staying on.
class SystemButtonControl : public ButtonControl
{
public:
    SystemButtonControl();
    // The text is ignored: owners give it with setText.
    explicit SystemButtonControl(const juce::String&) : SystemButtonControl() {}
};
} // namespace Korvel::UI
