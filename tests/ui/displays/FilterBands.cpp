/*
 * Builds matching host and model parameters for a number of bands, packs them into the record a
 * display is initialised with, and listens to the host side to count gestures and values. A
 * display under test changes the host parameters, the processor calls back here, and the test
 * reads the counters. The processor owns the host parameters, the bands own the model ones.
 */
#include "FilterBands.h"

#include "dsp/framework/VisualizableValue.h"

namespace Korvel::Test
{
juce::AudioParameterFloat* FilterBands::Band::host(Key key) const
{
    // A key that is neither frequency nor resonance falls through to the gain.
    return key == Frequency ? frequency : key == Resonance ? resonance : gain;
}

DSP::FloatParameter* FilterBands::Band::model(Key key) const
{
    return (key == Frequency ? modelFrequency : key == Resonance ? modelResonance : modelGain).get();
}

FilterBands::FilterBands(int count)
{
    auto host = [this](const juce::String& id, float low, float high, float initial)
    {
        auto parameter = std::make_unique<juce::AudioParameterFloat>(
            juce::ParameterID{id, 1}, id, juce::NormalisableRange<float>(low, high), initial);
        // The plain pointer is taken before release() hands ownership to the processor, and stays
        // valid as long as the processor does.
        auto* raw = parameter.get();
        addParameter(parameter.release());
        raw->addListener(this);
        return raw;
    };
    auto model = [](unsigned long index, const std::string& name, float low, float high, float initial)
    {
        return std::make_unique<DSP::FloatParameter>(
            index, name, initial, DSP::FloatParameterAttributes(low, high, DSP::ParameterUnit::None));
    };
    for (int b = 0; b < count; ++b)
    {
        const juce::String n(b);
        // Three model indices per band: band 1 gets 3, 4 and 5.
        const auto i = static_cast<unsigned long>(3 * b);
        // Braced initialisers run left to right, so the host parameters are added in the order
        // frequency, resonance, gain, band after band.
        bands.push_back(
            {host("frequency" + n, 20.0f, 20000.0f, 1000.0f), host("resonance" + n, -24.0f, 24.0f, 0.0f),
             host("gain" + n, -24.0f, 24.0f, 0.0f), model(i, "Frequency", 20.0f, 20000.0f, 1000.0f),
             model(i + 1, "Resonance", -24.0f, 24.0f, 0.0f), model(i + 2, "Gain", -24.0f, 24.0f, 0.0f)});
    }
}

FilterBands::~FilterBands()
{
    // Runs before the base class destroys its parameters, so the pointers are still valid here.
    for (auto& band : bands)
        for (auto* parameter : {band.frequency, band.resonance, band.gain})
            parameter->removeListener(this);
}

DSP::ParametersData FilterBands::record(std::vector<Key> keys) const
{
    DSP::ParametersData data;
    for (const auto& band : bands)
    {
        // The key itself is the map index, so a band recorded without resonance has entries 0 and
        // 2 and no entry 1.
        DSP::ParametersData::ParameterMap map;
        for (Key key : keys)
            map[static_cast<unsigned long>(key)] = {band.model(key), band.host(key), nullptr};
        data.addGroup(map);
    }
    return data;
}

void FilterBands::modulate(DSP::Parameter& parameter, unsigned long channels)
{
    auto* value = parameter.getModulatedValue();
    // The channel count is set before the state is published as shown, so a reader that sees the
    // state finds the count in place.
    value->setChannelCount(channels);
    value->state.store(DSP::VisualizableValue::kShown);
}

void FilterBands::stopModulating(DSP::Parameter& parameter)
{
    parameter.getModulatedValue()->state.store(DSP::VisualizableValue::kNotShown);
}

void FilterBands::set(juce::AudioParameterFloat& parameter, float value)
{
    // This notifies the listener too: a value set from a test raises valuesSet and, with no
    // gesture open, clears everyValueInsideAGesture.
    parameter.setValueNotifyingHost(parameter.convertTo0to1(value));
}

void FilterBands::parameterValueChanged(int, float)
{
    ++valuesSet;
    // Once cleared the flag stays cleared, so a single stray value is remembered however many
    // proper gestures follow.
    if (openGestures == 0) everyValueInsideAGesture = false;
}

void FilterBands::parameterGestureChanged(int, bool starting)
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
