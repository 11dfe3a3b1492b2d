#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// The veil behind an open dialog: a half-transparent dark fill that takes the clicks meant for the browser
// behind it. Message thread only.
class DialogBackground : public juce::Component
{
public:
    void paint(juce::Graphics& g) override;
};
} // namespace Korvel::UI
