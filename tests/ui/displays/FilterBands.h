#pragma once

#include "dsp/framework/FloatParameter.h"
#include "plugin/ParametersData.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace Korvel::Test
{
// The parameters of filter bands, host side and model side, on a processor that does nothing else, and what
// reaches the host through them: the gestures and the values set.
class FilterBands : public juce::AudioProcessor, private juce::AudioProcessorParameter::Listener
{
public:
    enum Key : unsigned long
    {
        Frequency = 0,
        Resonance = 1,
        Gain = 2
    };

    struct Band
    {
        // Frequency 20..20000 Hz (1000), resonance -24..24 (0), gain -24..24 (0).
        juce::AudioParameterFloat* frequency;
        juce::AudioParameterFloat* resonance;
        juce::AudioParameterFloat* gain;
        std::unique_ptr<DSP::FloatParameter> modelFrequency;
        std::unique_ptr<DSP::FloatParameter> modelResonance;
        std::unique_ptr<DSP::FloatParameter> modelGain;

        juce::AudioParameterFloat* host(Key key) const;
        DSP::FloatParameter* model(Key key) const;
    };

    explicit FilterBands(int count = 1);
    ~FilterBands() override;

    // What a filter display is handed: one map per band holding the given keys.
    DSP::ParametersData record(std::vector<Key> keys = {Frequency, Resonance, Gain}) const;
    // Shows or hides a band parameter as modulated over `channels` channels.
    static void modulate(DSP::Parameter& parameter, unsigned long channels);
    static void stopModulating(DSP::Parameter& parameter);
    // Sets a host parameter in its own units, as a host would.
    static void set(juce::AudioParameterFloat& parameter, float value);

    std::vector<Band> bands;

    int gesturesBegun = 0;
    int gesturesEnded = 0;
    int valuesSet = 0;
    // A gesture was open when each value arrived.
    bool everyValueInsideAGesture = true;

    const juce::String getName() const override { return "Bands"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    void parameterValueChanged(int, float) override;
    void parameterGestureChanged(int, bool starting) override;

    int openGestures = 0;
};
} // namespace Korvel::Test
