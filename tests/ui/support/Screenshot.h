#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Korvel::Test
{
// Whether the test runs on a virtual display of its own (run-on-xvfb.sh); display tests skip otherwise.
bool hasTestDisplay();

// The whole screen as the X server shows it, through ImageMagick's `import` (xwd cannot read Xvfb's
// OpenGL windows). Invalid when it could not be taken.
juce::Image takeScreenshot();
} // namespace Korvel::Test
