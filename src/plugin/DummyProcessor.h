#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Korvel::DSP
{
// An inert processor that owns the host parameters no host may see (hidden and system trees): it is
// never handed to a host, so its parameters are not published. Every answer is fixed.
class DummyProcessor : public juce::AudioProcessor
{
public:
    DummyProcessor();
    ~DummyProcessor() override = default;

    const juce::String getName() const override { return {}; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DummyProcessor)
};
} // namespace Korvel::DSP
