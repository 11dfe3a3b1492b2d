/*
 * Declares one stereo input and one stereo output, both disabled at first, so the processor starts
 * without active channels.
 */
#include "plugin/DummyProcessor.h"

namespace Korvel::DSP
{
DummyProcessor::DummyProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), false)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), false))
{
}
} // namespace Korvel::DSP
