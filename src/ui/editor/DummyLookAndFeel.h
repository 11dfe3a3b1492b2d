#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// The editor's look-and-feel: JUCE's own, except that the resize corner is invisible (the footer draws its
// grip beside it).
class DummyLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawCornerResizer(juce::Graphics&, int, int, bool, bool) override {}
};
} // namespace Korvel::UI
