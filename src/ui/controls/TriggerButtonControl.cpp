#include "ui/controls/TriggerButtonControl.h"

namespace Korvel::UI
{
TriggerButtonControl::TriggerButtonControl()
{
    innerButton->setClickingTogglesState(false);
    // The press and release of the inner button reach onClickDown and onClickUp through the control base.
    innerButton->addMouseListener(this, false);
}

TriggerButtonControl::~TriggerButtonControl()
{
    // The attachment still listens: the parameter goes back to 0.
    letGo();
    innerButton->removeMouseListener(this);
}

void TriggerButtonControl::visibilityChanged()
{
    if (!isVisible()) letGo();
}

void TriggerButtonControl::parentHierarchyChanged()
{
    if (getParentComponent() == nullptr) letGo();
}

void TriggerButtonControl::onClickDown(const juce::MouseEvent&)
{
    innerButton->setToggleState(true, juce::sendNotification);
}

void TriggerButtonControl::onClickUp(const juce::MouseEvent&)
{
    letGo();
}

void TriggerButtonControl::letGo()
{
    innerButton->setToggleState(false, juce::sendNotification);
}
} // namespace Korvel::UI
