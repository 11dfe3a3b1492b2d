#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::Test
{
// A mouse event on `component` at `position` with the given buttons and keys, as JUCE would build it for a
// window's mouse (one click, not dragged).
juce::MouseEvent mouseEvent(juce::Component& component, juce::ModifierKeys modifiers,
                            juce::Point<float> position = {1.0f, 1.0f});

inline const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};
inline const juce::ModifierKeys middleButton{juce::ModifierKeys::middleButtonModifier};
} // namespace Korvel::Test
