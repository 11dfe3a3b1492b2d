#include "hosts/IsolatedHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The host's main thread is JUCE's message thread, as in a host: instances are made and destroyed there.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    Korvel::Test::IsolatedHome home;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    return RUN_ALL_TESTS();
}
