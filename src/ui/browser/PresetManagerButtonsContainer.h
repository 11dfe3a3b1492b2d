#pragma once

#include "ui/controls/SystemButtonControl.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Korvel::UI
{
// The preset browser's row of buttons: Save, Save as, Delete and Done, in four equal columns. Message
// thread only.
class PresetManagerButtonsContainer : public juce::Component, public SkinUser
{
public:
    PresetManagerButtonsContainer();

    void resized() override;

    std::unique_ptr<SystemButtonControl> saveButton;
    std::unique_ptr<SystemButtonControl> saveAsButton;
    std::unique_ptr<SystemButtonControl> deleteButton;
    std::unique_ptr<SystemButtonControl> doneButton;
};
} // namespace Korvel::UI
