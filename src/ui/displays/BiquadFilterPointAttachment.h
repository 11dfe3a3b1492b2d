#pragma once

#include "ui/displays/FilterParameterData.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Korvel::UI
{
// Binds a filter point to its band's three host parameters: their changes reach the point, and the point's
// drags go back as complete gestures. Message thread (JUCE delivers changes from other threads there).
class BiquadFilterPointAttachment
{
public:
    enum ParameterType
    {
        Frequency = 0,
        Resonance = 1,
        Gain = 2
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The band's values as the parameters hold them (1000 Hz, 0, 0 for absent ones).
        virtual void onFilterParameterChanged(float frequency, float resonance, float gain) = 0;
    };

    // Sends the present parameters' current values to the listener before it returns.
    BiquadFilterPointAttachment(Listener& listener, const FilterParameterData& parameters,
                                juce::UndoManager* undoManager = nullptr);
    virtual ~BiquadFilterPointAttachment();

    // Each writes one complete gesture, unless its parameter is absent or a change is being delivered.
    void setFrequency(float frequency);
    void setResonance(float resonance);
    void setGain(float gain);

    bool isDeliveringChange() const { return ignoreCallbacks; }

private:
    void parameterChanged(ParameterType type, float value);
    std::unique_ptr<juce::ParameterAttachment> attach(juce::AudioParameterFloat* parameter,
                                                      ParameterType type, juce::UndoManager* undoManager);
    void write(juce::ParameterAttachment* attachment, float value);

    Listener& listener;
    FilterParameterData parameters;
    // Declared in this order so that gain, resonance and frequency are let go in that order.
    std::unique_ptr<juce::ParameterAttachment> frequencyAttachment;
    std::unique_ptr<juce::ParameterAttachment> resonanceAttachment;
    std::unique_ptr<juce::ParameterAttachment> gainAttachment;
    // Set while a parameter change is delivered, so that the point's reaction writes nothing back.
    bool ignoreCallbacks = false;
};
} // namespace Korvel::UI
