#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// Whether a component is visible up to a top-level component that is on the desktop: `isShowing()` without
// asking the window system whether that window is minimised. On X11 that question is a synchronous round
// trip to the server on every call, and the editor asks it of every cached component on every paint.
// Under the message-manager lock.
bool isShownOnDesktop(const juce::Component& component);
} // namespace Korvel::UI
