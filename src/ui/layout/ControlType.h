#pragma once

#include "ui/layout/ControlTypeObject.h"

// The control tags of the library, one empty type per kind of control. Products add their own tags
// beside these; the product's factory is asked first.
namespace Korvel::UI::ControlType
{
// clang-format off
struct Knob : ControlTypeObject {};
struct VerticalSlider : ControlTypeObject {};
struct HorizontalSlider : ControlTypeObject {};
struct ToggleButton : ControlTypeObject {};
struct TriggerButton : ControlTypeObject {};
struct IncrementButton : ControlTypeObject {};
struct HorizontalRadioButton : ControlTypeObject {};
struct VerticalRadioButton : ControlTypeObject {};
struct DropdownList : ControlTypeObject {};
struct ParameterDropdownList : ControlTypeObject {};
struct Filter : ControlTypeObject {};
struct Spectrogram : ControlTypeObject {};
struct ValueVisualizer : ControlTypeObject {};
// clang-format on
} // namespace Korvel::UI::ControlType
