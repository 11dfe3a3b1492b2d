#include "ui/controls/DropdownListAttachment.h"

#include "dsp/framework/HistoryManager.h"

#include <cmath>

namespace Korvel::UI
{
DropdownListAttachment::DropdownListAttachment(juce::RangedAudioParameter& p, juce::ComboBox& box)
    : comboBox(box), parameter(p), parameterAttachment(
                                       p, [this](float value) { setSelection(value); }, nullptr)
{
    parameterAttachment.sendInitialUpdate();
    // Only now: the initial selection must not be written back to the parameter.
    comboBox.addListener(this);
}

DropdownListAttachment::~DropdownListAttachment()
{
    comboBox.removeListener(this);
}

// message thread
void DropdownListAttachment::setSelection(float value)
{
    // Ties to even, the default rounding mode.
    const int id = static_cast<int>(std::nearbyint(value)) + 1;
    if (id == comboBox.getSelectedId()) return;

    const juce::ScopedValueSetter<bool> ignoring(ignoreCallbacks, true);
    comboBox.setSelectedId(id, juce::sendNotificationSync);
}

// message thread
void DropdownListAttachment::comboBoxChanged(juce::ComboBox* box)
{
    if (ignoreCallbacks) return;

    // An emptied box is no choice: writing -1 would land on the first value.
    const int id = box->getSelectedId();
    if (id == 0) return;

    if (historyManager != nullptr) historyManager->beginNewStep();
    parameterAttachment.setValueAsCompleteGesture(static_cast<float>(id - 1));
}
} // namespace Korvel::UI
