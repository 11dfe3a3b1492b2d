#pragma once

#include "ui/skin/SizeReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// An invisible child spanning the editor: its height is the editor's, so its resize keeps the size
// reference current. It draws nothing and lets every mouse event through.
class SizeReferenceComponent : public juce::Component, public SizeReference
{
public:
    SizeReferenceComponent();

    // Message thread.
    void resized() override;

    // Units in a reference height; one unit is a 360th of it.
    static constexpr float unitsPerHeight = 360.0f;
    static constexpr float borderUnits = 1.5f;
    static constexpr float thicknessUnits = 7.0f;
    static constexpr float fontSizeUnits = 12.0f;
    static constexpr float marginUnits = 2.0f;
    static constexpr float cornerSizeUnits = 4.0f;
};
} // namespace Korvel::UI
