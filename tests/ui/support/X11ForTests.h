#pragma once

namespace Korvel::Test
{
// What a JUCE application does for itself and a plug-in's host does for the plug-in, done for a test
// program before JUCE touches X: Xlib made safe for threads (the OpenGL render thread uses it beside the
// message thread) and X errors ignored instead of ending the process (a bare Xvfb has no window manager,
// whose window-type atoms JUCE asks for anyway). Call first in main.
void prepareX11ForTests();
} // namespace Korvel::Test
