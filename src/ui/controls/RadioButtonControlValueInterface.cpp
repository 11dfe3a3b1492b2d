#include "ui/controls/RadioButtonControlValueInterface.h"

#include <algorithm>
#include <cmath>

namespace Korvel::UI
{
// message thread
double RadioButtonControlValueInterface::getCurrentValue() const
{
    return parameter != nullptr ? static_cast<double>(parameter->getIndex()) : 0.0;
}

// message thread
juce::String RadioButtonControlValueInterface::getCurrentValueAsString() const
{
    if (parameter == nullptr) return {};
    const int index = parameter->getIndex();
    return juce::isPositiveAndBelow(index, parameter->choices.size()) ? parameter->choices[index]
                                                                      : juce::String();
}

// message thread
void RadioButtonControlValueInterface::setValue(double value)
{
    const int count = parameter != nullptr ? parameter->choices.size() : 0;
    // A screen reader may send anything: clamping first keeps the truncation defined, and the parameter's own
    // range would clamp the same way.
    if (count <= 0 || !std::isfinite(value)) return;

    const int index = static_cast<int>(std::clamp(value, 0.0, static_cast<double>(count - 1)));
    if (index == parameter->getIndex()) return;
    parameter->setValueNotifyingHost(parameter->convertTo0to1(static_cast<float>(index)));
}

// message thread
juce::AccessibilityValueInterface::AccessibleValueRange RadioButtonControlValueInterface::getRange() const
{
    const int count = parameter != nullptr ? parameter->choices.size() : 0;
    // JUCE's valid range needs two ends apart; with fewer than two choices the range stays 0..0.
    if (count < 2) return {};
    return AccessibleValueRange({0.0, static_cast<double>(count - 1)}, 1.0);
}
} // namespace Korvel::UI
