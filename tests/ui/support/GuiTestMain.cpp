#include "ui/support/X11ForTests.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The editor's tests run inside JUCE's GUI set-up: a message manager on this (the message) thread, fonts
// and images ready for components drawn offscreen. Display tests run on a private Xvfb (run-on-xvfb.sh).
int main(int argc, char** argv)
{
    Korvel::Test::prepareX11ForTests();
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
