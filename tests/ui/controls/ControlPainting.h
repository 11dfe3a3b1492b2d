#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI::Testing
{
// A control painted as if it were on screen, so every paint goes through.
template <typename Control> class Shown : public Control
{
public:
    using Control::Control;
    bool isDisplayed() const override { return true; }
};

// Paints the component as a window at an exact physical scale would: into an image of the scaled size,
// through a graphics whose transform is exactly that scale.
juce::Image paintAtScale(juce::Component& component, float scale);
} // namespace Korvel::UI::Testing
