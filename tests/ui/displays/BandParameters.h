#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Korvel::Test
{
// Three host parameters of one filter band on a processor that does nothing else, and what reaches the host
// through them: the gestures and the values set.
class BandParameters : public juce::AudioProcessor, private juce::AudioProcessorParameter::Listener
{
public:
    // Frequency 20..20000 Hz (1000), resonance -24..24 (0), gain -24..24 (0).
    BandParameters();
    ~BandParameters() override;

    juce::AudioParameterFloat* frequency;
    juce::AudioParameterFloat* resonance;
    juce::AudioParameterFloat* gain;

    int gesturesBegun = 0;
    int gesturesEnded = 0;
    int valuesSet = 0;
    // A gesture still open when a value arrived, for each value.
    bool everyValueInsideAGesture = true;

    const juce::String getName() const override { return "Band"; }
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
