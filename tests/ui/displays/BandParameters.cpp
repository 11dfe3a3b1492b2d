/*
 * Registers three float parameters on the processor and listens to them, counting gestures and
 * values so that a test can tell whether each value arrived inside an open gesture.
 */
#include "BandParameters.h"

namespace Korvel::Test
{
BandParameters::BandParameters()
{
    auto add = [this](const char* id, float low, float high, float initial)
    {
        auto parameter = std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{id, 1}, id,
                                                                     juce::NormalisableRange<float>(low, high), initial);
        auto* raw = parameter.get();
        // The processor takes ownership here; the raw pointer stays valid as long as the processor
        // keeps its parameters.
        addParameter(parameter.release());
        raw->addListener(this);
        return raw;
    };
    frequency = add("frequency", 20.0f, 20000.0f, 1000.0f);
    resonance = add("resonance", -24.0f, 24.0f, 0.0f);
    gain = add("gain", -24.0f, 24.0f, 0.0f);
}

BandParameters::~BandParameters()
{
    for (auto* parameter : {frequency, resonance, gain})
        parameter->removeListener(this);
}

void BandParameters::parameterValueChanged(int, float)
{
    ++valuesSet;
    // Never set back to true, so one value outside a gesture is remembered. The count covers the
    // three parameters together.
    if (openGestures == 0)
        everyValueInsideAGesture = false;
}

void BandParameters::parameterGestureChanged(int, bool starting)
{
    if (starting)
    {
        ++gesturesBegun;
        ++openGestures;
    }
    else
    {
        ++gesturesEnded;
        --openGestures;
    }
}
} // namespace Korvel::Test
